#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/ReplaceFile.h"

namespace vistrel {

namespace {

constexpr int kMaxLinksFollowed = 40;  // the kernel's own limit for one path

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

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The step that failed, with its errno, and the text for the user.
bool Fail(std::string& reason, int error) {
  reason = std::strerror(error);
  return false;
}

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

bool ReadAll(int fd, ByteString& bytes) {
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from the path to the file they lead to, which need not exist yet (a
// link to a missing file makes that file). False with errno set for a link that cannot be read
// or a loop of links.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info {};
    // Anything but an existing link ends the walk; a missing folder is reported by the write.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) >= buffer.size()) {  // the link changed meanwhile
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string next(buffer.data(), static_cast<size_t>(length));
    target = next.starts_with('/') ? next : FolderOf(target) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// Removes the temporary files of saves that never finished (killed, power lost). Younger ones may
// belong to a save running now and stay. Failures are of no concern to this save.
void RemoveLeftovers(const std::string& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || now - info.st_mtime < kLeftoverAge.count()) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// An existing file may be written: the system lets this user open it for writing, and it is not
// marked read-only for everyone (root may open any file, so the permission bits decide for it).
bool CheckWritable(const std::string& target, const struct stat& info, std::string& reason) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(reason, EACCES);
  const UniqueFd probe(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!probe.valid()) return Fail(reason, errno);
  return true;
}

// A new file with the bytes, flushed to the disk; false with errno set and no file left.
// existing: the target's details, whose owner and permission bits the new file takes; nullptr
// for a target that does not exist yet (the mode then follows the umask, as any new file's).
bool WriteTemporary(const std::string& temporary, const ByteString& bytes,
                    const struct stat* existing) {
  // O_EXCL: never write through a file or link that appeared under the new name.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     existing != nullptr ? S_IRUSR | S_IWUSR : 0666));
  if (!fd.valid()) return false;
  bool ok = true;
  if (existing != nullptr) {
    // The owner where the user may (root; or the group, for a member of it), then the mode, which
    // a change of owner may have cut.
    if (::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
      [[maybe_unused]] const int ignored =
          ::fchown(fd.get(), static_cast<uid_t>(-1), existing->st_gid);
    }
    ok = ::fchmod(fd.get(), existing->st_mode & 07777) == 0;
  }
  // fsync before the rename, so after a crash the name holds the old bytes or all new ones.
  ok = ok && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int error = errno;
  if (!fd.Close() && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  ::unlink(temporary.c_str());  // a part may have been written
  errno = error;
  return false;
}

// The rename is on the disk once the folder is.
void SyncFolder(const std::string& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

bool ReplaceThroughTemporary(const std::string& target, const std::string& folder,
                             const ByteString& bytes, const struct stat* existing,
                             std::string& reason) {
  const std::string temporary = TemporaryNameIn(folder);
  if (!WriteTemporary(temporary, bytes, existing)) return Fail(reason, errno);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(reason, error);
  }
  SyncFolder(folder);
  return true;
}

// A file with other hard links keeps its identity: its old bytes go to a temporary file first,
// then the new bytes are written over it; when that fails, the old bytes are put back.
bool WriteInPlace(const std::string& target, const std::string& folder, const ByteString& bytes,
                  const struct stat& existing, std::string& reason) {
  UniqueFd fd(::open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ByteString old_bytes;
  if (!fd.valid() || !ReadAll(fd.get(), old_bytes)) return Fail(reason, errno);
  const std::string backup = TemporaryNameIn(folder);
  if (!WriteTemporary(backup, old_bytes, &existing)) return Fail(reason, errno);

  const auto write = [&fd](const ByteString& contents) {
    return ::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), contents) &&
           ::ftruncate(fd.get(), static_cast<off_t>(contents.size())) == 0 &&
           ::fsync(fd.get()) == 0;
  };
  if (write(bytes)) {
    ::unlink(backup.c_str());
    return true;
  }
  const int error = errno;
  if (write(old_bytes)) {
    ::unlink(backup.c_str());
    return Fail(reason, error);
  }
  // The old bytes could not be put back: they stay in the backup, which the message names.
  Fail(reason, error);
  reason += " (the earlier contents are kept in " + backup + ")";
  return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  std::string target;
  if (!FollowLinks(path, target)) return Fail(reason, errno);
  const std::string folder = FolderOf(target);
  RemoveLeftovers(folder);

  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(reason, errno);
    return ReplaceThroughTemporary(target, folder, bytes, nullptr, reason);
  }
  if (S_ISDIR(info.st_mode)) return Fail(reason, EISDIR);
  // A device or pipe cannot be replaced: it is written as it stands (O_NONBLOCK: a pipe nobody
  // reads fails at once instead of waiting).
  if (!S_ISREG(info.st_mode)) {
    UniqueFd fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !WriteAll(fd.get(), bytes)) return Fail(reason, errno);
    return true;
  }
  if (!CheckWritable(target, info, reason)) return false;
  if (info.st_nlink > 1) return WriteInPlace(target, folder, bytes, info, reason);
  return ReplaceThroughTemporary(target, folder, bytes, &info, reason);
}

}  // namespace vistrel
