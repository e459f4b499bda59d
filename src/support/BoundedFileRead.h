#pragma once
// Reading a file that has a limit: a download's file, which its row's space in the display's flash
// bounds. The file is read once and never past the limit, so a file of any size (or one that keeps
// growing while it is read) costs at most the limit and one byte of memory.

#include <cstdint>
#include <string>

#include "support/types.h"

namespace vistrel {

enum class BoundedRead {
  kRead,        // the whole file, at most `limit` bytes, is in `bytes`
  kTooLarge,    // the file holds more than `limit` bytes; `bytes` is empty
  kUnreadable,  // missing, not a regular file, or a read failed; `bytes` is empty
};

// Reads the regular file at the UTF-8 path. `size` gets the file's size as far as it was seen:
// the bytes read, or for kTooLarge the larger of the size the system gives and the bytes read.
BoundedRead ReadFileAtMost(const std::string& path, uint64_t limit, ByteString& bytes,
                           uint64_t& size);

}  // namespace vistrel
