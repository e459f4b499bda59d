#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "catalogue/ReplaceFile.h"
#include "support/FilePaths.h"

namespace vistrel {

namespace {

namespace fs = std::filesystem;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (valid()) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

bool Fail(std::string& reason, DWORD error) {
  reason = SystemErrorText(error);
  return false;
}

// The file the path leads to, symbolic links followed; the path itself while there is no file.
fs::path FinalPath(const fs::path& path) {
  const Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file.get(), final_path.data(),
                                                   static_cast<DWORD>(final_path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    if (length < final_path.size()) {
      final_path.resize(length);
      return fs::path(final_path);
    }
    final_path.resize(length + 1);
  }
}

// Removes the temporary files of saves that never finished; younger ones may belong to a save
// running now and stay. Failures are of no concern to this save.
void RemoveLeftovers(const fs::path& folder) {
  WIN32_FIND_DATAW found{};
  const FindHandle search(FindFirstFileW((folder / L".vistrel-*.tmp").c_str(), &found));
  if (search.get() == INVALID_HANDLE_VALUE) return;
  FILETIME now_time{};
  GetSystemTimeAsFileTime(&now_time);
  const auto ticks = [](const FILETIME& time) {  // 100-nanosecond units
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  const unsigned long long oldest = ticks(now_time) - kLeftoverAge.count() * 10'000'000ULL;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::wstring name(found.cFileName);
    if (!IsTemporaryName(Utf8FromPath(fs::path(name)))) continue;
    if (ticks(found.ftLastWriteTime) > oldest) continue;
    DeleteFileW((folder / name).c_str());
  } while (FindNextFileW(search.get(), &found));
}

bool WriteAll(HANDLE file, const ByteString& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
    done += written;
  }
  return true;
}

bool ReadAll(HANDLE file, ByteString& bytes) {
  bytes.clear();
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
    if (read == 0) return true;
    bytes.append(buffer, read);
  }
}

// A new file with the bytes, flushed to the disk; false with the error code and no file left.
bool WriteTemporary(const fs::path& path, const ByteString& bytes, DWORD& error) {
  // CREATE_NEW: never write through a file that appeared under the new name.
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    error = GetLastError();
    return false;
  }
  const bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  if (!ok) error = GetLastError();
  file.Close();
  if (!ok) DeleteFileW(path.c_str());  // a part may have been written
  return ok;
}

// The attributes SetFileAttributesW can set; the others belong to the file system.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// attributes: those of the existing target, or INVALID_FILE_ATTRIBUTES when there is none.
bool ReplaceThroughTemporary(const fs::path& target, const fs::path& folder,
                             const ByteString& bytes, DWORD attributes, std::string& reason) {
  const fs::path temporary = PathFromUtf8(TemporaryNameIn(Utf8FromPath(folder)));
  DWORD error = 0;
  if (!WriteTemporary(temporary, bytes, error)) return Fail(reason, error);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // ReplaceFileW keeps the replaced file's attributes, access list and creation time.
  const bool replaced =
      exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
             : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (replaced) {
    // Wine's ReplaceFileW takes the new file's attributes: put the old ones back.
    if (exists) SetFileAttributesW(target.c_str(), attributes & kSettableAttributes);
    return true;
  }
  error = GetLastError();
  DeleteFileW(temporary.c_str());
  return Fail(reason, error);
}

// A file with other hard links keeps its identity: its old bytes go to a temporary file first,
// then the new bytes are written over it; when that fails, the old bytes are put back.
bool WriteInPlace(const fs::path& target, const fs::path& folder, const ByteString& bytes,
                  std::string& reason) {
  const Handle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ByteString old_bytes;
  if (!file.valid() || !ReadAll(file.get(), old_bytes)) return Fail(reason, GetLastError());
  const fs::path backup = PathFromUtf8(TemporaryNameIn(Utf8FromPath(folder)));
  DWORD error = 0;
  if (!WriteTemporary(backup, old_bytes, error)) return Fail(reason, error);

  const auto write = [&file](const ByteString& contents) {
    return SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
           WriteAll(file.get(), contents) && SetEndOfFile(file.get()) &&
           FlushFileBuffers(file.get());
  };
  if (write(bytes)) {
    DeleteFileW(backup.c_str());
    return true;
  }
  error = GetLastError();
  if (write(old_bytes)) {
    DeleteFileW(backup.c_str());
    return Fail(reason, error);
  }
  // The old bytes could not be put back: they stay in the backup, which the message names.
  Fail(reason, error);
  reason += " (the earlier contents are kept in " + Utf8FromPath(backup) + ")";
  return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  const fs::path target = FinalPath(PathFromUtf8(path));
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = L".";
  RemoveLeftovers(folder);

  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Fail(reason, error);
    return ReplaceThroughTemporary(target, folder, bytes, INVALID_FILE_ATTRIBUTES, reason);
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Fail(reason, ERROR_ACCESS_DENIED);
  }
  // The system decides whether this user may write the file (its access list, a lock).
  Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.valid()) return Fail(reason, GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  const bool linked =
      GetFileInformationByHandle(probe.get(), &information) && information.nNumberOfLinks > 1;
  probe.Close();  // the write below opens the file again, not shared for writing
  if (linked) return WriteInPlace(target, folder, bytes, reason);
  return ReplaceThroughTemporary(target, folder, bytes, attributes, reason);
}

}  // namespace vistrel
