#include "serial/PortDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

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
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    error = path + " is not a folder of this user";
    return false;
  }
  return true;
}

bool OwnedByUs(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

std::string AdvertisedPortsDir() { return RuntimeBase() + "/ports"; }

bool EnsureAdvertisedPortsDir(std::string& error) {
  return MakeOwnDir(RuntimeBase(), error) && MakeOwnDir(AdvertisedPortsDir(), error);
}

std::vector<std::string> AdvertisedPortNames() {
  std::vector<std::string> names;
  const std::string dir = AdvertisedPortsDir();
  if (!OwnedByUs(RuntimeBase()) || !OwnedByUs(dir)) return names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!AdvertisedPortPath(name).empty()) names.push_back(name);
  }
  return names;
}

std::string AdvertisedPortPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  const std::string dir = AdvertisedPortsDir();
  if (!OwnedByUs(RuntimeBase()) || !OwnedByUs(dir)) return {};
  const std::string link = dir + "/" + name;
  struct stat info {};
  if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return {};
  // A link whose display has gone (its pty no longer exists) is stale.
  if (stat(link.c_str(), &info) != 0) return {};
  return target.is_absolute() ? target.string() : (fs::path(dir) / target).string();
}

std::string SysfsRoot() { return EnvOr("VISTREL_SYSFS_ROOT", "/sys"); }

}  // namespace vistrel
