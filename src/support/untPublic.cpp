#include "support/untPublic.h"

#include <algorithm>

namespace vistrel {

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value of one hexadecimal digit of either case, or -1.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hexadecimal digits of value, upper-case, at least one digit, no padding.
ByteString PlainHexDigits(uint32_t value) {
  ByteString digits;
  do {
    digits.push_back(kUpperHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

ByteString PadLeftWithZeros(ByteString digits, size_t width) {
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

int32_t HexToInt(const ByteString& hex) {
  uint32_t value = 0;  // unsigned, so that a long text wraps instead of overflowing
  for (char c : hex) {
    int digit = HexDigitValue(c);
    if (digit < 0) throw HexError();
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

ByteString HexToBytes(const ByteString& hex) {
  ByteString bytes;
  bytes.reserve((hex.size() + 1) / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    // substr stops at the end, so an odd last digit stands alone.
    bytes.push_back(static_cast<char>(HexToInt(hex.substr(i, 2)) & 0xFF));
  }
  return bytes;
}

ByteString BytesToHex(const ByteString& bytes) {
  ByteString hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(kUpperHexDigits[b >> 4]);
    hex.push_back(kUpperHexDigits[b & 0xF]);
  }
  return hex;
}

// Behaves as the decimal-or-hexadecimal integer parser given "$" followed by the text: one or
// more hex digits, nothing else (no sign, no blank), value within 32 bits.
int32_t HexTextToInt(const ByteString& hex) {
  const ByteString parsed = "$" + hex;
  const auto fail = [&parsed]() {
    return ConvertError("'" + parsed + "' is not a valid integer value");
  };
  if (hex.empty()) throw fail();
  uint64_t value = 0;
  for (char c : hex) {
    int digit = HexDigitValue(c);
    if (digit < 0) throw fail();
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFu) throw fail();
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

ByteString IntToHexText(uint32_t value, uint8_t min_digits) {
  return PadLeftWithZeros(PlainHexDigits(value), std::min<size_t>(min_digits, 8));
}

ByteString IntToHexPadded(int32_t value, int byte_count) {
  // A negative value is formatted as its two's complement, eight digits.
  ByteString digits = PlainHexDigits(static_cast<uint32_t>(value));
  if (byte_count <= 0) return digits;
  return PadLeftWithZeros(std::move(digits), static_cast<size_t>(byte_count) * 2);
}

int IndexOfText(const std::vector<ByteString>& items, int last_index, const ByteString& text) {
  // The search never runs past the array, whatever last index the caller passes.
  const int last = std::min(last_index, static_cast<int>(items.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    if (items[static_cast<size_t>(i)] == text) return i;
  }
  return -1;
}

bool IntToBool(int value) { return value != 0; }

bool GetBit(uint8_t value, int bit_number) {
  if (bit_number < 1 || bit_number > 8) return false;
  return (value >> (bit_number - 1)) & 1;
}

void SetBit(uint8_t& value, int bit_number, bool on) {
  if (bit_number < 1 || bit_number > 8) return;
  const uint8_t mask = static_cast<uint8_t>(1u << (bit_number - 1));
  value = on ? static_cast<uint8_t>(value | mask) : static_cast<uint8_t>(value & ~mask);
}

ByteString Pkcs7Pad(const ByteString& data) {
  const size_t n = 16 - data.size() % 16;
  return data + ByteString(n, static_cast<char>(n));
}

ByteString Pkcs7Unpad(const ByteString& data) {
  if (data.empty()) return data;
  const size_t n = static_cast<unsigned char>(data.back());
  if (n > data.size()) return ByteString();
  return data.substr(0, data.size() - n);
}

}  // namespace vistrel
