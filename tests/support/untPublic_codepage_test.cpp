// Code-page conversions. The expected bytes come from the code pages' published mapping tables,
// taken from Python's codecs (e.g. "é£".encode("cp437")) and checked with glibc iconv
// (iconv -t IBM858 for code page 858); they were not produced by this program.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CodePageBytes.h"
#include "catalogue/untDefine.h"
#include "support/untPublic.h"

namespace vistrel {

namespace testing {
void PrintTo(const CodePageBytes& page, std::ostream* os) { *os << page.code_page; }
}  // namespace testing

namespace {

using testing::CodePageBytes;
using testing::Hex2;

using namespace std::string_literals;

struct CodePageCase {
  const char* row;  // the CodePages row the code page serves
  int code_page;
  const char* text;     // UTF-8 source: characters the code page has, at least one above 0x7F
  ByteString bytes;     // the published encoding of text
  const char* lacking;  // a character the code page lacks (UTF-8)
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
  *os << c.row << " (" << c.code_page << ")";
}

class CodePageTableTest : public ::testing::TestWithParam<CodePageCase> {};

const CodePageCase kCodePageRows[] = {
    {"CP437", 437, "é£", "\x82\x9C"s, "中"},
    {"CP737", 737, "αβ", "\x98\x99"s, "中"},
    {"CP737_S", 737, "Ω", "\x97"s, "中"},
    {"CP737_S1", 28597, "αΩ", "\xE1\xD9"s, "中"},  // ISO 8859-7
    {"CP850", 850, "Ø¾", "\x9D\xF3"s, "中"},
    {"CP852", 852, "łŐ", "\x88\x8A"s, "中"},
    {"CP857", 857, "şİ", "\x9F\x98"s, "中"},
    {"CP858", 858, "€Ø", "\xD5\x9D"s, "中"},
    {"CP860", 860, "ãÕ", "\x84\x99"s, "中"},
    {"CP863", 863, "É¶", "\x90\x86"s, "中"},
    {"CP864", 864, "\uFE8D\u0660", "\xC7\xB0"s, "中"},  // alef isolated, Arabic-Indic zero
    {"CP865", 865, "ø¤", "\x9B\xAF"s, "中"},
    {"CP866", 866, "Жя", "\x86\xEF"s, "中"},
    {"CP866_AT", 866, "ёЁ", "\xF1\xF0"s, "中"},
    {"CP874", 874, "กฮ", "\xA1\xCE"s, "中"},
    {"CP932", 932, "日本ｱ", "\x93\xFA\x96\x7B\xB1"s, "☃"},  // half-width katakana: one byte
    {"CP936_GBK", 936, "中文", "\xD6\xD0\xCE\xC4"s, "☃"},
    {"CP949", 949, "한국", "\xC7\xD1\xB1\xB9"s, "☃"},
    {"CP950_BIG5", 950, "中文", "\xA4\xA4\xA4\xE5"s, "☃"},
    {"WCP1250", 1250, "őŁ", "\xF5\xA3"s, "中"},
    {"WCP1251", 1251, "Яђ", "\xDF\x90"s, "中"},
    {"WCP1252", 1252, "€é", "\x80\xE9"s, "中"},
    {"WCP1253", 1253, "Ωά", "\xD9\xDC"s, "中"},
    {"WCP1255", 1255, "ש₪", "\xF9\xA4"s, "中"},
    {"WCP1256", 1256, "عگ", "\xDA\x90"s, "中"},
    {"WCP1257", 1257, "ųĀ", "\xF8\xC2"s, "中"},
    {"WCP1258", 1258, "đ₫", "\xF0\xFE"s, "中"},
};

TEST_P(CodePageTableTest, EncodesAsThePublishedTable) {
  const auto& c = GetParam();
  EXPECT_EQ(BytesToHex(WideToCodePage(Utf8ToWide(c.text), c.code_page)), BytesToHex(c.bytes));
}

TEST_P(CodePageTableTest, DecodesAsThePublishedTable) {
  const auto& c = GetParam();
  EXPECT_EQ(WideToUtf8(CodePageToWide(c.bytes, c.code_page)), c.text);
}

TEST_P(CodePageTableTest, LackingCharacterBecomesQuestionMark) {
  const auto& c = GetParam();
  const WideText text = u"A" + Utf8ToWide(c.lacking) + u"z";
  EXPECT_EQ(WideToCodePage(text, c.code_page), "A?z");
}

TEST_P(CodePageTableTest, AsciiPassesUnchangedBothWays) {
  // Every page we serve keeps 00-7F as ASCII (864 aside for 0x25), control codes included:
  // ICU's IBM tables would swap 1A, 1C and 7F.
  const int code_page = GetParam().code_page;
  ByteString ascii;
  WideText wide;
  for (int b = 1; b < 0x80; ++b) {
    if (code_page == 864 && b == 0x25) continue;
    ascii.push_back(static_cast<char>(b));
    wide.push_back(static_cast<char16_t>(b));
  }
  EXPECT_EQ(WideToCodePage(wide, code_page), ascii);
  EXPECT_EQ(CodePageToWide(ascii, code_page), wide);
}

INSTANTIATE_TEST_SUITE_P(EveryCodePagesRow, CodePageTableTest, ::testing::ValuesIn(kCodePageRows),
                         [](const auto& info) { return std::string(info.param.row); });

TEST(CodePageTest, EmptyTextIsOneZero) {
  EXPECT_EQ(WideToCodePage(u"", 437), "\0"s);
  EXPECT_EQ(WideToCodePage(u"", 936), "\0"s);
  EXPECT_EQ(CodePageToWide("", 1252), u"\0"s);
  EXPECT_EQ(CodePageToWide("", 950), u"\0"s);
}

TEST(CodePageTest, TwoChineseCharacters) {
  EXPECT_EQ(WideToCodePage(u"中文", 936).size(), 4u);
  EXPECT_EQ(WideToCodePage(u"中文", 437), "??");
}

TEST(CodePageTest, PublishedMicroSignAt0xE6) {
  // ICU reads 0xE6 as Greek mu in these pages; the published tables have U+00B5.
  for (int code_page : {437, 860, 863, 865}) {
    EXPECT_EQ(CodePageToWide("\xE6"s, code_page), u"\u00B5") << code_page;
    EXPECT_EQ(WideToCodePage(u"\u00B5", code_page), "\xE6"s) << code_page;
  }
}

TEST(CodePageTest, ArabicPercentSignIn864) {
  // python: b"\x25".decode("cp864") == "\u066a"
  EXPECT_EQ(CodePageToWide("\x25"s, 864), u"\u066A");
  EXPECT_EQ(WideToCodePage(u"\u066A", 864), "\x25"s);
  EXPECT_EQ(WideToCodePage(u"%", 864), "\x25"s);  // no entry of its own: the best fit is 0x25
  // Published 864 entries where ICU's table differs (python cp864).
  EXPECT_EQ(CodePageToWide("\xD7\xD8\xF1"s, 864), u"\uFEC1\uFEC5\u0651");
  EXPECT_EQ(WideToCodePage(u"\uFEC1\uFEC5\u0651", 864), "\xD7\xD8\xF1"s);
}

TEST(CodePageTest, NotSignIn852) {
  EXPECT_EQ(CodePageToWide("\xAA"s, 852), u"\u00AC");  // python: "¬".encode("cp852") == b"\xaa"
  EXPECT_EQ(WideToCodePage(u"\u00AC", 852), "\xAA"s);
}

TEST(CodePageTest, VietnameseLettersDecomposedIn1258) {
  // Expected bytes: the canonical decomposition encoded with python's cp1258 table, folding a
  // mark into the base where the table has the precomposed letter (ê, ơ, ư, Â, Ă).
  struct Case {
    const char* text;
    ByteString bytes;
  };
  const Case cases[] = {
      {"é", "\xE9"s},      // precomposed in the table: no decomposition
      {"Ạ", "A\xF2"s},     // A + dot below
      {"ệ", "\xEA\xF2"s},  // ê + dot below
      {"Ầ", "\xC2\xCC"s},  // Â + grave
      {"Ắ", "\xC3\xEC"s},  // Ă + acute
      {"ự", "\xFD\xF2"s},  // ư + dot below
      {"ờ", "\xF5\xCC"s},  // ơ + grave
      {"Việt", "Vi\xEA\xF2t"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BytesToHex(WideToCodePage(Utf8ToWide(c.text), 1258)), BytesToHex(c.bytes)) << c.text;
  }
}

TEST(CodePageTest, KatakanaRangeOf932IsSingleByte) {
  // Half-width katakana U+FF61..U+FF9F are the bytes A1..DF of code page 932.
  ByteString bytes;
  WideText wide;
  for (int b = 0xA1; b <= 0xDF; ++b) {
    bytes.push_back(static_cast<char>(b));
    wide.push_back(static_cast<char16_t>(0xFF61 + (b - 0xA1)));
  }
  EXPECT_EQ(WideToCodePage(wide, 932), bytes);
  EXPECT_EQ(CodePageToWide(bytes, 932), wide);
}

TEST(CodePageTest, SingleByteRoundTripKeepsEveryDefinedByte) {
  // A welcome line read back through the same page gives its bytes back.
  ByteString all;
  for (int b = 0x20; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  for (int code_page : {437, 850, 858, 866, 1250, 1251, 1252}) {
    EXPECT_EQ(BytesToHex(WideToCodePage(CodePageToWide(all, code_page), code_page)),
              BytesToHex(all))
        << code_page;
  }
}

// Every byte of every page, against the tables of data/codepage_bytes.txt (Python's codecs, and
// for the bytes they leave undefined the character Windows gives them).
class EveryByteTest : public ::testing::TestWithParam<CodePageBytes> {};

TEST_P(EveryByteTest, EachByteWithACharacterRoundTrips) {
  const CodePageBytes& page = GetParam();
  for (int b = 0; b < 256; ++b) {
    const std::optional<char16_t> expected = page.Expected(b);
    if (!expected) continue;  // a lead byte: alone it is no character, on Windows either
    const WideText text = CodePageToWide(ByteString(1, static_cast<char>(b)), page.code_page);
    EXPECT_EQ(WideToUtf8(text), WideToUtf8(WideText(1, *expected))) << "byte " << Hex2(b);
    EXPECT_EQ(BytesToHex(WideToCodePage(WideText(1, *expected), page.code_page)), Hex2(b))
        << "character of byte " << Hex2(b);
  }
}

TEST_P(EveryByteTest, ALineOfEveryByteComesBackWhole) {
  // As a welcome line goes through a settings file: bytes to text and back in one piece.
  const CodePageBytes& page = GetParam();
  ByteString line;
  for (int b = 1; b < 256; ++b) {
    if (page.Expected(b)) line.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(BytesToHex(WideToCodePage(CodePageToWide(line, page.code_page), page.code_page)),
            BytesToHex(line));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryByteTest, ::testing::ValuesIn(testing::ReadCodePageBytes()),
                         [](const auto& info) {
                           return "CP" + std::to_string(info.param.code_page);
                         });

TEST(CodePageTest, ByteTablesCoverEveryCodePagesRowAndAnsiPage) {
  std::set<int> covered;
  for (const CodePageBytes& page : testing::ReadCodePageBytes()) covered.insert(page.code_page);
  for (const auto& row : CodePages)
    EXPECT_TRUE(covered.count(row.CodePageName)) << row.CodePageName;
  // The ANSI code pages of the system locales, 65001 aside (UTF-8 has no byte table).
  for (int ansi : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    EXPECT_TRUE(covered.count(ansi)) << ansi;
  }
}

TEST(CodePageTest, MalformedDoubleByteInputDecodesToReplacement) {
  // A lead byte with nothing after it, and a lead byte followed by a byte that is no trail byte.
  const WideText cut = CodePageToWide("A\x81"s, 936);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.front(), u'A');
  EXPECT_EQ(cut.back(), u'\uFFFD');
  EXPECT_EQ(CodePageToWide("\x81\x20"s, 932).find(u'\uFFFD'), 0u);
  // 0xFF of 932 is no lead byte: Windows reads it as a private-use character.
  EXPECT_EQ(CodePageToWide("\xFF"s, 932), u"\uF8F3");
}

TEST(CodePageTest, SurrogatePairIsOneLackingCharacter) {
  EXPECT_EQ(WideToCodePage(u"a\U0001F600b", 1252), "a?b");
  EXPECT_EQ(WideToCodePage(u"a\U0001F600b", 936), "a?b");
  EXPECT_EQ(WideToCodePage(u"a\xD800"
                           u"b",
                           1252),
            "a?b");  // a lone surrogate
}

TEST(CodePageTest, Utf8IsACodePage) {
  // 65001, the ANSI code page of a system set to UTF-8.
  const ByteString utf8 = "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80"s;
  EXPECT_TRUE(CodePageIsConvertible(65001));
  EXPECT_EQ(WideToCodePage(u"\u00E9\u20AC\u4E2D\U0001F600", 65001), utf8);
  EXPECT_EQ(CodePageToWide(utf8, 65001), u"\u00E9\u20AC\u4E2D\U0001F600");
  EXPECT_EQ(WideToCodePage(u"", 65001), "\0"s);
}

TEST(CodePageTest, ACodePageThatCannotBeConvertedLacksEveryCharacter) {
  // Never an exception: every character becomes the default character, and so does every byte.
  for (int code_page : {0, -1, 28579, 12345}) {
    EXPECT_FALSE(CodePageIsConvertible(code_page)) << code_page;
    EXPECT_EQ(WideToCodePage(u"A\u00E9\U0001F600", code_page), "???") << code_page;
    EXPECT_EQ(CodePageToWide("A\xE9"s, code_page), u"??") << code_page;
    EXPECT_EQ(WideToCodePage(u"", code_page), "\0"s) << code_page;
    EXPECT_EQ(CodePageToWide("", code_page), u"\0"s) << code_page;
  }
  EXPECT_EQ(WideToCodePage(u"\u00E9", 1252), "\xE9"s);  // the others go on working
}

TEST(CodePageTest, TwoThreadsConvertAtOnce) {
  const WideText chinese = u"中文测试中文测试";
  const ByteString expected = WideToCodePage(chinese, 936);
  const WideText greek = u"αβγδ";
  const ByteString expected_greek = WideToCodePage(greek, 737);
  std::vector<std::thread> threads;
  std::vector<int> failures(2, 0);
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (t == 0 && (WideToCodePage(chinese, 936) != expected ||
                       CodePageToWide(expected, 936) != chinese)) {
          ++failures[0];
        }
        if (t == 1 && (WideToCodePage(greek, 737) != expected_greek ||
                       WideToCodePage(chinese, 936) != expected)) {
          ++failures[1];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
}

}  // namespace
}  // namespace vistrel
