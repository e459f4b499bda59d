// The code-page conversions on Windows. The published tables of the support tests run through the
// Windows conversion in support_test; where Windows converts otherwise, its behaviour is listed
// here instead (and those support tests are left out of the Windows run, see CMakeLists.txt):
//   - best fit: a letter the code page lacks becomes its base letter (the letter without its
//     diacritic, by its Unicode decomposition), where the Linux conversion writes '?';
//   - letters with a Vietnamese tone mark that 1258 lacks become the default character, where
//     the Linux conversion writes base letter and tone mark;
//   - the code page's own table for bytes that the published tables read otherwise.
// Every byte of every code page is checked against the system's tables (as Wine ships them) and
// the published ones here as well, from the same data file as the Linux test.
#include <gtest/gtest.h>

#include <string>

#include "support/CodePageBytes.h"
#include "support/untPublic.h"

namespace vistrel {

namespace testing {
void PrintTo(const CodePageBytes& page, std::ostream* os) { *os << page.code_page; }
}  // namespace testing

namespace {

using testing::CodePageBytes;
using testing::Hex2;

using namespace std::string_literals;

struct BestFitCase {
  const char* label;
  int code_page;
  const char* text;      // UTF-8
  ByteString windows;    // what Windows writes
  ByteString published;  // what the Linux conversion writes (the support tests' expectation)
};

void PrintTo(const BestFitCase& c, std::ostream* os) { *os << c.label; }

class BestFitTest : public ::testing::TestWithParam<BestFitCase> {};

TEST_P(BestFitTest, WindowsWritesTheBaseLetter) {
  const BestFitCase& c = GetParam();
  const ByteString bytes = WideToCodePage(Utf8ToWide(c.text), c.code_page);
  EXPECT_EQ(BytesToHex(bytes), BytesToHex(c.windows));
  EXPECT_NE(bytes, c.published);
}

INSTANTIATE_TEST_SUITE_P(
    LackingLetters, BestFitTest,
    ::testing::Values(BestFitCase{"AWithMacronIn1252", 1252, "Ā", "A"s, "?"s},
                      BestFitCase{"CWithAcuteIn1252", 1252, "xćx", "xcx"s, "x?x"s},
                      // ó is in 1252 (F3); Ł and ź are not. \x64 is 'd'.
                      BestFitCase{"LWithStrokeIn1252", 1252, "Łódź", "L\xF3\x64z"s, "?\xF3\x64?"s},
                      BestFitCase{"OWithDoubleAcuteIn1252", 1252, "Ő", "O"s, "?"s},
                      BestFitCase{"AWithMacronIn1250", 1250, "Ā", "A"s, "?"s}),
    [](const ::testing::TestParamInfo<BestFitCase>& info) { return info.param.label; });

struct EncodeCase {
  const char* label;
  int code_page;
  WideText text;
  ByteString windows;
  ByteString published;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.label; }

class WindowsEncodingTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WindowsEncodingTest, DiffersFromThePublishedConversion) {
  const EncodeCase& c = GetParam();
  const ByteString bytes = WideToCodePage(c.text, c.code_page);
  EXPECT_EQ(BytesToHex(bytes), BytesToHex(c.windows));
  EXPECT_NE(bytes, c.published);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsEncodingTest,
    ::testing::Values(
        // U+1EA0, A with dot below: no best fit in 1258, no decomposition either.
        EncodeCase{"VietnameseToneMarkIn1258", 1258, u"\u1EA0", "?"s, "A\xF2"s},
        // Each half of a surrogate pair is a character the page lacks.
        EncodeCase{"SurrogatePairIn1252", 1252, u"a\U0001F600b", "a??b"s, "a?b"s}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.label; });

struct DecodeCase {
  const char* label;
  int code_page;
  ByteString bytes;
  WideText windows;
  WideText published;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class WindowsDecodingTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WindowsDecodingTest, DiffersFromThePublishedConversion) {
  const DecodeCase& c = GetParam();
  const WideText text = CodePageToWide(c.bytes, c.code_page);
  EXPECT_EQ(WideToUtf8(text), WideToUtf8(c.windows));
  EXPECT_NE(text, c.published);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsDecodingTest,
    ::testing::Values(
        // A lead byte without its trail byte: the default character.
        DecodeCase{"CutLeadByteIn936", 936, "A\x81"s, u"A?", u"A\uFFFD"},
        // 0x25 of 864 is the percent sign in the system's table, U+066A in the published one.
        DecodeCase{"PercentIn864", 864, "\x25"s, u"%", u"\u066A"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.label; });

TEST(CodePageTest, EmptyTextIsOneZeroBothWays) {
  EXPECT_EQ(WideToCodePage(u"", 936), "\0"s);
  EXPECT_EQ(CodePageToWide("", 950), u"\0"s);
}

TEST(CodePageTest, DoubleByteAndLackingCharacters) {
  EXPECT_EQ(WideToCodePage(u"中文", 936), "\xD6\xD0\xCE\xC4"s);
  EXPECT_EQ(WideToCodePage(u"中文", 437), "??");  // no best fit for these: the default character
  EXPECT_EQ(CodePageToWide("\xD6\xD0\xCE\xC4"s, 936), u"中文");
}

// The bytes whose character in the system's table is not the one of the published table (the
// Linux conversion follows the published one): the percent sign of 864, and the older edition of
// ISO 8859-7 that Windows keeps for 28597.
struct PublishedDiffers {
  int code_page;
  int byte;
};
constexpr PublishedDiffers kPublishedDiffers[] = {{864, 0x25},   {28597, 0xA1}, {28597, 0xA2},
                                                  {28597, 0xA4}, {28597, 0xA5}, {28597, 0xAA}};

bool PublishedDiffersAt(int code_page, int byte) {
  for (const auto& known : kPublishedDiffers) {
    if (known.code_page == code_page && known.byte == byte) return true;
  }
  return false;
}

class SystemEveryByteTest : public ::testing::TestWithParam<CodePageBytes> {};

TEST_P(SystemEveryByteTest, EachByteReadsAsTheTablesSayAndRoundTrips) {
  const CodePageBytes& page = GetParam();
  if (!page.windows) GTEST_SKIP() << "Wine has no table of code page " << page.code_page;
  for (int b = 0; b < 256; ++b) {
    const std::optional<char16_t> system = (*page.windows)[b];
    if (!system) continue;  // a lead byte: alone it is no character
    const std::optional<char16_t> published = page.python[b];
    if (published && *published != *system) {
      EXPECT_TRUE(PublishedDiffersAt(page.code_page, b))
          << "byte " << Hex2(b) << ": the tables differ where no difference is known";
    }
    const ByteString byte(1, static_cast<char>(b));
    EXPECT_EQ(WideToUtf8(CodePageToWide(byte, page.code_page)), WideToUtf8(WideText(1, *system)))
        << "byte " << Hex2(b);
    EXPECT_EQ(BytesToHex(WideToCodePage(WideText(1, *system), page.code_page)), Hex2(b))
        << "character of byte " << Hex2(b);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SystemEveryByteTest,
                         ::testing::ValuesIn(testing::ReadCodePageBytes()), [](const auto& info) {
                           return "CP" + std::to_string(info.param.code_page);
                         });

}  // namespace
}  // namespace vistrel
