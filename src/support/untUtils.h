#pragma once
// General helpers: padding, the program version for the caption, a default for empty values,
// whole-file and whole-stream reads, the random challenge text, and the one message box through
// which every handler talks to the operator (an interface: the window shows a real box, tests
// and the command-line tool plug in their own).

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <variant>

#include "support/types.h"

namespace vistrel {

WideText PadRight(const WideText& text, int width, char16_t pad);
ByteString PadRightBytes(const ByteString& bytes, int width, char pad);
WideText PrependChars(const WideText& text, int count, char16_t ch);

// The fixed version record of an executable: major, minor, release, build.
struct FileVersionInfo {
  uint16_t major = 0, minor = 0, release = 0, build = 0;
};
// False when the file carries no version information. On Linux only this program's own
// executable carries one: the build's project version (release = patch, build = 0); any other
// path, missing or not, reads as a file without version information. The record is cleared first.
bool ReadFileVersion(const std::string& path, FileVersionInfo& info);
// "major.minor", or empty when the file has no version information.
WideText FileVersionText(const std::string& path);

// A value of the variant kind: null, an 8-bit text or a wide text.
using Variant = std::variant<std::monostate, ByteString, WideText>;
Variant ValueOrDefault(const Variant& value, const Variant& default_value);

// Whole file as bytes; never raises: missing, unreadable or a directory gives an empty result.
ByteString ReadFileBytes(const std::string& path);
// Whole stream from position 0; nullptr or a read failure gives an empty result.
ByteString StreamToBytes(std::istream* stream);

// length characters drawn uniformly from the selected groups (A-Z, then a-z, then 0-9).
ByteString RandomText(int length, bool upper, bool lower, bool digits);

// Message box flags and answers (the values the window's toolkit uses).
enum MessageBoxFlags : unsigned {
  kBoxOk = 0x00,
  kBoxYesNo = 0x04,
  kBoxIconError = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconWarning = 0x30,
  kBoxIconInformation = 0x40,
  kBoxDefaultNo = 0x100,  // with kBoxYesNo: No is the default answer (Enter gives No)
};
enum MessageBoxAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// The application title, the caption of every message box.
inline constexpr char16_t kApplicationTitle[] = u"Vistrel";

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual int Show(const WideText& text, const WideText& caption, unsigned flags) = 0;
};
// Installs the presenter (nullptr: messages go to standard error and the answer is kAnswerOk).
void SetMessageBoxPresenter(MessageBoxPresenter* presenter);
int ShowMessageBox(const WideText& text, unsigned flags);

}  // namespace vistrel
