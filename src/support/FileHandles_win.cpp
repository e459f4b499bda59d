/*
 * Win32 helpers for error texts, whole-file reads and the identity of the running process.
 * ProcessIdentity copies the user and owner out of the process token once, in its constructor, and
 * IsSelf later compares against those copies without the token.
 */
#include "support/FileHandles_win.h"

namespace vistrel {

std::string WindowsErrorDescription(DWORD error) {
  wchar_t* buffer = nullptr;
  // The system allocates the text and stores its address in buffer, hence the cast and the
  // LocalFree. Inserts such as %1 stay as they are because no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  WideText text(buffer, buffer + length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(error);
  return WideToUtf8(text);
}

std::string WindowsErrorText(DWORD error) {
  return WindowsErrorDescription(error) + " (" + std::to_string(error) + ")";
}

bool ReadToEnd(HANDLE file, ByteString& bytes) {
  bytes.clear();
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
    // A successful read of zero bytes marks the end of the file.
    if (read == 0) return true;
    bytes.append(buffer, read);
  }
}

namespace {

std::vector<unsigned char> TokenPart(HANDLE token, TOKEN_INFORMATION_CLASS part) {
  DWORD size = 0;
  // This first call has no room for the data and only reports the size needed.
  GetTokenInformation(token, part, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, part, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

}  // namespace

ProcessIdentity::ProcessIdentity() {
  HANDLE token = nullptr;
  // On failure both buffers stay empty, and IsSelf then answers false for every SID.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  user_ = TokenPart(token, TokenUser);
  owner_ = TokenPart(token, TokenOwner);
  CloseHandle(token);
}

PSID ProcessIdentity::user() const {
  // The SID lies inside user_'s own buffer, so the pointer is good only while this object lives.
  return user_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid;
}

bool ProcessIdentity::IsSelf(PSID sid) const {
  if (sid == nullptr) return false;
  if (user() != nullptr && EqualSid(sid, user())) return true;
  return !owner_.empty() &&
         EqualSid(sid, reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner);
}

}  // namespace vistrel
