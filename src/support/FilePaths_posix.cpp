/*
 * Finds the program's file and settings folders on Linux and tells whether two paths mean one
 * file. Nothing is cached: the environment and the file system are asked on each call.
 * NamesSameFile tries device and inode first, then name and parent folder, and compares
 * spelled-out paths last.
 */
#include "support/FilePaths.h"

#include <sys/stat.h>

#include <cstdlib>

namespace vistrel {

// A Linux file name is a byte string; UTF-8 is taken as it stands.
std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

std::filesystem::path UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An empty variable counts as unset; joining it would give the relative path "vistrel".
  if (xdg != nullptr && *xdg != '\0') return std::filesystem::path(xdg) / "vistrel";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "vistrel";
  return std::filesystem::path();
}

std::filesystem::path SystemConfigFolder() { return std::filesystem::path("/etc/vistrel"); }

namespace {

// The device and inode of what the name leads to (links followed); false when it does not exist.
bool Identity(const std::filesystem::path& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0;
}

// Inode numbers repeat across devices, so both fields must match.
bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  const bool a_exists = Identity(a, first);
  const bool b_exists = Identity(b, second);
  // If just one exists they cannot be one file; two hard links to the same inode count as one.
  if (a_exists || b_exists) return a_exists && b_exists && SameIdentity(first, second);
  if (a.filename() != b.filename()) return false;
  // A bare name has an empty parent, which stat cannot find; "." lets "a.txt" match "./a.txt".
  const std::filesystem::path a_folder = a.parent_path().empty() ? "." : a.parent_path();
  const std::filesystem::path b_folder = b.parent_path().empty() ? "." : b.parent_path();
  if (Identity(a_folder, first) && Identity(b_folder, second)) return SameIdentity(first, second);
  std::error_code ec;
  // Reached when a folder cannot be looked up. This compares text alone, so ".." is removed
  // without following links.
  return std::filesystem::absolute(a, ec).lexically_normal() ==
         std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace vistrel
