/*
 * Walks UTF-8 text character by character, copying what may be shown and writing the rest as ASCII
 * escapes. Utf8Length judges the bytes at the current position, and its answer decides both the
 * treatment and how far the loop in EscapeControls advances. The wide overload goes through UTF-8
 * and back, so both forms share one set of rules.
 */
#include "support/EscapedText.h"

namespace vistrel {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

void AppendEscape(std::string& out, const char* prefix, unsigned value) {
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// The length of the UTF-8 character that starts at `at`, or 0 when the bytes there are none.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  if (byte < 0x80) return 1;
  // Bytes 80-C1 and F5-FF match no range and leave the length 0: they cannot start a well-formed
  // character.
  if (byte >= 0xC2 && byte <= 0xDF) length = 2;
  if (byte >= 0xE0 && byte <= 0xEF) length = 3;
  if (byte >= 0xF0 && byte <= 0xF4) length = 4;
  // A character cut off by the end of the text is refused here, which keeps the reads below in
  // bounds.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (byte == 0xE0 && second < 0xA0) return 0;   // overlong
  if (byte == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (byte == 0xF0 && second < 0x90) return 0;   // overlong
  if (byte == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

}  // namespace

std::string EscapeControls(std::string_view utf8, EscapeFor form) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const size_t length = Utf8Length(utf8, i);
    if (length == 0) {
      AppendEscape(out, "\\x", byte);
      // Only one byte is given up, so a good character after it survives: E9 41 becomes \xe9A.
      ++i;
      continue;
    }
    if (byte < 0x20 && form != EscapeFor::kJsonText) {
      AppendEscape(out, "\\u00", byte);
    } else if (byte == 0x7F) {
      AppendEscape(out, "\\u00", byte);
    } else if (byte == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {  // U+0080..9F
      AppendEscape(out, "\\u00", static_cast<unsigned char>(utf8[i + 1]));
    } else if (form == EscapeFor::kQuotedText && (byte == '"' || byte == '\\')) {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

WideText EscapeControls(const WideText& text, EscapeFor form) {
  return Utf8ToWide(EscapeControls(WideToUtf8(text), form));
}

}  // namespace vistrel
