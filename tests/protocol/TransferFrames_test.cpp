// The block transfer frames: the tool's block frame and firmware announcement, the display's
// request and completion frames, and the block frame's trip over the link.

#include "protocol/TransferFrames.h"

#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "protocol/CRC16.h"

namespace vistrel::test {
namespace {

// Takes the text up to its first zero byte, so binary fields are appended separately with Bytes.
ByteString Header(const char* text) { return ByteString(text); }

TEST(TransferFrames, BlockFrameOfAThreeByteFile) {
  const ByteString frame = BuildBlockFrame(Bytes({0, 0, 0, 0}), "ABC");
  // 12 header bytes, 4 index bytes, 256 data bytes and 2 CRC bytes make 274. The header's 100
  // agrees with the 256 data bytes when read as hexadecimal, and "ABC" leaves 253 of them to fill
  // with zeros.
  ASSERT_EQ(frame.size(), 274u);
  const ByteString expected_body =
      Header("ACT=0,L=100,") + Bytes({0, 0, 0, 0}) + "ABC" + ByteString(253, '\0');
  EXPECT_EQ(Hex(frame.substr(0, 272)), Hex(expected_body));
  EXPECT_EQ(Hex(frame.substr(272)), "AB88");
}

TEST(TransferFrames, BlockFrameCarriesTheIndexBytesAsGiven) {
  for (const ByteString& index :
       {Bytes({0, 0, 0, 1}), Bytes({0x12, 0x34, 0x56, 0x78}), Bytes({0xFF, 0xFF, 0xFF, 0xFF})}) {
    SCOPED_TRACE(Hex(index));
    const ByteString data(256, '\x5A');
    const ByteString frame = BuildBlockFrame(index, data);
    ASSERT_EQ(frame.size(), 274u);
    EXPECT_EQ(frame.substr(12, 4), index);
    EXPECT_EQ(frame.substr(16, 256), data);
    // The CRC covers bytes 0 to 271, so the header and the index are protected as well as the
    // data.
    EXPECT_EQ(Hex(frame.substr(272)), Hex(Crc16Bytes(ReferenceCrc16(frame.substr(0, 272)))));
  }
}

TEST(TransferFrames, BlockPastTheEndIsAllZeros) {
  const ByteString frame = BuildBlockFrame(Bytes({0, 0, 0, 9}), "");
  ASSERT_EQ(frame.size(), 274u);
  EXPECT_EQ(frame.substr(16, 256), ByteString(256, '\0'));
}

TEST(TransferFrames, FirmwareAnnouncementOfAThreeByteFile) {
  ASSERT_EQ(ReferenceCrc16("ABC"), 0xF508);
  const ByteString frame = BuildFirmwareAnnouncement(3, 0xF508);
  EXPECT_EQ(Hex(frame), Hex(Header("ACT=1,L=002,") + Bytes({0, 0, 0, 3, 0xF5, 0x08, 0x6D, 0x6D})));
}

TEST(TransferFrames, FirmwareAnnouncementCarriesTheLengthMostSignificantFirst) {
  const ByteString frame = BuildFirmwareAnnouncement(1000, 0x1234);
  ASSERT_EQ(frame.size(), 20u);
  // 1000 is 0x3E8, which gives 00 00 03 E8, and the file's CRC follows it directly.
  EXPECT_EQ(Hex(frame.substr(12, 6)), "000003E81234");
  EXPECT_EQ(Hex(frame.substr(18)), Hex(Crc16Bytes(ReferenceCrc16(frame.substr(0, 18)))));
}

TEST(TransferFrames, DisplayFrames) {
  EXPECT_EQ(Hex(BuildBlockRequest(0x01020304)), Hex(Header("ACT=0,L=000,") + Bytes({1, 2, 3, 4})));
  // The 16-bit CRC fills the low half of the four-byte field, so it sits at offsets 14 and 15 of
  // the frame.
  EXPECT_EQ(Hex(BuildDownloadComplete(0xBEEF)),
            Hex(Header("ACT=9,L=000,") + Bytes({0, 0, 0xBE, 0xEF})));
}

TEST(TransferFrames, FourByteNumbers) {
  struct Case {
    uint32_t value;
    ByteString bytes;
  };
  for (const Case& c : {Case{0, Bytes({0, 0, 0, 0})}, Case{115200, Bytes({0, 1, 0xC2, 0})},
                        Case{0xFFFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
                        Case{0x80000001, Bytes({0x80, 0, 0, 1})}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Uint32ToBytes(c.value), c.bytes);
    // The two letters in front shift the number to offset 2, which shows that the offset is
    // honoured.
    EXPECT_EQ(BytesToUint32("xy" + c.bytes, 2), c.value);
  }
  // Bytes missing at the end count as zeros in the low places, so 12 34 reads as 0x12340000 and
  // not as 0x1234.
  EXPECT_EQ(BytesToUint32(Bytes({0x12, 0x34}), 0), 0x12340000u);
}

TEST(TransferFrames, CrcCheckNoticesAnyChangedByte) {
  const ByteString frame = BuildFirmwareAnnouncement(3, 0xF508);
  EXPECT_TRUE(FrameCrcValid(frame));
  for (size_t i = 0; i < frame.size(); ++i) {
    ByteString changed = frame;
    // Flipping one bit is sure to change the byte. The loop runs over the whole frame, so damage
    // to the CRC bytes themselves must be noticed too.
    changed[i] = static_cast<char>(changed[i] ^ 0x20);
    EXPECT_FALSE(FrameCrcValid(changed)) << "byte " << i;
  }
  // One byte is too short to hold a CRC, so it counts as invalid.
  EXPECT_FALSE(FrameCrcValid("A"));
  EXPECT_TRUE(FrameCrcValid(Bytes({0xFF, 0xFF})));  // the CRC of nothing
}

TEST_F(LinkOnPty, SendBlockFrameWritesAndTracesTheFrame) {
  OpenLink();
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(SendBlockFrame(Bytes({0, 0, 0, 0}), "ABC", message));
  const ByteString expected = BuildBlockFrame(Bytes({0, 0, 0, 0}), "ABC");
  EXPECT_EQ(Hex(peer_.Take(274)), Hex(expected));
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{"----> " + Hex(expected)});
  // Sending leaves the port open, ready for the next block.
  EXPECT_NE(LinkPort, 0);
}

TEST_F(LinkOnPty, SendBlockFrameRefusesAClosedPort) {
  WideText message;
  EXPECT_FALSE(SendBlockFrame(Bytes({0, 0, 0, 0}), "ABC", message));
  EXPECT_EQ(message, u"Serial Port Not Opened!");
  // With nothing expected, Take reads what is there once and returns without waiting.
  EXPECT_TRUE(peer_.Take().empty());
}

}  // namespace
}  // namespace vistrel::test
