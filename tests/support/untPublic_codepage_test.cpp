// Code-page conversions. The expected bytes come from the code pages' published mapping tables,
// taken from Python's codecs (e.g. "é£".encode("cp437")) and checked with glibc iconv
// (iconv -t IBM858 for code page 858); they were not produced by this program.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/untPublic.h"

namespace vistrel {
namespace {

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

TEST(CodePageTest, MalformedDoubleByteInputDecodesToReplacement) {
  // A lead byte with nothing after it, and a lead byte followed by an invalid trail byte.
  const WideText cut = CodePageToWide("A\x81"s, 936);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.front(), u'A');
  EXPECT_EQ(cut.back(), u'\uFFFD');
  EXPECT_EQ(CodePageToWide("\xFF"s, 932).find(u'\uFFFD'), 0u);
}

TEST(CodePageTest, SurrogatePairIsOneLackingCharacter) {
  EXPECT_EQ(WideToCodePage(u"a\U0001F600b", 1252), "a?b");
  EXPECT_EQ(WideToCodePage(u"a\U0001F600b", 936), "a?b");
  EXPECT_EQ(WideToCodePage(u"a\xD800"
                           u"b",
                           1252),
            "a?b");  // a lone surrogate
}

TEST(CodePageTest, UnknownCodePageIsAClearError) {
  for (int code_page : {0, -1, 28579, 65001, 12345}) {
    try {
      WideToCodePage(u"x", code_page);
      ADD_FAILURE() << code_page;
    } catch (const CodePageError& e) {
      EXPECT_NE(std::string(e.what()).find(std::to_string(code_page)), std::string::npos);
    }
    EXPECT_THROW(CodePageToWide("x", code_page), CodePageError);
  }
  EXPECT_EQ(WideToCodePage(u"é", 1252), "\xE9"s);  // a failed page leaves the others working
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
