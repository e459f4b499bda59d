// Wide text to and from a Windows code page on Windows: the system's own conversion, with no
// flags and the system's default character, counted first and then converted. A conversion the
// system refuses (a code page it does not know) gives '?' for every character and every byte.
#include <windows.h>

#include "support/untPublic.h"

namespace vistrel {

namespace {

ByteString EveryCharacterLacking(const WideText& text) {
  ByteString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) ++i;
    out.push_back('?');
  }
  return out;
}

}  // namespace

bool CodePageIsConvertible(int code_page) {
  return code_page > 0 && IsValidCodePage(static_cast<UINT>(code_page)) != 0;
}

ByteString WideToCodePage(const WideText& text, int code_page) {
  // The pseudo pages (0 the ANSI page, 1 the OEM page, ...) are no code pages of their own.
  if (!CodePageIsConvertible(code_page)) {
    return text.empty() ? ByteString(1, '\0') : EveryCharacterLacking(text);
  }
  const UINT page = static_cast<UINT>(code_page);
  const auto* source = reinterpret_cast<const wchar_t*>(text.c_str());
  // An empty text is converted with its terminating zero (length -1), so it gives one zero byte.
  const int source_length = text.empty() ? -1 : static_cast<int>(text.size());
  const int count =
      WideCharToMultiByte(page, 0, source, source_length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return text.empty() ? ByteString(1, '\0') : EveryCharacterLacking(text);
  ByteString bytes(static_cast<size_t>(count), '\0');
  const int written =
      WideCharToMultiByte(page, 0, source, source_length, bytes.data(), count, nullptr, nullptr);
  if (written <= 0) return EveryCharacterLacking(text);
  bytes.resize(static_cast<size_t>(written));
  return bytes;
}

WideText CodePageToWide(const ByteString& bytes, int code_page) {
  if (!CodePageIsConvertible(code_page)) {
    return bytes.empty() ? WideText(1, u'\0') : WideText(bytes.size(), u'?');
  }
  const UINT page = static_cast<UINT>(code_page);
  // An empty byte string is converted with its terminating zero: one zero character.
  const int source_length = bytes.empty() ? -1 : static_cast<int>(bytes.size());
  const int count = MultiByteToWideChar(page, 0, bytes.c_str(), source_length, nullptr, 0);
  if (count <= 0) return bytes.empty() ? WideText(1, u'\0') : WideText(bytes.size(), u'?');
  WideText text(static_cast<size_t>(count), u'\0');
  const int written = MultiByteToWideChar(page, 0, bytes.c_str(), source_length,
                                          reinterpret_cast<wchar_t*>(text.data()), count);
  if (written <= 0) return WideText(bytes.size(), u'?');
  text.resize(static_cast<size_t>(written));
  return text;
}

}  // namespace vistrel
