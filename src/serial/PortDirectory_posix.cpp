#include "serial/PortDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/EscapedText.h"
#include "support/clock.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// A reader that finds a name's owner gone holds the owner lock for a moment while it removes the
// name; an advertiser that meets that lock tries again a few times before it calls the name
// taken.
constexpr int kClaimAttempts = 5;
constexpr int kClaimRetryMs = 20;
// Taking a lock on an owner file that a remover has just unlinked guards nothing: open it again.
constexpr int kLockAttempts = 3;

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// The folder above "ports": under XDG_RUNTIME_DIR it is private already; under /tmp it carries
// the user id and must be ours (another user could have made it first).
std::string RuntimeBase() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/vistrel";
  return "/tmp/vistrel-" + std::to_string(getuid());
}

bool MakeOwnDir(const std::string& path, std::string& error) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + EscapeControls(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    error = EscapeControls(path) + " is not a folder of this user";
    return false;
  }
  return true;
}

bool OwnedByUs(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string LinkOf(const std::string& name) { return AdvertisedPortsDir() + "/" + name; }
std::string OwnerFileOf(const std::string& name) { return AdvertisedOwnersDir() + "/" + name; }

// Opens the name's owner file (made when missing) and locks it without waiting: the descriptor
// that holds the lock, or -1 with errno (EWOULDBLOCK: a live process holds the name).
int LockOwnerFile(const std::string& name) {
  const std::string path = OwnerFileOf(name);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return fd;
    }
    close(fd);  // the file was removed or replaced while we waited for nothing: open it anew
  }
  errno = EAGAIN;
  return -1;
}

// Removes a name whose owner lock this process holds (link first, then the owner file, so a
// link never outlives its owner file), then lets the lock go.
void RemoveHeldName(const std::string& link, const std::string& owner_file, int lock_fd) {
  unlink(link.c_str());
  unlink(owner_file.c_str());
  close(lock_fd);
}

// True while a live process holds the name. A name nobody holds is removed.
bool OwnerAlive(const std::string& name) {
  std::string ignored;
  if (!MakeOwnDir(AdvertisedOwnersDir(), ignored)) return false;
  const int fd = LockOwnerFile(name);
  if (fd >= 0) {
    RemoveHeldName(LinkOf(name), OwnerFileOf(name), fd);
    return false;
  }
  return errno == EWOULDBLOCK;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string AdvertisedPortsDir() { return RuntimeBase() + "/ports"; }
std::string AdvertisedOwnersDir() { return RuntimeBase() + "/owners"; }

bool EnsureAdvertisedPortsDir(std::string& error) {
  return MakeOwnDir(RuntimeBase(), error) && MakeOwnDir(AdvertisedPortsDir(), error) &&
         MakeOwnDir(AdvertisedOwnersDir(), error);
}

std::vector<std::string> AdvertisedPortNames() {
  const std::string dir = AdvertisedPortsDir();
  if (!OwnedByUs(RuntimeBase()) || !OwnedByUs(dir)) return {};
  // Read the folder first: looking a name up may remove it.
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    found.push_back(entry.path().filename().string());
  }
  std::vector<std::string> names;
  for (const auto& name : found) {
    if (!AdvertisedPortPath(name).empty()) names.push_back(name);
  }
  return names;
}

std::string AdvertisedPortPath(const std::string& name) {
  if (!IsPlainName(name)) return {};
  const std::string dir = AdvertisedPortsDir();
  if (!OwnedByUs(RuntimeBase()) || !OwnedByUs(dir)) return {};
  const std::string link = LinkOf(name);
  struct stat info {};
  if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
  if (!OwnerAlive(name)) return {};
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return {};
  // A target that does not exist (the display's pty went before the display) is no port.
  if (stat(link.c_str(), &info) != 0) return {};
  return target.is_absolute() ? target.string() : (fs::path(dir) / target).string();
}

ResolvedPort ResolvePortPath(const std::string& utf8_name) {
  const std::string& name = utf8_name;
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  if (name.find('/') != std::string::npos) return {name, ""};
  const std::string advertised = AdvertisedPortPath(name);
  if (advertised.empty()) return {"/dev/" + name, ""};
  return {advertised, name};
}

bool AdvertisedPort::Advertise(const std::string& name, const std::string& target,
                               std::string& error) {
  Withdraw();
  if (!IsPlainName(name)) {
    error = "a display name must not be empty, \".\" or \"..\", or contain '/'";
    return false;
  }
  if (!EnsureAdvertisedPortsDir(error)) return false;
  int fd = -1;
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    fd = LockOwnerFile(name);
    if (fd >= 0 || errno != EWOULDBLOCK) break;
    if (attempt + 1 < kClaimAttempts) CurrentClock().SleepMs(kClaimRetryMs);
  }
  if (fd < 0) {
    error = errno == EWOULDBLOCK ? "a display named " + EscapeControls(name) + " is running already"
                                 : SystemError("cannot lock " + EscapeControls(OwnerFileOf(name)));
    return false;
  }
  // The name is ours now: a link still there is a dead display's.
  const std::string link = LinkOf(name);
  unlink(link.c_str());
  if (symlink(target.c_str(), link.c_str()) != 0) {
    error = SystemError("cannot advertise " + link);
    unlink(OwnerFileOf(name).c_str());
    close(fd);
    return false;
  }
  link_path_ = link;
  owner_path_ = OwnerFileOf(name);
  lock_fd_ = fd;
  return true;
}

void AdvertisedPort::Withdraw() {
  if (lock_fd_ < 0) return;
  RemoveHeldName(link_path_, owner_path_, lock_fd_);
  lock_fd_ = -1;
  link_path_.clear();
  owner_path_.clear();
}

std::string SysfsRoot() { return EnvOr("VISTREL_SYSFS_ROOT", "/sys"); }

}  // namespace vistrel
