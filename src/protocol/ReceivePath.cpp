#include "protocol/ReceivePath.h"

#include <cctype>

#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr size_t kTypeOffset = 4;    // byte 5
constexpr size_t kLengthOffset = 8;  // bytes 9 to 11
constexpr size_t kFieldOffset = 12;  // bytes 13 to 16
constexpr size_t kUploadCompleteSize = 18;
constexpr size_t kCrcSize = 2;

bool StartsFrame(const ByteString& buffer) { return buffer.compare(0, 3, "ACT") == 0; }

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The data length L of the header at the front, or nothing when its digits are not hexadecimal.
std::optional<size_t> DataLength(const ByteString& buffer) {
  const ByteString digits = buffer.substr(kLengthOffset, 3);
  for (char c : digits) {
    if (!IsHexDigit(c)) return std::nullopt;
  }
  try {
    return static_cast<size_t>(HexTextToInt(digits));
  } catch (const ConvertError&) {
    return std::nullopt;
  }
}

// The whole length of the frame at the front, or nothing when the header is not one of ours.
std::optional<size_t> FrameLength(const ByteString& buffer) {
  const std::optional<size_t> data_length = DataLength(buffer);
  if (!data_length) return std::nullopt;
  switch (buffer[kTypeOffset]) {
    case kFrameBlockRequest:
    case kFrameDownloadComplete:
      return kShortFrameSize;
    case kFrameUploadComplete:
      return kUploadCompleteSize;
    case kFrameUploadedBlock:
      return kShortFrameSize + *data_length + kCrcSize;
    default:  // not a digit, or a type the tool does not know
      return std::nullopt;
  }
}

}  // namespace

std::optional<ByteString> CutFrame(ByteString& buffer) {
  while (buffer.size() >= kShortFrameSize) {
    std::optional<size_t> length;
    if (StartsFrame(buffer)) length = FrameLength(buffer);
    if (!length) {
      buffer.erase(0, 1);  // noise: dropped one byte at a time
      continue;
    }
    if (buffer.size() < *length) return std::nullopt;  // the rest has not arrived yet
    ByteString frame = buffer.substr(0, *length);
    buffer.erase(0, *length);
    return frame;
  }
  return std::nullopt;
}

uint32_t FrameField(const ByteString& frame) {
  uint32_t value = 0;
  for (size_t i = kFieldOffset; i < kFieldOffset + 4 && i < frame.size(); ++i) {
    value = (value << 8) | static_cast<uint8_t>(frame[i]);
  }
  return value;
}

}  // namespace vistrel
