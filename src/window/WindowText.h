#pragma once
// Conversions between the core's texts and Qt's: WideText and QString are both UTF-16; the
// tables' names are UTF-8.

#include <QString>
#include <string_view>

#include "support/EscapedText.h"
#include "support/types.h"
#include "support/untPublic.h"

namespace vistrel {

inline QString ToQ(const WideText& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline WideText ToWide(const QString& text) {
  return WideText(reinterpret_cast<const char16_t*>(text.utf16()),
                  static_cast<size_t>(text.size()));
}

// A file's or a port's name in a message: its control characters escaped (support/EscapedText.h).
inline QString ShownName(const QString& name) { return ToQ(EscapeControls(ToWide(name))); }

// A table name (UTF-8) with its surrounding blanks removed, as the lists show it.
inline QString TrimmedQ(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).trimmed();
}

// Bytes of a code page as the window shows them. The conversion turns no bytes into one zero
// character, which a Windows control cuts off; here no bytes give an empty text.
inline WideText TextOfBytes(const ByteString& bytes, int code_page) {
  if (bytes.empty()) return {};
  return CodePageToWide(bytes, code_page);
}

}  // namespace vistrel
