#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalogue/ReplaceFile.h"

namespace vistrel {

namespace {

bool WriteAll(int fd, const ByteString& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;  // a signal before anything was written: try again
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes a file that must not exist yet; false with errno set, and no file left behind.
bool WriteNewFile(const std::string& path, const ByteString& bytes) {
  // O_EXCL: never write through a file or link that appeared under the new name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // fsync before the rename, so after a crash the name holds the old bytes or all new ones.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  // Don't retry close on EINTR: the descriptor is gone either way.
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  if (written) error = errno;
  ::unlink(path.c_str());  // a part may have been written
  errno = error;
  return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  const std::string temporary = TemporaryNameBeside(path);
  if (!WriteNewFile(temporary, bytes)) {
    reason = std::strerror(errno);
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace vistrel
