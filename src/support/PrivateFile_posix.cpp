#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "support/PrivateFile.h"

namespace vistrel {

namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Whether the file the descriptor holds may take a trace; empty when it may. Anyone may put a
// file or a FIFO under a name in a shared folder (/tmp) before the trace is asked for, so those
// must be the running user's own; a device (a terminal, /dev/null) only root can make.
std::string RefusalOf(const struct stat& info) {
  if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) {
    if (info.st_uid == ::geteuid()) return {};
    return std::string(std::strerror(EACCES)) + " (the file belongs to another user, uid " +
           std::to_string(info.st_uid) + ")";
  }
  if (S_ISCHR(info.st_mode)) return {};
  return "not a regular file";
}

}  // namespace

PrivateFile::~PrivateFile() {
  if (is_open()) ::close(Fd(handle_));
}

bool PrivateFile::Create(const std::string& utf8_path, std::string& reason) {
  // O_NOFOLLOW: a link at the name (another user's, in /tmp) is refused, not written through.
  // O_NONBLOCK: a FIFO nobody reads fails at once (ENXIO) instead of waiting for a reader.
  // No O_TRUNC: an existing file is emptied only once it is known to be the user's own.
  const int fd =
      ::open(utf8_path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
             S_IRUSR | S_IWUSR);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (std::string refusal = RefusalOf(info); !refusal.empty()) {
    reason = std::move(refusal);
    ::close(fd);
    return false;
  }
  // A file of the user's own that others may read or write is for its owner alone from now on.
  if (S_ISREG(info.st_mode)) {
    if (((info.st_mode & 07777) & ~static_cast<mode_t>(S_IRUSR | S_IWUSR)) != 0 &&
        ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (::ftruncate(fd, 0) != 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a reader's pace from now on
  handle_ = fd;
  failure_.clear();
  return true;
}

bool PrivateFile::Write(std::string_view bytes, std::string& reason) {
  if (!failure_.empty() || !is_open()) {
    reason = failure_.empty() ? std::strerror(EBADF) : failure_;
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(Fd(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure_ = reason = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PrivateFile::WriteSome(std::string_view bytes, size_t& written, std::string& reason) {
  written = 0;
  if (!failure_.empty() || !is_open()) {
    reason = failure_.empty() ? std::strerror(EBADF) : failure_;
    return false;
  }
  // A trace must never hold up the program: a reader that stops takes nothing, and the bytes wait
  // with the caller (a regular file takes everything, as before).
  if (!nonblocking_) {
    ::fcntl(Fd(handle_), F_SETFL, ::fcntl(Fd(handle_), F_GETFL) | O_NONBLOCK);
    nonblocking_ = true;
  }
  ssize_t n;
  do {
    n = ::write(Fd(handle_), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n < 0) {
    failure_ = reason = std::strerror(errno);
    return false;
  }
  written = static_cast<size_t>(n);
  return true;
}

bool PrivateFile::WaitWritable(int timeout_ms) {
  if (!is_open()) return false;
  pollfd entry{Fd(handle_), POLLOUT, 0};
  return ::poll(&entry, 1, timeout_ms) > 0 && (entry.revents & POLLOUT) != 0;
}

bool PrivateFile::Close(std::string& reason) {
  if (!is_open()) {
    reason = failure_.empty() ? std::strerror(EBADF) : failure_;
    return false;
  }
  const int fd = Fd(handle_);
  handle_ = kNone;
  bool ok = failure_.empty();
  if (!ok) reason = failure_;
  // A file's bytes reach the disk here (a full disk or a quota may say so only now); a FIFO or a
  // terminal has nothing to flush.
  struct stat info {};
  if (ok && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  // Don't retry close on EINTR: the descriptor is gone either way.
  if (::close(fd) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace vistrel
