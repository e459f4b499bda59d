#include "protocol/CRC16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vistrel {
namespace {

using namespace std::string_literals;

// The CRC as the protocol describes it, one bit at a time; the reference for the fast table.
uint16_t BitwiseCrc16(const ByteString& data) {
  uint16_t crc = 0xFFFF;
  for (unsigned char b : data) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

TEST(Crc16Test, CheckValuesOfCcittFalse) {
  EXPECT_EQ(Crc16Of("123456789"), 0x29B1);  // the published check value
  EXPECT_EQ(Crc16Of(""), 0xFFFF);
}

TEST(Crc16Test, SameResultBeforeAndAfterInit) {
  // The table needs no start-up: a CRC before Crc16Init, and after it twice, is the same.
  EXPECT_EQ(Crc16Of("\x41\x42\x43"s), 0xF508);
  Crc16Init();
  Crc16Init();
  EXPECT_EQ(Crc16Of("\x41\x42\x43"s), 0xF508);
}

TEST(Crc16Test, CrcsOfTheTransferFrames) {
  // Block 0 of the file 41 42 43: header, index, three data bytes, 253 zero bytes.
  const ByteString block = "ACT=0,L=100,"s + "\0\0\0\0"s + "ABC" + ByteString(253, '\0');
  ASSERT_EQ(block.size(), 272u);
  EXPECT_EQ(Crc16Of(block), 0xAB88);
  // The firmware announcement of the same file: length 3, then the file's CRC F5 08.
  const ByteString announcement = "ACT=1,L=002,"s + "\0\0\0\x03"s + "\xF5\x08"s;
  ASSERT_EQ(announcement.size(), 18u);
  EXPECT_EQ(Crc16Of(announcement), 0x6D6D);
}

TEST(Crc16Test, BytesAreHighFirst) {
  EXPECT_EQ(Crc16Bytes(0xAB88), "\xAB\x88"s);
  EXPECT_EQ(Crc16Bytes(0x00FF), "\x00\xFF"s);
  EXPECT_EQ(Crc16Bytes(Crc16Of("ABC")), "\xF5\x08"s);
}

TEST(Crc16Test, AgreesWithTheBitwiseLoopOnRandomData) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> byte(0, 255);
  // Every length up to a few slices, so each tail length of the sliced loop is covered.
  for (size_t length = 0; length < 100; ++length) {
    ByteString data(length, '\0');
    for (char& c : data) c = static_cast<char>(byte(random));
    ASSERT_EQ(Crc16Of(data), BitwiseCrc16(data)) << "length " << length;
  }
  ByteString large(1 << 16, '\0');
  for (char& c : large) c = static_cast<char>(byte(random));
  EXPECT_EQ(Crc16Of(large), BitwiseCrc16(large));
  // A buffer that does not start on an aligned address.
  EXPECT_EQ(Crc16Of(large.substr(3, 1001)), BitwiseCrc16(large.substr(3, 1001)));
}

}  // namespace
}  // namespace vistrel
