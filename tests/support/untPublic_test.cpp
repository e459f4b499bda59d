#include "support/untPublic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "CaseName.h"

namespace vistrel {
namespace {

using namespace std::string_literals;

// HexToBytes / BytesToHex --------------------------------------------------------------------

struct HexBytesCase {
  const char* hex;
  // A ByteString built from an s literal keeps zero bytes; a plain C string would end at the first
  // one.
  ByteString bytes;
};

void PrintTo(const HexBytesCase& c, std::ostream* os) { *os << '"' << c.hex << '"'; }

class HexToBytesTest : public ::testing::TestWithParam<HexBytesCase> {};

// Pairs are formed from the left, so in "ABC" the digit left over is the last one: AB, then 0C.
TEST_P(HexToBytesTest, ReadsPairsFromTheStart) {
  EXPECT_EQ(HexToBytes(GetParam().hex), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToBytesTest,
    ::testing::Values(HexBytesCase{"", ""},                     // empty text, no bytes
                      HexBytesCase{"0B2a", "\x0B\x2A"s},        // either case
                      HexBytesCase{"ABC", "\xAB\x0C"s},         // odd digit stands alone
                      HexBytesCase{"7", "\x07"s},               //
                      HexBytesCase{"00ff80", "\x00\xFF\x80"s},  // zero and high bytes
                      HexBytesCase{"deadBEEF", "\xDE\xAD\xBE\xEF"s}),
    [](const auto& info) { return "Hex" + CaseName(info.param.hex); });

// Signs, spaces, line ends and a 0x prefix are all refused. The text with the zero byte is written
// as two literals, because \034 in one literal would be read as a single octal escape.
TEST(HexToBytesTest, RaisesOnTheFirstNonDigit) {
  for (const char* bad : {"0G", "G0", "12 3", "-1", "0x12", "12\n", "\xC3\xA9"}) {
    try {
      HexToBytes(bad);
      // Reached only when nothing was thrown; it records the failure and lets the remaining texts
      // run.
      ADD_FAILURE() << "no error for " << bad;
    } catch (const HexError& e) {
      EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
  }
  // A zero byte inside the text is not a digit either, and nothing past the text is read.
  EXPECT_THROW(HexToBytes("12\0"s
                          "34"),
               HexError);
}

TEST(HexToBytesTest, LowerAndUpperCaseGiveTheSameBytes) {
  EXPECT_EQ(HexToBytes("0a1b2c3d4e5f"), HexToBytes("0A1B2C3D4E5F"));
}

TEST(BytesToHexTest, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(BytesToHex(""), "");
  EXPECT_EQ(BytesToHex("\x02\x07\x1A"s), "02071A");
  // Bytes from 0x80 up may be negative as char; they must still give two digits and not a
  // sign-extended FFFFFFAB.
  EXPECT_EQ(BytesToHex("\x00\xFF\xab"s), "00FFAB");
  EXPECT_EQ(BytesToHex(HexToBytes("0b20")), "0B20");
}

TEST(BytesToHexTest, EveryByteValueRoundTrips) {
  ByteString all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const ByteString hex = BytesToHex(all);
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  // The last six of the 512 digits are the bytes 253 to 255.
  EXPECT_EQ(hex.substr(506), "FDFEFF");
  EXPECT_EQ(HexToBytes(hex), all);
}

// HexToInt -----------------------------------------------------------------------------------

struct HexIntCase {
  const char* hex;
  int32_t value;
};

void PrintTo(const HexIntCase& c, std::ostream* os) { *os << '"' << c.hex << '"'; }

// The expected value is signed, so FFFFFFFF stands for -1. The same case type serves the
// HexTextToInt tests below.
class HexToIntTest : public ::testing::TestWithParam<HexIntCase> {};

// Each digit moves the value up by four bits, and what leaves the 32 bits is dropped: in
// "123456789" the leading 1 falls out and 0x23456789 remains. Overflow raises no error.
TEST_P(HexToIntTest, ThirtyTwoBitArithmeticThatWraps) {
  EXPECT_EQ(HexToInt(GetParam().hex), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToIntTest,
    ::testing::Values(HexIntCase{"", 0}, HexIntCase{"0", 0}, HexIntCase{"1a", 26},
                      HexIntCase{"7FFFFFFF", 0x7FFFFFFF}, HexIntCase{"FFFFFFFF", -1},
                      HexIntCase{"80000000", INT32_MIN},
                      HexIntCase{"100000000", 0},           // only the last eight digits count
                      HexIntCase{"123456789", 0x23456789},  //
                      HexIntCase{"00000000000000000000042", 0x42}),
    [](const auto& info) { return "Hex" + CaseName(info.param.hex); });

TEST(HexToIntTest, RaisesTheHexError) {
  for (const char* bad : {"g", "1 ", " 1", "+1", "$1"}) {
    EXPECT_THROW(HexToInt(bad), HexError) << bad;
  }
}

// HexTextToInt -------------------------------------------------------------------------------

class HexTextToIntTest : public ::testing::TestWithParam<HexIntCase> {};

// Unlike HexToInt, this parser does not wrap. Its limit concerns significant digits: nine digits
// with leading zeros are accepted, while "100000000" is an error in the next test.
TEST_P(HexTextToIntTest, ParsesAPlainHexNumber) {
  EXPECT_EQ(HexTextToInt(GetParam().hex), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexTextToIntTest,
                         ::testing::Values(HexIntCase{"100", 256}, HexIntCase{"00a", 10},
                                           HexIntCase{"0", 0}, HexIntCase{"7fffffff", INT32_MAX},
                                           HexIntCase{"80000000", INT32_MIN},  // negative
                                           HexIntCase{"FFFFFFFF", -1},
                                           HexIntCase{"000000001", 1}),  // leading zeros fit
                         [](const auto& info) { return "Hex" + CaseName(info.param.hex); });

// The message quotes the text with a $ put in front, so empty text appears as '$' and "$1" as
// '$$1'.
TEST(HexTextToIntTest, RaisesTheConversionErrorNamingTheText) {
  struct Bad {
    ByteString text;
    std::string message;
  };
  const Bad cases[] = {
      {"", "'$' is not a valid integer value"},
      {"-1", "'$-1' is not a valid integer value"},
      {"+1", "'$+1' is not a valid integer value"},
      {" 1", "'$ 1' is not a valid integer value"},
      {"1 ", "'$1 ' is not a valid integer value"},
      {"1G", "'$1G' is not a valid integer value"},
      {"$1", "'$$1' is not a valid integer value"},
      {"0x1", "'$0x1' is not a valid integer value"},
      {"100000000", "'$100000000' is not a valid integer value"},  // more than 32 bits
  };
  for (const auto& bad : cases) {
    try {
      HexTextToInt(bad.text);
      ADD_FAILURE() << "no error for '" << bad.text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), bad.message) << bad.text;
    }
  }
  EXPECT_THROW(HexTextToInt("1\0"s), ConvertError);  // a zero byte is no digit
}

// IntToHexText / IntToHexPadded ---------------------------------------------------------------

TEST(IntToHexTextTest, MinimumDigitsCutToEight) {
  struct Case {
    uint32_t value;
    uint8_t min_digits;
    const char* text;
  };
  const Case cases[] = {
      {26, 3, "01A"},
      {256, 3, "100"},
      {0x12345, 2, "12345"},
      {5, 10, "00000005"},
      {0, 0, "0"},
      {0, 1, "0"},
      {0, 4, "0000"},
      {0xFFFFFFFF, 0, "FFFFFFFF"},
      {0xABC, 255, "00000ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToHexText(c.value, c.min_digits), c.text) << c.value << "/" << int(c.min_digits);
  }
}

// Negative values appear as their eight two's-complement digits. The width is not capped at eight
// here: -1 in five bytes gives ten digits, filled with zeros and not with the sign.
TEST(IntToHexPaddedTest, TwiceTheByteCount) {
  struct Case {
    int32_t value;
    int byte_count;
    const char* text;
  };
  const Case cases[] = {
      {115200, 4, "0001C200"}, {5, 1, "05"},        {5, 2, "0005"},        {0, 1, "00"},
      {115200, 1, "1C200"},  // longer than the count: not cut
      {-1, 1, "FFFFFFFF"},     {-2, 4, "FFFFFFFE"}, {-1, 5, "00FFFFFFFF"}, {255, 0, "FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToHexPadded(c.value, c.byte_count), c.text) << c.value << "/" << c.byte_count;
  }
}

// IndexOfText, IntToBool, GetBit, SetBit ------------------------------------------------------

TEST(IndexOfTextTest, FirstEqualElementUpToTheLastIndex) {
  const std::vector<ByteString> items = {"a", "b", "x", "B", "c", "x"};
  EXPECT_EQ(IndexOfText(items, 5, "x"), 2);   // found at 2 and 5
  EXPECT_EQ(IndexOfText(items, 5, "B"), 3);   // case-sensitive
  EXPECT_EQ(IndexOfText(items, 1, "x"), -1);  // beyond the last index
  EXPECT_EQ(IndexOfText(items, 5, "q"), -1);
  EXPECT_EQ(IndexOfText(items, -1, "a"), -1);
  EXPECT_EQ(IndexOfText({"a\0b"s}, 0, "a"), -1);  // byte for byte, zero bytes included
  // A last index past the array never reads past it.
  EXPECT_EQ(IndexOfText(items, 100, "q"), -1);
  EXPECT_EQ(IndexOfText({}, 3, "a"), -1);
}

TEST(IntToBoolTest, NonZeroIsTrue) {
  EXPECT_FALSE(IntToBool(0));
  EXPECT_TRUE(IntToBool(1));
  EXPECT_TRUE(IntToBool(-1));
  // The low byte of 256 is zero, so this would fail if the value were narrowed to a byte first.
  EXPECT_TRUE(IntToBool(256));
}

// Bit n has the mask 1 << (n - 1), so 0x02 is bit 2 and 0x80 is bit 8. The loops compare each
// single-bit value with all eight numbers.
TEST(BitTest, BitNumberOneIsTheLowestBit) {
  EXPECT_TRUE(GetBit(0x02, 2));
  EXPECT_FALSE(GetBit(0x02, 1));
  EXPECT_TRUE(GetBit(0x80, 8));
  for (int n = 1; n <= 8; ++n) {
    const uint8_t only = static_cast<uint8_t>(1u << (n - 1));
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(GetBit(only, m), m == n) << n << "," << m;
  }
}

TEST(BitTest, SetBitChangesOnlyItsBit) {
  for (int n = 1; n <= 8; ++n) {
    // 0xA5 has bits 1, 3, 6 and 8 set, so setting and clearing are both tried on bits of either
    // state.
    uint8_t value = 0xA5;
    SetBit(value, n, true);
    EXPECT_EQ(value, 0xA5 | (1u << (n - 1))) << n;
    SetBit(value, n, false);
    EXPECT_EQ(value, 0xA5 & ~(1u << (n - 1)) & 0xFF) << n;
  }
}

// GetBit answers false and SetBit leaves the value alone. Without a range check, number 0 would
// mean a shift by -1, which is undefined.
TEST(BitTest, BitNumbersOutsideOneToEightAreIgnored) {
  uint8_t value = 0x5A;
  for (int n : {0, 9, -1, 100}) {
    EXPECT_FALSE(GetBit(0xFF, n)) << n;
    SetBit(value, n, true);
    SetBit(value, n, false);
  }
  EXPECT_EQ(value, 0x5A);
}

// Pkcs7Pad / Pkcs7Unpad -----------------------------------------------------------------------

TEST(Pkcs7Test, PadAddsOneToSixteenBytesOfTheirCount) {
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u}) {
    const ByteString data(length, 'q');
    const ByteString padded = Pkcs7Pad(data);
    // Lengths 15, 16 and 17 give 1, 16 and 15. A full block is added to data that already fits, so
    // the last byte of padded data is always a count.
    const size_t n = 16 - length % 16;
    ASSERT_EQ(padded.size(), length + n) << length;
    EXPECT_EQ(padded.substr(0, length), data);
    EXPECT_EQ(padded.substr(length), ByteString(n, static_cast<char>(n))) << length;
    EXPECT_EQ(Pkcs7Unpad(padded), data) << length;
  }
}

TEST(Pkcs7Test, SixteenByteChallengeBecomesThirtyTwoBytes) {
  const ByteString padded = Pkcs7Pad("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(padded, "ABCDEFGHIJKLMNOP" + ByteString(16, '\x10'));
}

// The last byte is taken as the number of bytes to remove. A count that reaches or exceeds the
// length gives empty text and no exception, so callers cannot tell it from padding around empty
// data.
TEST(Pkcs7Test, UnpadTrustsTheLastByte) {
  EXPECT_EQ(Pkcs7Unpad("abc\x01\x02"s), "abc");   // removed bytes are not checked
  EXPECT_EQ(Pkcs7Unpad("abc\x00"s), "abc\x00"s);  // zero removes nothing
  EXPECT_EQ(Pkcs7Unpad("ab\x05"s), "");           // more than the length: empty
  EXPECT_EQ(Pkcs7Unpad("abc\x04"s), "");          // exactly the length
  EXPECT_EQ(Pkcs7Unpad(""), "");
}

// Garbage in: each parser answers exactly when the text is hex digits and raises its own error
// otherwise, and never reads past its input (the sanitizer build watches the reads).
TEST(ParserGarbageTest, AnswersOrRaisesTheSpecifiedError) {
  // A fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  const std::string digits = "0123456789abcdefABCDEF";
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 23, on both sides of the eight digits that fit 32 bits.
    ByteString text(random() % 24, '\0');
    for (char& c : text) {
      // Mostly hex digits, so that long valid texts come up too.
      c = random() % 4 ? digits[random() % digits.size()] : static_cast<char>(random());
    }
    // Empty text counts as hex here; the check further down expects HexTextToInt to refuse it all
    // the same.
    const bool hex = text.find_first_not_of(digits) == std::string::npos;
    if (!hex) {
      EXPECT_THROW(HexToBytes(text), HexError);
      EXPECT_THROW(HexToInt(text), HexError);
      EXPECT_THROW(HexTextToInt(text), ConvertError);
      continue;
    }
    ByteString upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Odd lengths are left out because they do not round-trip: "ABC" would come back as "AB0C".
    if (text.size() % 2 == 0) {
      EXPECT_EQ(BytesToHex(HexToBytes(text)), upper);
    }
    const size_t first_significant = text.find_first_not_of('0');
    // Only digits from the first non-zero one count; text made up of zeros alone has none and fits
    // at any length.
    const bool fits =
        first_significant == std::string::npos || text.size() - first_significant <= 8;
    if (text.empty() || !fits) {
      EXPECT_THROW(HexTextToInt(text), ConvertError) << text;
    } else {
      // With at most eight significant digits nothing wraps, so the two parsers must agree.
      EXPECT_EQ(HexTextToInt(text), HexToInt(text)) << text;
    }
  }
}

}  // namespace
}  // namespace vistrel
