#include "support/CodePageCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/types.h"

namespace vistrel {
namespace {

struct CheckCase {
  const char* name;
  const char* text;  // UTF-8
  int code_page;
  std::vector<std::string> lacking;  // UTF-8, in order of first appearance
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CodePageCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CodePageCheckTest, NamesTheCharactersThePageCannotHold) {
  const CheckCase& c = GetParam();
  std::vector<std::string> found;
  for (const WideText& character : CharactersNotInCodePage(Utf8ToWide(c.text), c.code_page)) {
    found.push_back(WideToUtf8(character));
  }
  EXPECT_EQ(found, c.lacking);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageCheckTest,
    ::testing::Values(
        CheckCase{"Empty", "", 437, {}}, CheckCase{"AsciiFits", "Price 10? ok", 437, {}},
        // Each lacking character once, in the order it first appears; '?' itself fits.
        CheckCase{"MixedTextOnce", "A你?好b你", 437, {"你", "好"}},
        CheckCase{"ChineseInGbk", "你好 OK", 936, {}}, CheckCase{"EuroNotIn437", "€ 5", 437, {"€"}},
        CheckCase{"EuroIn1252", "€ 5", 1252, {}},
        // A look-alike replacement (best fit, A for Ā) is a replacement all the same.
        CheckCase{"LookAlikeCounts", "Āb", 437, {"Ā"}},
        // A surrogate pair is one character.
        CheckCase{"SurrogatePair", "x\xF0\x9D\x84\x9E", 1252, {"\xF0\x9D\x84\x9E"}},
        // 1258 writes it as a base letter and a tone mark, which the display puts together.
        CheckCase{"VietnameseDecomposed", "ế", 1258, {}},
        CheckCase{"UnknownPageHoldsNothing", "ab", 12345, {"a", "b"}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(CodePageCheckJoin, JoinsWithSingleBlanks) {
  EXPECT_EQ(JoinCharacters({u"你", u"好"}), u"你 好");
  EXPECT_EQ(JoinCharacters({}), u"");
}

}  // namespace
}  // namespace vistrel
