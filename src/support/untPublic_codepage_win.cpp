// Wide text to and from a Windows code page on Windows: the system's own conversion, with no
// flags and the system's default character, counted first and then converted.
#include <windows.h>

#include <string>

#include "support/untPublic.h"

namespace vistrel {

namespace {

[[noreturn]] void RaiseCodePageError(int code_page) {
  throw CodePageError("Code page " + std::to_string(code_page) + " cannot be converted (error " +
                      std::to_string(GetLastError()) + ")");
}

}  // namespace

ByteString WideToCodePage(const WideText& text, int code_page) {
  const UINT page = static_cast<UINT>(code_page);
  const auto* source = reinterpret_cast<const wchar_t*>(text.c_str());
  // An empty text is converted with its terminating zero (length -1), so it gives one zero byte.
  const int source_length = text.empty() ? -1 : static_cast<int>(text.size());
  const int count =
      WideCharToMultiByte(page, 0, source, source_length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) RaiseCodePageError(code_page);
  ByteString bytes(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(page, 0, source, source_length, bytes.data(), count, nullptr, nullptr);
  return bytes;
}

WideText CodePageToWide(const ByteString& bytes, int code_page) {
  const UINT page = static_cast<UINT>(code_page);
  // An empty byte string is converted with its terminating zero: one zero character.
  const int source_length = bytes.empty() ? -1 : static_cast<int>(bytes.size());
  const int count = MultiByteToWideChar(page, 0, bytes.c_str(), source_length, nullptr, 0);
  if (count <= 0) RaiseCodePageError(code_page);
  WideText text(static_cast<size_t>(count), u'\0');
  MultiByteToWideChar(page, 0, bytes.c_str(), source_length,
                      reinterpret_cast<wchar_t*>(text.data()), count);
  return text;
}

}  // namespace vistrel
