#include <windows.h>
// After windows.h:
#include <aclapi.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/ReplaceFile.h"
#include "support/EscapedText.h"
#include "support/FileHandles_win.h"
#include "support/FilePaths.h"

namespace vistrel {

namespace {

namespace fs = std::filesystem;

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

bool Fail(std::string& reason, DWORD error) {
  reason = WindowsErrorText(error);
  return false;
}

constexpr char kNotRegularFile[] = "Not a regular file (a device or FIFO is not a settings file)";

bool FailNotRegular(std::string& reason) {
  reason = kNotRegularFile;
  return false;
}

// A name the system takes for a device wherever it stands (NUL, CON, COM1, "C:\x\nul.ini" on
// older systems), or one in the device namespace ("\\.\COM1"): never a settings file, and never
// opened, since opening a device can do something of its own.
bool NamesADevice(const fs::path& path) {
  const std::wstring text = path.native();
  if (text.starts_with(L"\\\\.\\") || text.starts_with(L"\\\\?\\GLOBALROOT")) return true;
  std::wstring stem = path.filename().native();
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
         stem[3] >= L'1' && stem[3] <= L'9';
}

// Whether the running user made the file (it is the user's or owned as the user's new files
// are): leftovers with another owner are another user's.
bool MadeBySelf(const ProcessIdentity& self, const fs::path& file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool self_made = self.IsSelf(owner);
  LocalFree(descriptor);
  return self_made;
}

// The file the path leads to, symbolic links followed; the path itself while there is no file.
fs::path FinalPath(const fs::path& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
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

// Removes the temporary files of this user's saves that never finished; younger ones may belong
// to a save running now and stay, and so do other users' in a shared folder. Failures are of no
// concern to this save.
void RemoveLeftovers(const fs::path& folder) {
  const ProcessIdentity self;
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
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    if (ticks(found.ftLastWriteTime) > oldest) continue;
    if (!MadeBySelf(self, folder / name)) continue;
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

// No new file can be made in a folder this user may not write to.
bool NoNewFileAllowed(DWORD error) { return error == ERROR_ACCESS_DENIED; }

// A new file with the bytes, flushed to the disk; false with the error code and no file left.
// refused (when given): set when the folder allows no new file at all.
bool WriteTemporary(const fs::path& path, const ByteString& bytes, DWORD& error,
                    bool* refused = nullptr) {
  // CREATE_NEW: never write through a file that appeared under the new name.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (refused != nullptr) *refused = !file.valid() && NoNewFileAllowed(GetLastError());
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
// refused: set when the folder allows no new file, so no temporary file could be made at all.
bool ReplaceThroughTemporary(const fs::path& target, const fs::path& folder,
                             const ByteString& bytes, DWORD attributes, std::string& reason,
                             bool& refused) {
  const fs::path temporary = PathFromUtf8(TemporaryNameIn(Utf8FromPath(folder)));
  DWORD error = 0;
  if (!WriteTemporary(temporary, bytes, error, &refused)) return Fail(reason, error);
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

// Writes the file where it is, which keeps its identity (a file with other hard links; a file in a
// folder where no new file can be made). Its old bytes are kept first: in memory, and in a copy
// beside it where a new file can be made, under a name the clean-up of leftovers never takes.
// When the new bytes cannot be written the old ones are written back; when even that fails, the
// reason names the copy, or says that there is none.
bool WriteInPlace(const fs::path& target, const ByteString& bytes, std::string& reason) {
  // FILE_FLAG_OPEN_REPARSE_POINT: the name was resolved already, so a link found here was put
  // there since, and is refused below rather than followed.
  const UniqueHandle file(
      CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return Fail(reason, GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
          0) {
    return FailNotRegular(reason);
  }
  ByteString old_bytes;
  if (!ReadToEnd(file.get(), old_bytes)) return Fail(reason, GetLastError());
  fs::path copy = PathFromUtf8(KeptCopyNameFor(Utf8FromPath(target)));
  DWORD error = 0;
  if (bool refused = false; !WriteTemporary(copy, old_bytes, error, &refused)) {
    if (!refused) return Fail(reason, error);
    copy.clear();  // the copy in memory is all there is
  }
  const auto remove_copy = [&copy] {
    if (!copy.empty()) DeleteFileW(copy.c_str());
  };

  const auto write = [&file](const ByteString& contents) {
    return SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
           WriteAll(file.get(), contents) && SetEndOfFile(file.get()) &&
           FlushFileBuffers(file.get());
  };
  if (write(bytes)) {
    remove_copy();
    return true;
  }
  error = GetLastError();
  if (write(old_bytes)) {
    remove_copy();
    return Fail(reason, error);
  }
  Fail(reason, error);
  reason += copy.empty()
                ? " (the earlier contents could not be written back either)"
                : " (the earlier contents are kept in " + EscapeControls(Utf8FromPath(copy)) + ")";
  return false;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const ByteString& bytes, std::string& reason) {
  if (NamesADevice(PathFromUtf8(path))) return FailNotRegular(reason);
  const fs::path target = FinalPath(PathFromUtf8(path));
  if (NamesADevice(target)) return FailNotRegular(reason);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = L".";
  RemoveLeftovers(folder);

  bool refused = false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Fail(reason, error);
    return ReplaceThroughTemporary(target, folder, bytes, INVALID_FILE_ATTRIBUTES, reason, refused);
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Fail(reason, ERROR_ACCESS_DENIED);
  }
  // The system decides whether this user may write the file (its access list, a lock).
  UniqueHandle probe(CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!probe.valid()) return Fail(reason, GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(probe.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(probe.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return FailNotRegular(reason);
  }
  const bool linked = information.nNumberOfLinks > 1;
  probe.Close();  // the write below opens the file again, not shared for writing
  if (linked) return WriteInPlace(target, bytes, reason);
  if (ReplaceThroughTemporary(target, folder, bytes, attributes, reason, refused)) return true;
  // A file this user may write in a folder where no new file can be made: written where it is.
  return refused && WriteInPlace(target, bytes, reason);
}

}  // namespace vistrel
