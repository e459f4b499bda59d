#include <windows.h>

#include <cstdlib>
#include <vector>

#include "support/FilePaths.h"
#include "support/types.h"

namespace vistrel {

// A Windows file name is wide text. Our own conversions replace what cannot be converted (a broken
// UTF-8 sequence, a lone surrogate) with U+FFFD instead of throwing, as the library's would.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
  const WideText wide = Utf8ToWide(utf8);
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return WideToUtf8(WideText(wide.begin(), wide.end()));
}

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

// The Windows tool reads the file beside it and the per-user file only.
std::filesystem::path SystemConfigFolder() { return std::filesystem::path(); }

}  // namespace vistrel
