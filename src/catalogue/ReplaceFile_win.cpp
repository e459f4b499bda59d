#include <windows.h>

#include <algorithm>
#include <string>

#include "catalogue/ReplaceFile.h"

namespace vistrel {

namespace {

std::wstring WidePath(const std::string& utf8) {
  const WideText wide = Utf8ToWide(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  WideText text(buffer, buffer + length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  return WideToUtf8(text) + " (" + std::to_string(error) + ")";
}

// Writes a file that must not exist yet; false with the error code, and no file left behind.
bool WriteNewFile(const std::wstring& path, const ByteString& bytes, DWORD& error) {
  // CREATE_NEW: never write through a file that appeared under the new name.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(file) != 0;
  if (!ok) error = GetLastError();
  CloseHandle(file);
  if (!ok) DeleteFileW(path.c_str());  // a part may have been written
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  const std::wstring target = WidePath(path);
  const std::wstring temporary = WidePath(TemporaryNameBeside(path));
  DWORD error = 0;
  if (!WriteNewFile(temporary, bytes, error)) {
    reason = SystemErrorText(error);
    return false;
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = SystemErrorText(GetLastError());
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace vistrel
