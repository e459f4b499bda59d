// The executable's version on Linux. Windows keeps a version resource in the file; here the
// version is the build's own (the project version CMake hands to the core library), and only this
// program's executable carries it: any other path reads as a file without version information.
#include <filesystem>

#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel {

bool ReadFileVersion(const std::string& path, FileVersionInfo& info) {
  info = FileVersionInfo{};
  std::error_code ec;
  const std::filesystem::path self = ExecutablePath();
  if (path.empty() || self.empty() || !std::filesystem::equivalent(path, self, ec) || ec) {
    return false;
  }
  info.major = VISTREL_VERSION_MAJOR;
  info.minor = VISTREL_VERSION_MINOR;
  info.release = VISTREL_VERSION_PATCH;
  info.build = 0;
  return true;
}

}  // namespace vistrel
