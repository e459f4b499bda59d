#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "support/FileHandles_posix.h"
#include "support/SecretFile.h"

namespace vistrel {

namespace {

// The file's bytes into secret memory, read there directly (no buffer of the program's own holds
// them on the way).
bool ReadSecretToEnd(int fd, SecretBytes& bytes) {
  constexpr size_t kChunk = 4096;
  for (;;) {
    const ssize_t n = ::read(fd, bytes.Room(kChunk), kChunk);
    if (n < 0 && errno == EINTR) continue;  // a signal before anything was read: read again
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.Extend(static_cast<size_t>(n));
  }
}

namespace fs = std::filesystem;

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::optional<gid_t> GroupId(const char* name) {
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return found->gr_gid;
}

std::string GroupName(gid_t gid) {
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return "gid " + std::to_string(gid);
  }
  return found->gr_name;
}

// A folder any user may change: others may write to it, and no sticky bit keeps them from
// renaming or removing what they do not own (so they could put a file of their own in place).
bool OpenToEveryone(const struct stat& folder) {
  return (folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0;
}

// The first folder above the file, nearest first, that any user may change: along the name as
// given and along the folders it leads to once links are followed. Empty when there is none.
std::string FolderOpenToEveryone(const fs::path& path) {
  std::error_code ec;
  std::vector<fs::path> chains;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  if (!ec) chains.push_back(absolute.parent_path());
  const fs::path canonical = fs::weakly_canonical(absolute.parent_path(), ec);
  if (!ec) chains.push_back(canonical);
  for (fs::path folder : chains) {
    for (;;) {
      struct stat info {};
      if (::stat(folder.c_str(), &info) == 0 && OpenToEveryone(info)) {
        return "in " + folder.string() + ", a folder any user may change (mode " +
               ModeText(info.st_mode) + ")";
      }
      const fs::path up = folder.parent_path();
      if (up == folder || up.empty()) break;
      folder = up;
    }
  }
  return std::string();
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size(); ++i) {
    if (i > 0) text += i + 1 == problems.size() ? " and " : ", ";
    text += problems[i];
  }
  return text;
}

std::string Exposure(const struct stat& info, const fs::path& path) {
  std::vector<std::string> problems;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problems.push_back("writable by users other than its owner");
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    problems.push_back("owned by a user other than root or you");
  }
  if ((info.st_mode & S_IRGRP) != 0 && GroupId(kSettingsFileGroup) != info.st_gid) {
    problems.push_back("readable by the users of its group " + GroupName(info.st_gid) + " (not " +
                       kSettingsFileGroup + ")");
  }
  if ((info.st_mode & S_IROTH) != 0) problems.push_back("readable by users outside its group");
  std::string text;
  if (!problems.empty()) {
    text = JoinProblems(problems) + " (mode " + ModeText(info.st_mode) + ", owner uid " +
           std::to_string(info.st_uid) + ")";
  }
  if (const std::string folder = FolderOpenToEveryone(path); !folder.empty()) {
    text += (text.empty() ? "" : ", and ") + folder;
  }
  return text;
}

}  // namespace

SecretFileRead ReadSecretFile(const fs::path& path) {
  SecretFileRead result;
  // What the name is, before anything is opened: opening a FIFO for reading waits for a writer,
  // and opening a device can do something of its own.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    result.outcome = errno == ENOENT || errno == ENOTDIR ? SecretFileRead::Outcome::kMissing
                                                         : SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  if (!S_ISREG(named.st_mode)) {
    result.outcome = SecretFileRead::Outcome::kNotRegular;
    result.kind = KindOf(named.st_mode);
    return result;
  }
  // O_NONBLOCK: should the name have become a FIFO since, the open does not wait for a writer.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    result.outcome =
        errno == ENOENT ? SecretFileRead::Outcome::kMissing : SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) {
    result.outcome = SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  if (!S_ISREG(opened.st_mode)) {
    result.outcome = SecretFileRead::Outcome::kNotRegular;
    result.kind = KindOf(opened.st_mode);
    return result;
  }
  if (!ReadSecretToEnd(fd.get(), result.bytes)) {
    result.bytes = SecretBytes();
    result.outcome = SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  result.outcome = SecretFileRead::Outcome::kRead;
  result.exposure = Exposure(opened, path);
  return result;
}

}  // namespace vistrel
