#pragma once
// The display's settings as one table, beside the one-shot table (display/OneShotCommands.h): what
// each Setting button sends (command mode, baud rate, welcome message, brightness, character set
// and code page) and the flash format. Each row holds its commands on the line (a framed command's
// leading bytes and how its value follows them, or a one-shot form), whether the handshake comes
// first, the pauses, the command-line tool's command with its help and examples, and the window's
// button and page. The setting commands of untLCD.h, the command-line tool's setting commands and
// apply, and the window's Setting buttons send through SendFramedSetting. The virtual display
// decodes the bytes and the tests write them out by hand, so a wrong row fails a test instead of
// agreeing with itself.
//
// Adding a framed setting: its row here (and its FramedSetting value, in table order), with its
// commands in an array of their own; its decoding in the virtual display
// (tools/vdisplay/FramedProtocol.cpp); its bytes written out in
// tests/protocol/FramedSettings_test.cpp and its command line in the table of
// tests/protocol/ProtocolCli_test.cpp. The command-line tool then offers it (an operand of a kind
// it knows needs nothing more). A window button named in the row is checked by the window's tests:
// it must send the row's commands, after the handshake when the row says so.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/DisplaySettings.h"
#include "display/OneShotCommands.h"
#include "protocol/untLCD.h"
#include "support/types.h"

