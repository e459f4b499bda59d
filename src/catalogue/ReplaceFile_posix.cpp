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
#include "catalogue/ReplaceFileWriteSeam_posix.h"
#include "support/EscapedText.h"
#include "support/FileHandles_posix.h"

namespace vistrel {

namespace {

constexpr int kMaxLinksFollowed = 40;  // the kernel's own limit for one path

constexpr char kForeignLink[] = "the link is owned by another user in a shared folder";
constexpr char kNotRegularFile[] = "Not a regular file (a device or FIFO is not a settings file)";

FileWriteFunction write_function = nullptr;  // tests put a failing write here

ssize_t WriteSystem(int fd, const void* data, size_t size) {
  return write_function != nullptr ? write_function(fd, data, size) : ::write(fd, data, size);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The step that failed, with its errno, and the text for the user.
bool Fail(std::string& reason, int error) {
  reason = std::strerror(error);
  return false;
}

bool FailWith(std::string& reason, const char* text) {
  reason = text;
  return false;
}

bool WriteAll(int fd, const ByteString& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = WriteSystem(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;  // a signal before anything was written: try again
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's protected_symlinks rule, applied whatever the system's setting: in a folder every
// user may write to and that has the sticky bit (/tmp), a link is followed only when it belongs to
// the user saving or to the folder's owner. Another user's link there could lead the save to any
// file the saving user may write (root's: any file at all).
bool MayFollow(const std::string& link, const struct stat& link_info) {
  if (link_info.st_uid == ::geteuid()) return true;
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == folder.st_uid;
}

// Follows symbolic links from the path to the file they lead to, which need not exist yet (a
// link to a missing file makes that file). False with the reason for a link that cannot be read,
// a loop of links, or a link that may not be followed.
bool FollowLinks(const std::string& path, std::string& target, std::string& reason) {
  target = path;
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info {};
    // Anything but an existing link ends the walk; a missing folder is reported by the write.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (!MayFollow(target, info)) {
      Fail(reason, EACCES);
      reason += std::string(" (") + kForeignLink + ")";
      return false;
    }
    std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (length < 0) return Fail(reason, errno);
    if (static_cast<size_t>(length) >= buffer.size()) {  // the link changed meanwhile
      return Fail(reason, ENAMETOOLONG);
    }
    const std::string next(buffer.data(), static_cast<size_t>(length));
    target = next.starts_with('/') ? next : FolderOf(target) + "/" + next;
  }
  return Fail(reason, ELOOP);
}

// Removes the temporary files of saves of this user that never finished (killed, power lost).
// Younger ones may belong to a save running now and stay; so do another user's, in a shared
// folder, and anything but a regular file. Failures are of no concern to this save.
void RemoveLeftovers(const std::string& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (now - info.st_mtime < kLeftoverAge.count()) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// An existing file may be written: the system lets this user open it for writing, and it is not
// marked read-only for everyone (root may open any file, so the permission bits decide for it).
// O_NOFOLLOW: the name was resolved already, so a link found here was put there since.
bool CheckWritable(const std::string& target, const struct stat& info, std::string& reason) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(reason, EACCES);
  const UniqueFd probe(
      ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!probe.valid()) return Fail(reason, errno);
  struct stat opened {};
  if (::fstat(probe.get(), &opened) != 0) return Fail(reason, errno);
  if (!S_ISREG(opened.st_mode)) return FailWith(reason, kNotRegularFile);
  return true;
}

// No new file can be made in a folder this user may not write to (or not make files in).
bool NoNewFileAllowed(int error) { return error == EACCES || error == EPERM; }

// A new file with the bytes, flushed to the disk; false with errno set and no file left.
// existing: the target's details, whose owner and permission bits the new file takes; nullptr
// for a target that does not exist yet (the mode then follows the umask, as any new file's).
// refused (when given): set when the folder allows no new file at all.
bool WriteTemporary(const std::string& temporary, const ByteString& bytes,
                    const struct stat* existing, bool* refused = nullptr) {
  // O_EXCL: never write through a file or link that appeared under the new name.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     existing != nullptr ? S_IRUSR | S_IWUSR : 0666));
  if (refused != nullptr) *refused = !fd.valid() && NoNewFileAllowed(errno);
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

// refused: set when the folder allows no new file, so no temporary file could be made at all.
bool ReplaceThroughTemporary(const std::string& target, const std::string& folder,
                             const ByteString& bytes, const struct stat* existing,
                             std::string& reason, bool& refused) {
  const std::string temporary = TemporaryNameIn(folder);
  if (!WriteTemporary(temporary, bytes, existing, &refused)) return Fail(reason, errno);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(reason, error);
  }
  SyncFolder(folder);
  return true;
}

// Writes the file where it is, which keeps its identity (a file with other hard links; a file in a
// folder where no new file can be made). Its old bytes are kept first: in memory, and in a copy
// beside it where a new file can be made, under a name the clean-up of leftovers never takes.
// When the new bytes cannot be written the old ones are written back; when even that fails, the
// reason names the copy, or says that there is none.
bool WriteInPlace(const std::string& target, const ByteString& bytes, const struct stat& existing,
                  std::string& reason) {
  UniqueFd fd(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return Fail(reason, errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return Fail(reason, errno);
  if (!S_ISREG(opened.st_mode)) return FailWith(reason, kNotRegularFile);
  ByteString old_bytes;
  if (!ReadToEnd(fd.get(), old_bytes)) return Fail(reason, errno);
  std::string copy = KeptCopyNameFor(target);
  if (bool refused = false; !WriteTemporary(copy, old_bytes, &existing, &refused)) {
    if (!refused) return Fail(reason, errno);
    copy.clear();  // the copy in memory is all there is
  }
  const auto remove_copy = [&copy] {
    if (!copy.empty()) ::unlink(copy.c_str());
  };

  const auto write = [&fd](const ByteString& contents) {
    return ::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), contents) &&
           ::ftruncate(fd.get(), static_cast<off_t>(contents.size())) == 0 &&
           ::fsync(fd.get()) == 0;
  };
  if (write(bytes)) {
    remove_copy();
    return true;
  }
  const int error = errno;
  if (write(old_bytes)) {
    remove_copy();
    return Fail(reason, error);
  }
  Fail(reason, error);
  reason += copy.empty() ? " (the earlier contents could not be written back either)"
                         : " (the earlier contents are kept in " + EscapeControls(copy) + ")";
  return false;
}

}  // namespace

void SetReplaceFileWriteForTesting(FileWriteFunction function) { write_function = function; }

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  std::string target;
  if (!FollowLinks(path, target, reason)) return false;
  const std::string folder = FolderOf(target);
  RemoveLeftovers(folder);

  struct stat info {};
  bool refused = false;
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(reason, errno);
    return ReplaceThroughTemporary(target, folder, bytes, nullptr, reason, refused);
  }
  if (S_ISDIR(info.st_mode)) return Fail(reason, EISDIR);
  if (S_ISLNK(info.st_mode)) return Fail(reason, ELOOP);  // a link put there since the walk
  // A device or FIFO is not a settings file: it is not opened at all (opening some devices does
  // something of its own, and a FIFO without a reader would keep the save waiting).
  if (!S_ISREG(info.st_mode)) return FailWith(reason, kNotRegularFile);
  if (!CheckWritable(target, info, reason)) return false;
  if (info.st_nlink > 1) return WriteInPlace(target, bytes, info, reason);
  if (ReplaceThroughTemporary(target, folder, bytes, &info, reason, refused)) return true;
  // A file this user may write in a folder where no new file can be made: written where it is.
  return refused && WriteInPlace(target, bytes, info, reason);
}

}  // namespace vistrel
