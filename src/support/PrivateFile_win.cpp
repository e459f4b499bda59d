#include <windows.h>
// After windows.h:
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "support/FileHandles_win.h"
#include "support/FilePaths.h"
#include "support/PrivateFile.h"

namespace vistrel {

namespace {

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

PrivateFile::~PrivateFile() {
  if (is_open()) CloseHandle(Native(handle_));
}

bool PrivateFile::Create(const std::string& utf8_path, std::string& reason) {
  const std::filesystem::path path = PathFromUtf8(utf8_path);
  // A link (a reparse point) at the name is refused, not written through.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    reason = WindowsErrorText(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  // A new file's access list grants the user alone (protected: nothing inherited).
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  const ProcessIdentity self;
  wchar_t* user = nullptr;
  if (self.user() != nullptr && ConvertSidToStringSidW(self.user(), &user)) {
    // SDDL: D:P is a protected access list, and its single entry allows (A) full file access (FA)
    // to the user's SID.
    const std::wstring rights = L"D:P(A;;FA;;;" + std::wstring(user) + L")";
    LocalFree(user);
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(rights.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
      security.lpSecurityDescriptor = descriptor;
    }
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Taken before LocalFree, which could overwrite the thread's last error.
  const DWORD error = GetLastError();
  if (descriptor != nullptr) LocalFree(descriptor);
  if (file == INVALID_HANDLE_VALUE) {
    reason = WindowsErrorText(error);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  failure_.clear();
  return true;
}

bool PrivateFile::Write(std::string_view bytes, std::string& reason) {
  if (!failure_.empty() || !is_open()) {
    reason = failure_.empty() ? WindowsErrorText(ERROR_INVALID_HANDLE) : failure_;
    return false;
  }
  while (!bytes.empty()) {
    // WriteFile counts in a DWORD, so a longer view goes out in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three passes.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(Native(handle_), bytes.data(), chunk, &written, nullptr)) {
      failure_ = reason = WindowsErrorText(GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// A file on Windows is a regular file (no FIFO is made at a path): it takes every byte.
bool PrivateFile::WriteSome(std::string_view bytes, size_t& written, std::string& reason) {
  written = 0;
  if (!Write(bytes, reason)) return false;
  written = bytes.size();
  return true;
}

bool PrivateFile::WaitWritable(int /*timeout_ms*/) { return is_open(); }

bool PrivateFile::Close(std::string& reason) {
  if (!is_open()) {
    reason = failure_.empty() ? WindowsErrorText(ERROR_INVALID_HANDLE) : failure_;
    return false;
  }
  // Clearing handle_ first keeps the destructor from closing the same handle again; a second Close
  // finds no open file and returns false.
  const HANDLE file = Native(std::exchange(handle_, kNone));
  bool ok = failure_.empty();
  if (!ok) reason = failure_;
  // Skipped after a failed write, so the earlier reason stands; pipes and consoles are not
  // flushed.
  if (ok && GetFileType(file) == FILE_TYPE_DISK && !FlushFileBuffers(file)) {
    reason = WindowsErrorText(GetLastError());
    ok = false;
  }
  if (!CloseHandle(file) && ok) {
    reason = WindowsErrorText(GetLastError());
    ok = false;
  }
  return ok;
}

}  // namespace vistrel
