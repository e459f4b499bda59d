#include <windows.h>

#include <cstdlib>
#include <vector>

#include "support/FilePaths.h"

namespace vistrel {

std::filesystem::path ExecutablePath() {
  // GetModuleFileNameW cuts a name that does not fit; grow the buffer until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  while (buffer.size() <= 32768) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::filesystem::path();
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path();
}

std::filesystem::path UserConfigFolder() {
  const wchar_t* app_data = _wgetenv(L"APPDATA");
  if (app_data == nullptr || *app_data == L'\0') return std::filesystem::path();
  return std::filesystem::path(app_data) / L"Vistrel";
}

}  // namespace vistrel