namespace vistrel {

// The settings, in the order of the table (and of apply).
enum class FramedSetting {
  kCommandMode,
  kBaudRate,
  kWelcomeMessage,
  kBrightness,
  kCharacterSetAndCodePage,
  kFormat,
};

// What the settings are sent with; each command reads the field it names. A setting with a value
// of its own adds its field here.
struct SettingValues {
  int command_mode_row = 0;  // the row of CommandModes, sent as it is
  int baud_code = 0;         // the display's baud-rate code (Baud_Rate)
  ByteString line1;          // the welcome lines in the display's code page
  ByteString line2;
  int scroll = 0;      // the welcome message's scroll byte (temp2)
  int brightness = 0;  // 1 (20%) to 4 (100%)
  int inter_char = 0;  // the character set's number
  int code_page = 0;   // the code page's number
};

// A number field of SettingValues; a text field.
using SettingNumber = int SettingValues::*;
using SettingText = ByteString SettingValues::*;

// How a command's value follows its leading bytes.
enum class SettingEncoding {
  kNone,          // the leading bytes alone
  kDecimal,       // the number as ASCII digits, a leading '-' when negative, no terminator
  kTextThenZero,  // the text's bytes as they stand, then 00
  kByte,          // one byte
  kOneShotForm,   // a one-shot form (over CommandPort): its own leading bytes and argument
};

// One command of a setting on the line. Framed commands go over LinkPort (opened when closed and
// closed again afterwards, also when it was open on entry); one-shot forms over CommandPort.
struct SettingCommand {
  std::string_view name;  // the command's own name, as the display's log names it
  std::string_view what;  // in a failure line of apply: "welcome line 1: ..."
  SettingEncoding encoding;
  std::string_view leading;        // the bytes before the value (a one-shot form's: its row's)
  SettingNumber number = nullptr;  // kDecimal, kByte, kOneShotForm: the value sent
  SettingText text = nullptr;      // kTextThenZero: the text sent
  OneShot form = OneShot::kSendRawBytes;  // kOneShotForm: the form sent
};

// How the command-line tool takes a setting's value.
enum class SettingOperand {
  kConfirmation,     // none, but --yes: the setting cannot be undone
  kCommandModeName,  // NAME: a row of CommandModes by its name; its row goes out
  kBaudRateName,     // RATE: a row of BaudRates by its name; its code goes out
  kLevel,            // LEVEL: a whole number from minimum to maximum, the first command's number
  kWelcomeLines,     // LINE1 LINE2, --codepage NAME, --no-scroll1, --no-scroll2
};

struct FramedSettingRow {
  FramedSetting id;
  std::string_view name;  // the setting's own name
  std::span<const SettingCommand> commands;
  bool handshake_first;  // the display is proved first (and the setting goes out all the same)
  int pause_between_ms;  // between the setting's commands
  int pause_after_ms;    // after it, when apply sends another
  bool in_record;        // a setting of the settings record: apply sends it, in table order
  // The command-line tool: the command (empty for none), its line in --help, how it takes its
  // value, the value's line in the command's --help, its examples (after
  // "vistrel-cli --port COM3 ", one a line) and what it says when the display was not verified.
  std::string_view cli_command;
  std::string_view cli_help;
  SettingOperand operand;
  int minimum;  // kLevel
  int maximum;
  std::string_view cli_operand_help;
  std::string_view cli_examples;
  std::string_view cli_sent;         // "the brightness was" (sent, but not verified)
  std::string_view cli_unconfirmed;  // kConfirmation: the refusal without --yes
  std::string_view window_button;    // the window's button that sends it; empty for none
  std::string_view window_page;      // the page the button is on
};

// Apply's pause after each setting (the welcome message's own pause is kWelcomeStepPauseMs).
inline constexpr int kSettingPauseMs = 500;

inline constexpr SettingCommand kCommandModeCommands[] = {
    {"SetCommandMode", "command mode", SettingEncoding::kDecimal, "\x02\x43",
     &SettingValues::command_mode_row},
};
inline constexpr SettingCommand kBaudRateCommands[] = {
    {"SetDisplayBaudRate", "baud rate", SettingEncoding::kDecimal, "\x02\x42",
     &SettingValues::baud_code},
};
inline constexpr SettingCommand kWelcomeCommands[] = {
    {"SetWelcomeLine1", "welcome line 1", SettingEncoding::kTextThenZero, "\x02\x07\x16\x06",
     nullptr, &SettingValues::line1},
    {"SetWelcomeLine2", "welcome line 2", SettingEncoding::kTextThenZero, "\x02\x07\x16\x07",
     nullptr, &SettingValues::line2},
    {"SetWelcomeScroll", "scroll", SettingEncoding::kByte, "\x02\x07\x16\x09",
     &SettingValues::scroll},
};
inline constexpr SettingCommand kBrightnessCommands[] = {
    {"SetBrightness", "brightness", SettingEncoding::kOneShotForm,
     OneShotRow(OneShot::kSetBrightness).leading, &SettingValues::brightness, nullptr,
     OneShot::kSetBrightness},
};
inline constexpr SettingCommand kCharacterSetAndCodePageCommands[] = {
    {"SetInterChar", "character set", SettingEncoding::kOneShotForm,
     OneShotRow(OneShot::kSetInterChar).leading, &SettingValues::inter_char, nullptr,
     OneShot::kSetInterChar},
    {"SetCodePage", "code page", SettingEncoding::kOneShotForm,
     OneShotRow(OneShot::kSetCodePage).leading, &SettingValues::code_page, nullptr,
     OneShot::kSetCodePage},
};
inline constexpr SettingCommand kFormatCommands[] = {
    {"FormatFlash", "format", SettingEncoding::kNone, std::string_view("\x02\x07\x05\x00", 4)},
};

inline constexpr auto kFramedSettings = std::to_array<FramedSettingRow>({
    {.id = FramedSetting::kCommandMode,
     .name = "command mode",
     .commands = kCommandModeCommands,
     .handshake_first = true,
     .pause_between_ms = 0,
     .pause_after_ms = kSettingPauseMs,
     .in_record = true,
     .cli_command = "set-command-mode",
     .cli_help = "set the command set the display emulates, after the handshake",
     .operand = SettingOperand::kCommandModeName,
     .minimum = 0,
     .maximum = 0,
     .cli_operand_help = "a command set",
     .cli_examples = "set-command-mode \"EPSON Esc/POS\"",
     .cli_sent = "the command mode was",
     .cli_unconfirmed = "",
     .window_button = "btn_commandSet",
     .window_page = "tsBasicSet"},
    {.id = FramedSetting::kBaudRate,
     .name = "baud rate",
     .commands = kBaudRateCommands,
     .handshake_first = true,
     .pause_between_ms = 0,
     .pause_after_ms = kSettingPauseMs,
     .in_record = true,
     .cli_command = "set-baud",
     .cli_help = "set the display's baud rate, after the handshake",
     .operand = SettingOperand::kBaudRateName,
     .minimum = 0,
     .maximum = 0,
     .cli_operand_help = "",
     .cli_examples = "set-baud 115200",
     .cli_sent = "the baud rate was",
     .cli_unconfirmed = "",
     .window_button = "btn_baudrateSet",
     .window_page = "tsBasicSet"},
    {.id = FramedSetting::kWelcomeMessage,
     .name = "welcome message",
     .commands = kWelcomeCommands,
     .handshake_first = true,
     .pause_between_ms = kWelcomeStepPauseMs,
     .pause_after_ms = kSettingPauseMs,
     .in_record = true,
     .cli_command = "set-welcome",
     .cli_help = "set the two-line welcome message after the handshake",
     .operand = SettingOperand::kWelcomeLines,
     .minimum = 0,
     .maximum = 0,
     .cli_operand_help = "",
     .cli_examples = "set-welcome \"*** WELCOME ***\" \"THANK YOU\"\n"
                     "set-welcome --codepage WCP1252 --no-scroll2 \"Caf\xC3\xA9\" \"\"",
     .cli_sent = "the welcome message was",
     .cli_unconfirmed = "",
     .window_button = "btn_DownloadSetting",
     .window_page = "tsBasicSet"},
    {.id = FramedSetting::kBrightness,
     .name = "brightness",
     .commands = kBrightnessCommands,
     .handshake_first = true,
     .pause_between_ms = 0,
     .pause_after_ms = kSettingPauseMs,
     .in_record = true,
     .cli_command = "set-brightness",
     .cli_help = "set the brightness after the handshake, 1 to 4",
     .operand = SettingOperand::kLevel,
     .minimum = 1,
     .maximum = 4,
     .cli_operand_help = "1 (20%) to 4 (100%)",
     .cli_examples = "set-brightness 2",
     .cli_sent = "the brightness was",
     .cli_unconfirmed = "",
     .window_button = "btn_brightness_set",
     .window_page = "tsBasicSet"},
    // The command-line tool sets these two with `interchar` and `codepage` (one-shot, no
    // handshake); apply sends them as the window's Setting does.
    {.id = FramedSetting::kCharacterSetAndCodePage,
     .name = "character set and code page",
     .commands = kCharacterSetAndCodePageCommands,
     .handshake_first = true,
     .pause_between_ms = 0,
     .pause_after_ms = kSettingPauseMs,
     .in_record = true,
     .cli_command = "",
     .cli_help = "",
     .operand = SettingOperand::kConfirmation,
     .minimum = 0,
     .maximum = 0,
     .cli_operand_help = "",
     .cli_examples = "",
     .cli_sent = "",
     .cli_unconfirmed = "",
     .window_button = "btn_DownloadCodePage",
     .window_page = "tsCodepageSet"},
    {.id = FramedSetting::kFormat,
     .name = "format",
     .commands = kFormatCommands,
     .handshake_first = false,
     .pause_between_ms = 0,
     .pause_after_ms = 0,
     .in_record = false,
     .cli_command = "format",
     .cli_help = "format the display's flash (erases every file in it)",
     .operand = SettingOperand::kConfirmation,
     .minimum = 0,
     .maximum = 0,
     .cli_operand_help = "confirm that the flash is to be erased",
     .cli_examples = "format --yes",
     .cli_sent = "",
     .cli_unconfirmed = "this erases the display's flash; confirm with --yes",
     .window_button = "btn_Format",
     .window_page = "tsDownloadFile"},
});

// Every setting has its row, at the place of its FramedSetting value, and a command at least;
// each command names the field its encoding sends.
constexpr bool EverySettingInItsPlace() {
  for (size_t i = 0; i < kFramedSettings.size(); ++i) {
    if (static_cast<size_t>(kFramedSettings[i].id) != i) return false;
    if (kFramedSettings[i].commands.empty()) return false;
    for (const SettingCommand& command : kFramedSettings[i].commands) {
      const bool text = command.encoding == SettingEncoding::kTextThenZero;
      const bool none = command.encoding == SettingEncoding::kNone;
      if ((command.text != nullptr) != text || (command.number != nullptr) != (!text && !none)) {
        return false;
      }
    }
  }
  return kFramedSettings.size() == static_cast<size_t>(FramedSetting::kFormat) + 1;
}
static_assert(EverySettingInItsPlace());

constexpr const FramedSettingRow& FramedSettingOf(FramedSetting id) {
  return kFramedSettings[static_cast<size_t>(id)];
}

// The bytes a framed command puts on the line (a one-shot form's, as OneShotBytes gives them).
ByteString SettingCommandBytes(const SettingCommand& command, const SettingValues& values);

// One exchange of one command: a framed command on LinkPort, a one-shot form on CommandPort. True
// on success with the write's message; otherwise the open or write failure text.
bool SendSettingCommand(const SettingCommand& command, const SettingValues& values,
                        WideText& message);

// Sends the setting's commands in order, with the row's pause between them (no handshake: the
// caller runs it first when the row asks). False at the first that fails, with its message; then
// `failed` (when given) holds that command's index, and the commands before it went out.
bool SendFramedSetting(FramedSetting id, const SettingValues& values, WideText& message,
                       size_t* failed = nullptr);

// The values a settings record gives the settings of the record (what apply sends, from the
// record as the window holds it once loaded: RecordAsSent).
SettingValues SettingValuesOf(const TDisplayInfo& record);

}  // namespace vistrel
