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

// %ProgramData% (C:\ProgramData), where the installer puts the settings every user of the machine
// reads.
std::filesystem::path SystemConfigFolder() {
  const wchar_t* program_data = _wgetenv(L"ProgramData");
  if (program_data == nullptr || *program_data == L'\0') return std::filesystem::path();
  return std::filesystem::path(program_data) / L"Vistrel";
}

namespace {

// The volume and file index of what the name leads to (links and junctions followed); false when
// it cannot be opened. A folder opens too (backup semantics), and no access is asked for, so a
// file held open by another program is still told.
bool Identity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Windows compares file names ignoring case, by the ordinal upper-casing NTFS uses.
bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  const bool a_exists = Identity(a, first);
  const bool b_exists = Identity(b, second);
  if (a_exists || b_exists) return a_exists && b_exists && SameIdentity(first, second);
  if (!SameNameIgnoringCase(a.filename().native(), b.filename().native())) return false;
  const std::filesystem::path a_folder = a.parent_path().empty() ? L"." : a.parent_path();
  const std::filesystem::path b_folder = b.parent_path().empty() ? L"." : b.parent_path();
  if (Identity(a_folder, first) && Identity(b_folder, second)) return SameIdentity(first, second);
  std::error_code ec;
  return SameNameIgnoringCase(std::filesystem::absolute(a, ec).lexically_normal().native(),
                              std::filesystem::absolute(b, ec).lexically_normal().native());
}

}  // namespace vistrel
