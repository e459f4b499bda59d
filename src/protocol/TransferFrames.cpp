/*
 * Builds the byte strings of the block transfer and checks their CRC. Each builder joins a header,
 * a 4-byte field and any data; WithCrc then closes the tool's own frames, while the display's two
 * go without. Only SendBlockFrame touches the port.
 */
#include "protocol/TransferFrames.h"

#include "protocol/CRC16.h"
#include "protocol/FrameTrace.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

// "ACT=", the type digit, ",L=", L as at least three upper-case hex digits, ",".
ByteString FrameHeader(char type, size_t data_length) {
  return ByteString("ACT=") + type + ",L=" + IntToHexText(static_cast<uint32_t>(data_length), 3) +
         ",";
}

ByteString WithCrc(const ByteString& frame) { return frame + Crc16Bytes(Crc16Of(frame)); }

}  // namespace

ByteString Uint32ToBytes(uint32_t value) {
  return ByteString{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                    static_cast<char>(value >> 8), static_cast<char>(value)};
}

uint32_t BytesToUint32(const ByteString& bytes, size_t pos) {
  uint32_t value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    // A missing byte still shifts in as 0, so the others keep their places: 01 02 alone gives
    // 0x01020000.
    const uint8_t byte = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
    value = (value << 8) | byte;
  }
  return value;
}

bool FrameCrcValid(const ByteString& frame) {
  if (frame.size() < 2) return false;
  const ByteString body = frame.substr(0, frame.size() - 2);
  return Crc16Bytes(Crc16Of(body)) == frame.substr(frame.size() - 2);
}

ByteString BuildBlockFrame(const ByteString& index_bytes, const ByteString& data) {
  // Padding comes first so that L and the CRC cover it: 256 bytes give L=100, and 12 + 4 + 256 + 2
  // = 274.
  const ByteString block = PadRightBytes(data, kBlockSize, '\0');
  return WithCrc(FrameHeader('0', block.size()) + index_bytes + block);
}

ByteString BuildFirmwareAnnouncement(uint32_t file_length, uint16_t file_crc) {
  const ByteString file_crc_bytes = Crc16Bytes(file_crc);
  return WithCrc(FrameHeader('1', file_crc_bytes.size()) + Uint32ToBytes(file_length) +
                 file_crc_bytes);
}

ByteString BuildBlockRequest(uint32_t index) { return FrameHeader('0', 0) + Uint32ToBytes(index); }

ByteString BuildDownloadComplete(uint16_t file_crc) {
  // The two zero bytes put the CRC in the field's low half, so 00 00 12 34 reads back as 0x1234.
  return FrameHeader('9', 0) + ByteString(2, '\0') + Crc16Bytes(file_crc);
}

bool SendBlockFrame(const ByteString& index_bytes, const ByteString& data, WideText& message) {
  if (LinkPort == 0) {
    message = kPortNotOpened;
    return false;
  }
  const ByteString frame = BuildBlockFrame(index_bytes, data);
  WriteFrame(LinkPort, frame, message);
  TraceSent(frame);
  return true;
}

}  // namespace vistrel
