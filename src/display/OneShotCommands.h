#pragma once
// The display's one-shot commands as one table. Each row is one form of a command: the bytes that
// lead it, what follows them and the limits the tool keeps it in, the command-line tool's command
// and help for it, and the window's button that sends it. The commands of untVFD.h, the
// command-line tool's commands and their help are read from here. The virtual display decodes the
// bytes and the tests write them out by hand, each on its own, so a wrong row fails a test instead
// of agreeing with itself.
//
// Adding a one-shot command: its row here (and its OneShot value, in table order); its decoding in
// the virtual display (tools/vdisplay/OneShotHandler.cpp); its bytes written out in
// tests/display/OneShotCommands_test.cpp. The command-line tool then offers it. A window button
// named in the row is checked by the window's tests (it must send the row's bytes, and its
// caption needs its row in the caption table).

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "support/types.h"

namespace vistrel {

// The forms, in the order of the table.
enum class OneShot {
  kDisplayText,
  kDisplayTextAt,
  kClearDisplay,
  kClearLine,
  kRestartDisplay,
  kSetBrightness,
  kSetInterChar,
  kSetInterCharEscPos,
  kSetCodePage,
  kSetCodePageEscPos,
  kSendRawBytes,
};

// What follows a form's leading bytes.
enum class OneShotArgument {
  kNone,
  kNumber,        // one byte, sent as given (the tool offers minimum to maximum)
  kLevel,         // one byte, brought within minimum to maximum before it is sent
  kText,          // the first `maximum` bytes of a text already in the display's code page
  kPositionText,  // the column byte, the row byte, then the first `maximum` bytes of a text
  kBytes,         // any bytes, unchanged
};

// The rows and columns a text at a position is offered (the Display Testing page's up-downs and
// the tool's --at); the bytes themselves carry any value.
inline constexpr int kTextRows = 2;
inline constexpr int kTextColumns = 20;

struct OneShotCommand {
  OneShot id;
  std::string_view name;     // the form's own name
  std::string_view leading;  // the bytes before the argument
  OneShotArgument argument;
  int minimum;  // kNumber, kLevel: the argument's values
  int maximum;  // kNumber, kLevel: the argument's values; kText, kPositionText: the text's bytes
  // The command-line tool: the command, and for a second form of a command the switch that
  // chooses it (empty for the command's own form).
  std::string_view cli_command;
  std::string_view cli_switch;
  std::string_view cli_help;       // the command's line in --help; a second form: the switch's line
  std::string_view cli_argument;   // the argument's line in the command's --help
  std::string_view cli_examples;   // after "vistrel-cli --port COM3 ", one a line
  std::string_view window_button;  // the window's button that sends the form; empty for none
};

inline constexpr auto kOneShotCommands = std::to_array<OneShotCommand>({
    {.id = OneShot::kDisplayText,
     .name = "DisplayText",
     .leading = "",
     .argument = OneShotArgument::kText,
     .minimum = 0,
     .maximum = 40,
     .cli_command = "text",
     .cli_switch = "",
     .cli_help = "show a text (UTF-8, converted to the code page, default CP437)",
     .cli_argument = "at most its first 40 bytes are shown",
     .cli_examples = "text \"HELLO\"\n"
                     "text --at 2 5 --codepage WCP1252 \"Price 10\"\n"
                     "text -- --at      (a text that begins with -)",
     .window_button = "btn_TextSend"},
    {.id = OneShot::kDisplayTextAt,
     .name = "DisplayTextAt",
     .leading = "\x1F\x24",
     .argument = OneShotArgument::kPositionText,
     .minimum = 0,
     .maximum = 40,
     .cli_command = "text",
     .cli_switch = "--at",
     .cli_help = "row 1 or 2, column 1 to 20",
     .cli_argument = "",
     .cli_examples = "",
     .window_button = "btn_TextSend"},
    {.id = OneShot::kClearDisplay,
     .name = "ClearDisplay",
     .leading = "\x0C",
     .argument = OneShotArgument::kNone,
     .minimum = 0,
     .maximum = 0,
     .cli_command = "clear",
     .cli_switch = "",
     .cli_help = "clear the display (0C), or with --line the current line (18)",
     .cli_argument = "",
     .cli_examples = "clear",
     .window_button = "btn_ClearDisplay"},
    {.id = OneShot::kClearLine,
     .name = "ClearLine",
     .leading = "\x18",
     .argument = OneShotArgument::kNone,
     .minimum = 0,
     .maximum = 0,
     .cli_command = "clear",
     .cli_switch = "--line",
     .cli_help = "clear the current line only",
     .cli_argument = "",
     .cli_examples = "",
     .window_button = ""},
    {.id = OneShot::kRestartDisplay,
     .name = "RestartDisplay",
     .leading = "\x02\x1D\xAA\x55",
     .argument = OneShotArgument::kNone,
     .minimum = 0,
     .maximum = 0,
     .cli_command = "restart",
     .cli_switch = "",
     .cli_help = "restart the display",
     .cli_argument = "",
     .cli_examples = "restart",
     .window_button = "btn_RestartDisplay"},
    {.id = OneShot::kSetBrightness,
     .name = "SetBrightness",
     .leading = "\x1F\x58",
     .argument = OneShotArgument::kLevel,
     .minimum = 1,
     .maximum = 4,
     .cli_command = "brightness",
     .cli_switch = "",
     .cli_help = "set the brightness, 1 to 4 (no handshake)",
     .cli_argument = "1 (20%) to 4 (100%)",
     .cli_examples = "brightness 4",
     .window_button = "btn_brightness_set"},
    {.id = OneShot::kSetInterChar,
     .name = "SetInterChar",
     .leading = "\x02\x05",
     .argument = OneShotArgument::kNumber,
     .minimum = 0,
     .maximum = 255,
     .cli_command = "interchar",
     .cli_switch = "",
     .cli_help = "select the international character set (02 05, or 1B 52)",
     .cli_argument = "the display's number, 0 to 255 (or hex with 0x)",
     .cli_examples = "interchar 2\ninterchar 2 --esc",
     .window_button = "btn_DownloadCodePage"},
    {.id = OneShot::kSetInterCharEscPos,
     .name = "SetInterCharEscPos",
     .leading = "\x1B\x52",
     .argument = OneShotArgument::kNumber,
     .minimum = 0,
     .maximum = 255,
     .cli_command = "interchar",
     .cli_switch = "--esc",
     .cli_help = "send the Esc/POS form instead",
     .cli_argument = "",
     .cli_examples = "",
     .window_button = ""},
    {.id = OneShot::kSetCodePage,
     .name = "SetCodePage",
     .leading = "\x02\x06",
     .argument = OneShotArgument::kNumber,
     .minimum = 0,
     .maximum = 255,
     .cli_command = "codepage",
     .cli_switch = "",
     .cli_help = "select the code page (02 06, or 1B 74)",
     .cli_argument = "the display's number, 0 to 255 (or hex with 0x)",
     .cli_examples = "codepage 19\ncodepage 0x13",
     .window_button = "btn_DownloadCodePage"},
    {.id = OneShot::kSetCodePageEscPos,
     .name = "SetCodePageEscPos",
     .leading = "\x1B\x74",
     .argument = OneShotArgument::kNumber,
     .minimum = 0,
     .maximum = 255,
     .cli_command = "codepage",
     .cli_switch = "--esc",
     .cli_help = "send the Esc/POS form instead",
     .cli_argument = "",
     .cli_examples = "",
     .window_button = ""},
    {.id = OneShot::kSendRawBytes,
     .name = "SendRawBytes",
     .leading = "",
     .argument = OneShotArgument::kBytes,
     .minimum = 0,
     .maximum = 0,
     .cli_command = "raw",
     .cli_switch = "",
     .cli_help = "send the bytes given in hexadecimal",
     .cli_argument = "two hexadecimal digits a byte",
     .cli_examples = "raw 1B40",
     .window_button = ""},
});

// Every form has its row, at the place of its OneShot value.
constexpr bool EveryFormInItsPlace() {
  for (size_t i = 0; i < kOneShotCommands.size(); ++i) {
    if (static_cast<size_t>(kOneShotCommands[i].id) != i) return false;
  }
  return kOneShotCommands.size() == static_cast<size_t>(OneShot::kSendRawBytes) + 1;
}
static_assert(EveryFormInItsPlace());

constexpr const OneShotCommand& OneShotRow(OneShot id) {
  return kOneShotCommands[static_cast<size_t>(id)];
}

// What a form is sent with; each argument reads its own fields.
struct OneShotValues {
  int number = 0;    // kNumber, kLevel
  int row = 0;       // kPositionText
  int column = 0;    // kPositionText
  ByteString bytes;  // kText, kPositionText (already in the display's code page), kBytes

  static OneShotValues Of(int number) {
    OneShotValues values;
    values.number = number;
    return values;
  }
  static OneShotValues Of(ByteString bytes) {
    OneShotValues values;
    values.bytes = std::move(bytes);
    return values;
  }
  static OneShotValues At(int row, int column, ByteString text) {
    OneShotValues values = Of(std::move(text));
    values.row = row;
    values.column = column;
    return values;
  }
};

// The bytes the form puts on the line.
ByteString OneShotBytes(const OneShotCommand& command, const OneShotValues& values);

// One exchange on CommandPort: opens it when closed, writes the form's bytes, closes it whatever
// happened. True on success with the message "OK"; otherwise the open or write failure text.
bool SendOneShot(OneShot id, const OneShotValues& values, WideText& message);

}  // namespace vistrel
