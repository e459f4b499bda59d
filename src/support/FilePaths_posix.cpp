/*
 * Finds the program's file through /proc and its settings folders from the environment or a fixed
 * path; file names pass through byte for byte.
 */
#include "support/FilePaths.h"

#include <cstdlib>

namespace vistrel {

// A Linux file name is a byte string; UTF-8 is taken as it stands.
std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link sets ec instead of throwing.
  return ec ? std::filesystem::path() : path;
}

std::filesystem::path UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An empty variable counts as unset: with XDG_CONFIG_HOME="" and HOME=/home/u the folder is
  // /home/u/.config/vistrel.
  if (xdg != nullptr && *xdg != '\0') return std::filesystem::path(xdg) / "vistrel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "vistrel";
  return std::filesystem::path();
}

std::filesystem::path SystemConfigFolder() { return std::filesystem::path("/etc/vistrel"); }

}  // namespace vistrel
