#include "protocol/ReceivePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel {
namespace {

using namespace std::string_literals;

// A display frame: "ACT=" type ",L=" digits "," field, then the rest.
ByteString Frame(char type, const std::string& length_digits, const ByteString& rest) {
  // The header comes to 12 bytes, so with the 4-byte field the shortest frame has 16.
  return ByteString("ACT=") + type + ",L=" + length_digits + "," + rest;
}

// The explicit length is needed because a plain literal would end at its first 00.
const ByteString kRequest7 = Frame('0', "000", ByteString("\x00\x00\x00\x07", 4));
const ByteString kComplete = Frame('9', "000", ByteString("\x00\x00\xAB\xCD", 4));

struct CutCase {
  std::string name;
  std::vector<ByteString> arrivals;  // the buffer after each arrival is offered to CutFrame
  // Must have one entry for each arrival, as the test indexes both with the same counter.
  std::vector<ByteString> frames;    // the frame each arrival yields (empty: none)
  ByteString left;                   // what stays in the buffer at the end
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutFrameTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFrameTest, TakesFramesAsTheyComplete) {
  const CutCase& c = GetParam();
  ByteString buffer;
  for (size_t i = 0; i < c.arrivals.size(); ++i) {
    buffer += c.arrivals[i];
    const std::optional<ByteString> frame = CutFrame(buffer);
    EXPECT_EQ(frame.value_or(""), c.frames[i]) << "arrival " << i;
  }
  EXPECT_EQ(buffer, c.left);
}

// The length digits are hex, so "010" means 16 data bytes: 12 + 4 + 16 + 2 = 34 in all. Cutting at
// 33 leaves the frame one byte short.
const ByteString kUpload16 = Frame('3', "010", ByteString(4, '\0') + ByteString(16, 'u') + "cc");

// A type 8 frame has 18 bytes, so its first 17 must wait although 16 complete a request. "00a"
// stands for 10 data bytes. A malformed header is skipped as noise and must not hold back the good
// frame behind it.
INSTANTIATE_TEST_SUITE_P(
    ReceivePath, CutFrameTest,
    ::testing::Values(
        CutCase{"RequestSplitSevenNine",
                {kRequest7.substr(0, 7), kRequest7.substr(7)},
                {"", kRequest7},
                ""},
        CutCase{"NoiseBeforeRequest", {"\x01zq" + kRequest7}, {kRequest7}, ""},
        CutCase{"TwoRequestsOneRead", {kRequest7 + kComplete}, {kRequest7}, kComplete},
        CutCase{"UploadedBlockWaitsForItsLength",
                {kUpload16.substr(0, 33), kUpload16.substr(33)},
                {"", kUpload16},
                ""},
        CutCase{"UploadCompleteIsEighteen",
                {Frame('8', "000", "\0\0\x12\x34\x56"s).substr(0, 17),
                 ByteString("\x78", 1) + kRequest7},
                {"", Frame('8', "000", "\0\0\x12\x34\x56\x78"s)},
                kRequest7},
        CutCase{"LowerCaseLengthDigits",
                {Frame('3', "00a", ByteString(4, '\0') + "0123456789cc")},
                {Frame('3', "00a", ByteString(4, '\0') + "0123456789cc")},
                ""},
        CutCase{"LengthDigitsNotHexAreNoise",
                {Frame('0', "0G0", "\0\0\0\0"s) + kRequest7},
                {kRequest7},
                ""},
        CutCase{
            "TypeNotADigitIsNoise", {Frame('X', "000", "\0\0\0\0"s) + kRequest7}, {kRequest7}, ""},
        CutCase{
            "UnknownTypeIsNoise", {Frame('5', "000", "\0\0\0\0"s) + kComplete}, {kComplete}, ""},
        CutCase{"ShortOfAHeaderWaits", {"ACT=0,L=000,\0\0\0"s}, {""}, "ACT=0,L=000,\0\0\0"s},
        CutCase{"NoiseShorterThanAHeaderStays", {"garbage"}, {""}, "garbage"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(ReceivePath, NoiseIsDroppedOnlyUpToAPossibleFrameStart) {
  // 20 bytes of noise with a frame's start near the end: the bytes that may begin a frame stay.
  ByteString buffer = ByteString(15, 'n') + "ACT=0";
  EXPECT_FALSE(CutFrame(buffer).has_value());
  EXPECT_EQ(buffer.substr(0, 3), "nnn");
  // Adds the 11 bytes missing after "ACT=0". The next call then drops the remaining noise and
  // returns the whole request.
  buffer += kRequest7.substr(5);
  EXPECT_EQ(CutFrame(buffer).value_or(""), kRequest7);
  EXPECT_TRUE(buffer.empty());
}

TEST(ReceivePath, FrameFieldIsBigEndian) {
  EXPECT_EQ(FrameField(Frame('0', "000", ByteString("\x01\x02\x03\x04", 4))), 0x01020304u);
  // High bytes catch sign extension, which would spoil the value where char is signed.
  EXPECT_EQ(FrameField(Frame('0', "000", ByteString("\xFF\xFF\xFF\xFE", 4))), 0xFFFFFFFEu);
}

TEST(ReceivePath, BytesToCompleteFrameCountsTheRestOfTheFrontFrame) {
  const ByteString request = ByteString("ACT=0,L=000,") + ByteString(4, '\0');
  const ByteString upload = ByteString("ACT=3,L=010,") + ByteString(4, '\0');  // 34 bytes in all
  struct Case {
    ByteString buffer;
    size_t wanted;
  };
  // An empty buffer asks for the shortest frame, 16 bytes, and 7 bytes of a request leave 9. Once
  // the upload's length is readable the total is 34, so 16 bytes present leave 18 and 26 leave 8.
  for (const Case& c : {Case{"", 16}, Case{request.substr(0, 7), 9}, Case{upload, 18},
                        Case{upload + "0123456789", 8}}) {
    EXPECT_EQ(BytesToCompleteFrame(c.buffer), c.wanted) << c.buffer.size() << " bytes";
  }
}

}  // namespace
}  // namespace vistrel
