#include "support/BoundedFileRead.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/FilePaths.h"

namespace vistrel {

namespace {

constexpr uint64_t kChunk = 1 << 16;

}  // namespace

BoundedRead ReadFileAtMost(const std::string& path, uint64_t limit, ByteString& bytes,
                           uint64_t& size) {
  bytes.clear();
  size = 0;
  namespace fs = std::filesystem;
  const fs::path file_path = PathFromUtf8(path);
  std::error_code ec;
  // Only a regular file is read: a FIFO or a device could block or never end.
  if (!fs::is_regular_file(file_path, ec)) return BoundedRead::kUnreadable;
  std::ifstream file(file_path, std::ios::binary);
  if (!file) return BoundedRead::kUnreadable;
  const uint64_t reported = fs::file_size(file_path, ec);
  const uint64_t known = ec ? 0 : reported;
  if (known > limit) {
    size = known;
    return BoundedRead::kTooLarge;
  }
  try {
    // The size the system gave may be out of date by the time the bytes are read (a file still
    // being copied): the read goes on to the end, but never past the limit's next byte.
    ByteString read;
    read.reserve(static_cast<size_t>(known));
    while (read.size() <= limit) {
      const size_t at = read.size();
      read.resize(at + static_cast<size_t>(std::min<uint64_t>(kChunk, limit + 1 - at)));
      file.read(read.data() + at, static_cast<std::streamsize>(read.size() - at));
      read.resize(at + static_cast<size_t>(file.gcount()));
      if (file.bad()) return BoundedRead::kUnreadable;
      if (file.eof()) break;
    }
    if (read.size() > limit) {
      size = std::max<uint64_t>(read.size(), known);
      return BoundedRead::kTooLarge;
    }
    size = read.size();
    bytes = std::move(read);
    return BoundedRead::kRead;
  } catch (const std::exception&) {
    return BoundedRead::kUnreadable;  // no memory for the limit
  }
}

}  // namespace vistrel
