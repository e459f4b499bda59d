#pragma once
// What the Windows halves of the file seams (ReplaceFile_win.cpp, SecretFile_win.cpp,
// PrivateFile_win.cpp) and the serial unit share: the system's text for an error code, a handle
// closed with its owner, and the whole contents read through one (FileHandles_win.cpp).

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "support/types.h"

namespace vistrel {

// The text Windows gives for one of its error codes, with the code after it: "Access is denied.
// (5)".
std::string WindowsErrorText(DWORD error);
// The text alone, "Access is denied."; "error 5" for a code the system has no text for.
std::string WindowsErrorDescription(DWORD error);

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (valid()) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

// Reads from where the handle stands to the end; false (GetLastError set) on a failed read.
bool ReadToEnd(HANDLE file, ByteString& bytes);

// Who runs the program: the user's SID, and the owner the system gives the files it makes (the
// user, the Administrators group for an elevated administrator; Wine names a group there).
class ProcessIdentity {
 public:
  ProcessIdentity();
  PSID user() const;  // nullptr when the system does not say
  // True for the user's SID or the owner's.
  bool IsSelf(PSID sid) const;

 private:
  std::vector<unsigned char> user_;   // a TOKEN_USER
  std::vector<unsigned char> owner_;  // a TOKEN_OWNER
};

}  // namespace vistrel
