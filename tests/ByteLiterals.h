#pragma once
// Byte strings written as lists of byte values in tests: Bytes({0x02, 0x1D, 0xAA, 0x55}).

#include <initializer_list>

#include "support/types.h"

namespace vistrel {

inline ByteString Bytes(std::initializer_list<int> values) {
  ByteString bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

}  // namespace vistrel
