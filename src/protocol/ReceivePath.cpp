#include "protocol/ReceivePath.h"

#include <cctype>
#include <string_view>

#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr size_t kTypeOffset = 4;    // byte 5
constexpr size_t kLengthOffset = 8;  // bytes 9 to 11
constexpr size_t kFieldOffset = 12;  // bytes 13 to 16
constexpr size_t kUploadCompleteSize = 18;
constexpr size_t kCrcSize = 2;

bool StartsFrame(std::string_view bytes) { return bytes.substr(0, 3) == "ACT"; }

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The data length L of the header at the front, or nothing when its digits are not hexadecimal.
std::optional<size_t> DataLength(std::string_view header) {
  const ByteString digits(header.substr(kLengthOffset, 3));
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
std::optional<size_t> FrameLength(std::string_view header) {
  const std::optional<size_t> data_length = DataLength(header);
  if (!data_length) return std::nullopt;
  switch (header[kTypeOffset]) {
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
  // Noise is passed over one byte at a time and dropped in one go at the end.
  size_t start = 0;
  std::optional<ByteString> frame;
  for (; buffer.size() - start >= kShortFrameSize; ++start) {
    const std::string_view rest = std::string_view(buffer).substr(start);
    if (!StartsFrame(rest)) continue;
    const std::optional<size_t> length = FrameLength(rest);
    if (!length) continue;
    if (rest.size() >= *length) {
      frame = ByteString(rest.substr(0, *length));
      buffer.erase(0, start + *length);
      return frame;
    }
    break;  // the rest of this frame has not arrived yet
  }
  buffer.erase(0, start);
  return frame;
}

size_t BytesToCompleteFrame(const ByteString& buffer) {
  size_t whole = kShortFrameSize;
  if (buffer.size() >= kShortFrameSize && StartsFrame(buffer)) {
    whole = FrameLength(buffer).value_or(kShortFrameSize);
  }
  return whole > buffer.size() ? whole - buffer.size() : 1;
}

uint32_t FrameField(const ByteString& frame) {
  uint32_t value = 0;
  for (size_t i = kFieldOffset; i < kFieldOffset + 4 && i < frame.size(); ++i) {
    value = (value << 8) | static_cast<uint8_t>(frame[i]);
  }
  return value;
}

}  // namespace vistrel
