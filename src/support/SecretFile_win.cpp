#include <windows.h>

#include <utility>

#include "support/FileHandles_win.h"
#include "support/SecretFile.h"

namespace vistrel {

namespace {

// The file's bytes into secret memory, read there directly.
bool ReadSecretToEnd(HANDLE file, SecretBytes& bytes) {
  constexpr DWORD kChunk = 4096;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, bytes.Room(kChunk), kChunk, &read, nullptr)) return false;
    if (read == 0) return true;
    bytes.Extend(read);
  }
}

}  // namespace

// Windows keeps who may read a file in its ACL, inherited from the folder (the program's own, or
// the user's %APPDATA%); the mode bits ssh examines do not exist there, so no exposure is named.
SecretFileRead ReadSecretFile(const std::filesystem::path& path) {
  SecretFileRead result;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    result.outcome = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                         ? SecretFileRead::Outcome::kMissing
                         : SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.outcome = SecretFileRead::Outcome::kNotRegular;
    result.kind = "a folder";
    return result;
  }
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    result.outcome = error == ERROR_FILE_NOT_FOUND ? SecretFileRead::Outcome::kMissing
                                                   : SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  // A name that leads to a device or a pipe is not a settings file.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.outcome = SecretFileRead::Outcome::kNotRegular;
    result.kind = "a device or a pipe";
    return result;
  }
  if (!ReadSecretToEnd(file.get(), result.bytes)) {
    result.bytes = SecretBytes();
    result.outcome = SecretFileRead::Outcome::kUnreadable;
    return result;
  }
  result.outcome = SecretFileRead::Outcome::kRead;
  return result;
}

}  // namespace vistrel
