#include "protocol/CRC16.h"

#include <array>
#include <cstddef>

namespace vistrel {

namespace {

constexpr uint16_t kPolynomial = 0x1021;
constexpr uint16_t kInitial = 0xFFFF;
constexpr int kSlices = 8;

using Table = std::array<std::array<uint16_t, 256>, kSlices>;

// Slicing-by-8: table[0][b] is the CRC step for the byte b in the high position; table[k][b] is
// the same byte followed by k zero bytes, so eight input bytes fold in with eight lookups.
constexpr Table BuildTable() {
  Table table{};
  for (int b = 0; b < 256; ++b) {
    uint16_t crc = static_cast<uint16_t>(b << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ kPolynomial)
                           : static_cast<uint16_t>(crc << 1);
    }
    table[0][b] = crc;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (int b = 0; b < 256; ++b) {
      const uint16_t prev = table[k - 1][b];
      table[k][b] = static_cast<uint16_t>((prev << 8) ^ table[0][prev >> 8]);
    }
  }
  return table;
}

// Built at compile time, so a CRC computed before Crc16Init is already right.
constexpr Table kTable = BuildTable();

}  // namespace

void Crc16Init() {
  // Nothing left to prepare: the polynomial is fixed and the table is a compile-time constant.
  // Kept because the window calls it at start-up before any CRC is computed.
}

uint16_t Crc16Of(const ByteString& data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size();
  uint16_t crc = kInitial;
  while (n >= kSlices) {
    crc = static_cast<uint16_t>(kTable[7][p[0] ^ (crc >> 8)] ^ kTable[6][p[1] ^ (crc & 0xFF)] ^
                                kTable[5][p[2]] ^ kTable[4][p[3]] ^ kTable[3][p[4]] ^
                                kTable[2][p[5]] ^ kTable[1][p[6]] ^ kTable[0][p[7]]);
    p += kSlices;
    n -= kSlices;
  }
  for (; n > 0; --n, ++p) {
    crc = static_cast<uint16_t>((crc << 8) ^ kTable[0][(crc >> 8) ^ *p]);
  }
  return crc;
}

ByteString Crc16Bytes(uint16_t crc) {
  return ByteString{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

}  // namespace vistrel
