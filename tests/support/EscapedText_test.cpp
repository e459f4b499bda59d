#include "support/EscapedText.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

struct EscapeCase {
  const char* label;
  std::string text;
  EscapeFor form;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.label; }

class EscapeControlsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlsTest, ShowsTheTextWithoutItsControlCharacters) {
  EXPECT_EQ(EscapeControls(GetParam().text, GetParam().form), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeControlsTest,
    ::testing::Values(
        EscapeCase{"TitleAndScreenClear", "a\x1b]0;t\x07\x1b[2Jb", EscapeFor::kName,
                   "a\\u001b]0;t\\u0007\\u001b[2Jb"},
        EscapeCase{"DeleteAndC1", "x\x7f\xc2\x9by", EscapeFor::kName, "x\\u007f\\u009by"},
        EscapeCase{"NotUtf8", "a\x9b\xff\xc3", EscapeFor::kName, "a\\x9b\\xff\\xc3"},
        EscapeCase{"LettersBeyondAscii", "Gr\xc3\xb6\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80",
                   EscapeFor::kName, "Gr\xc3\xb6\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80"},
        EscapeCase{"NameKeepsQuotesAndBackslashes", "C:\\Users\\\"ann\"", EscapeFor::kName,
                   "C:\\Users\\\"ann\""},
        EscapeCase{"QuotedText", "say \"hi\\\"\n", EscapeFor::kQuotedText,
                   "say \\\"hi\\\\\\\"\\u000a"},
        EscapeCase{"JsonKeepsItsLayout", "{\n  \"a\": \"x\x7f\"\n}", EscapeFor::kJsonText,
                   "{\n  \"a\": \"x\\u007f\"\n}"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vistrel
