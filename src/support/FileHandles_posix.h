#pragma once
// What the Linux halves of the file seams (ReplaceFile_posix.cpp, SecretFile_posix.cpp) share: a
// descriptor closed with its owner, and the whole contents read through one.

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/types.h"

namespace vistrel {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false with errno set when the close reports an error (a late write failure).
  // Don't retry close on EINTR: the descriptor is gone either way.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Reads from where the descriptor stands to the end; false with errno set on a failed read.
inline bool ReadToEnd(int fd, ByteString& bytes) {
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;  // a signal before anything was read: read again
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace vistrel
