// The executable's version on Windows: the fixed record ("\") of the file's version resource.
// The programs carry one generated from the project version (version.rc.in).
#include "support/untUtils.h"

#include <windows.h>

#include <vector>

namespace vistrel {

bool ReadFileVersion(const std::string& path, FileVersionInfo& info) {
  info = FileVersionInfo{};
  const WideText wide_path = Utf8ToWide(path);
  const auto* file = reinterpret_cast<const wchar_t*>(wide_path.c_str());
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &unused);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(file, 0, size, block.data())) return false;
  void* root = nullptr;
  UINT root_size = 0;
  if (!VerQueryValueW(block.data(), L"\\", &root, &root_size) || root == nullptr ||
      root_size < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
  info.major = HIWORD(fixed->dwFileVersionMS);
  info.minor = LOWORD(fixed->dwFileVersionMS);
  info.release = HIWORD(fixed->dwFileVersionLS);
  info.build = LOWORD(fixed->dwFileVersionLS);
  return true;
}

}  // namespace vistrel
