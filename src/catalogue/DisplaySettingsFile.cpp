// The settings file the tool writes: a JSON object of nine members in an indented layout with
// CR LF line ends, stored in the system ANSI code page without a byte-order mark.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/DisplaySettings.h"
#include "catalogue/ReplaceFile.h"
#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

void AppendHex4(WideText& out, char16_t c) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  out += u"\\u00";
  out += kDigits[(c >> 4) & 0xF];
  out += kDigits[c & 0xF];
}

// A JSON string literal of the text.
WideText JsonString(const WideText& text) {
  WideText out = u"\"";
  for (char16_t c : text) {
    switch (c) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'\b':
        out += u"\\b";
        break;
      case u'\f':
        out += u"\\f";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20) {
          AppendHex4(out, c);
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

// Welcome-line bytes read as characters of the ANSI code page. The conversion turns no bytes
// into one zero character, so an empty line is written as an empty string.
WideText AnsiText(const ByteString& bytes, int ansi_code_page) {
  if (bytes.empty()) return {};
  return CodePageToWide(bytes, ansi_code_page);
}

WideText Number(unsigned value) { return Utf8ToWide(std::to_string(value)); }

}  // namespace

WideText SettingsFileText(const TDisplayInfo& record, int ansi_code_page) {
  const std::pair<std::u16string_view, WideText> members[] = {
      {u"temp1", Number(record.temp1)},
      {u"Baud_Rate", Number(record.Baud_Rate)},
      {u"temp2", Number(record.temp2)},
      {u"Char_No", Number(record.Char_No)},
      {u"Expand_Char_No", Number(record.Expand_Char_No)},
      {u"Comm_No", Number(record.Comm_No)},
      {u"wel_mess1", JsonString(AnsiText(record.wel_mess1, ansi_code_page))},
      {u"wel_mess2", JsonString(AnsiText(record.wel_mess2, ansi_code_page))},
      {u"back_light", Number(record.back_light)},
  };
  WideText text = u"{";
  bool first = true;
  for (const auto& [key, value] : members) {
    text += first ? u"\r\n" : u",\r\n";
    first = false;
    text += u"    \"";
    text += key;
    text += u"\": ";
    text += value;
  }
  text += u"\r\n}";
  return text;
}

std::string FixSettingsFileName(const std::string& path) {
  std::filesystem::path fixed = PathFromUtf8(path);
  fixed.replace_extension(".ini");
  return Utf8FromPath(fixed);
}

bool WriteSettingsFile(const std::string& path, const TDisplayInfo& record, int ansi_code_page,
                       WideText& error) {
  // The program's own vistrel.ini holds the handshake keys: a display's settings written over it
  // would leave every later handshake without its keys.
  if (IsProgramConfigFile(PathFromUtf8(path))) {
    error = Utf8ToWide("Cannot save the settings as \"" + EscapeControls(path) +
                       "\": " + kProgramConfigFileReason +
                       ". Save the display's settings under another name.");
    return false;
  }
  const ByteString bytes = WideToCodePage(SettingsFileText(record, ansi_code_page), ansi_code_page);
  std::string reason;
  if (ReplaceFileContents(path, bytes, reason)) return true;
  error = Utf8ToWide("Cannot create file \"" + EscapeControls(path) + "\". " + reason);
  return false;
}

bool SettingsFileTooLarge(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);
  return !ec && size > kSettingsFileSizeLimit;  // no size (missing, a folder): not read anyway
}

WideText ReadSettingsFileText(const std::string& path, int ansi_code_page) {
  if (SettingsFileTooLarge(path)) return {};
  return AnsiText(ReadFileBytes(path), ansi_code_page);
}

}  // namespace vistrel
