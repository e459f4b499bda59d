// The settings file commands: the built-in defaults, a settings file shown field by field or
// written in the tool's own form, and a settings file applied to a display in the order of the
// window's Setting buttons.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "HandshakeFirst.h"
#include "catalogue/DisplaySettings.h"
#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/untLCD.h"
#include "support/SystemLocale.h"
#include "support/clock.h"
#include "support/untPublic.h"

namespace vistrel::cli {
namespace {

using Args = std::vector<std::string>;

constexpr int kStepPauseMs = 500;        // the window's pause between the welcome-message steps
constexpr uint8_t kSetFromSettings = 1;  // mode of the character-set and code-page commands

// The built-in defaults, as the window's start-up loads them.
TDisplayInfo DefaultRecord() {
  TDisplayInfo record;
  ReadSettingsJson(DefaultSettingsJson(), record, SystemAnsiCodePage());
  record.back_light_set = BrightnessLevelForBackLight(record.back_light);
  return record;
}

// Reads a settings file over the record as "Load Setting" does; false with the message the
// window would show (the error's own text for a member that cannot be read).
bool LoadSettingsFile(const std::string& path, TDisplayInfo& record, WideText& message) {
  const int ansi_code_page = SystemAnsiCodePage();
  const WideText text = ReadSettingsFileText(path, ansi_code_page);
  if (text.empty()) {
    message = kLoadSettingsError;
    return false;
  }
  try {
    ReadSettingsJson(text, record, ansi_code_page);
  } catch (const SettingsParseError&) {
    message = kParsingFailed;
    return false;
  } catch (const SettingsValueError& error) {
    message = Utf8ToWide(error.what());
    return false;
  }
  record.back_light_set = BrightnessLevelForBackLight(record.back_light);
  return true;
}

// The text of welcome-line or other record bytes: read through the Windows code page of the
// record's display code page (the ANSI code page when the table has no such row), and in hex.
std::string BytesField(const ByteString& bytes, uint8_t display_code_page) {
  const int row =
      IndexOfCodePage(CodePages, static_cast<int>(CodePages.size()) - 1, display_code_page);
  const int code_page =
      row >= 0 ? CodePages[static_cast<size_t>(row)].CodePageName : SystemAnsiCodePage();
  const WideText text = bytes.empty() ? WideText() : CodePageToWide(bytes, code_page);
  return "\"" + WideToUtf8(text) + "\" (" + std::to_string(bytes.size()) +
         " bytes: " + BytesToHex(bytes) + ")";
}

void PrintRecord(const TDisplayInfo& r) {
  const auto line = [](const char* name, long long value) {
    std::cout << name << ": " << value << "\n";
  };
  line("temp1", r.temp1);
  line("Baud_Rate", r.Baud_Rate);
  line("temp2", r.temp2);
  line("Char_No", r.Char_No);
  line("Expand_Char_No", r.Expand_Char_No);
  line("Comm_No", r.Comm_No);
  std::cout << "wel_mess1: " << BytesField(r.wel_mess1, r.Expand_Char_No) << "\n";
  std::cout << "wel_mess2: " << BytesField(r.wel_mess2, r.Expand_Char_No) << "\n";
  line("font_Foreground_color_565", r.font_Foreground_color_565);
  line("font_Background_color_565", r.font_Background_color_565);
  line("font_Foreground_color_888", r.font_Foreground_color_888);
  line("font_Background_color_888", r.font_Background_color_888);
  line("back_light", r.back_light);
  line("back_light_set", r.back_light_set);
  line("pic_reg", r.pic_reg);
  line("pic_reg_lo", r.pic_reg_lo);
  line("pic_reg_hi", r.pic_reg_hi);
  line("line_mode", r.line_mode);
  line("bm_back_rgb_565", r.bm_back_rgb_565);
  line("bm_font_rgb_565", r.bm_font_rgb_565);
  line("tp_back_rgb_565", r.tp_back_rgb_565);
  line("tp_font_rgb_565", r.tp_font_rgb_565);
  line("bm_back_rgb_888", r.bm_back_rgb_888);
  line("bm_font_rgb_888", r.bm_font_rgb_888);
  line("tp_back_rgb_888", r.tp_back_rgb_888);
  line("tp_font_rgb_888", r.tp_font_rgb_888);
  line("tp_mode", r.tp_mode);
  std::cout << "main_str: " << BytesField(r.main_str, r.Expand_Char_No) << "\n";
  line("into_lun_bo", r.into_lun_bo);
  line("lun_time", r.lun_time);
}

int RunSettingsDefault() {
  std::cout << WideToUtf8(DefaultSettingsJson()) << "\n";
  return kExitOk;
}

int RunSettingsShow(const std::string& path) {
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (!LoadSettingsFile(path, record, message)) return Fail(message);
  PrintRecord(record);
  return kExitOk;
}

int RunSettingsWrite(const Args& given) {
  Args args = given;
  Args from;
  bool has_from = false;
  if (!TakeOption(args, "--from", 1, from, has_from)) {
    return UsageError(CommandNamed("settings"), "--from takes a settings file");
  }
  if (args.size() != 1) return UsageError(CommandNamed("settings"), "write takes one FILE");
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (has_from && !LoadSettingsFile(from[0], record, message)) return Fail(message);
  const std::string path = FixSettingsFileName(args[0]);
  if (!WriteSettingsFile(path, record, SystemAnsiCodePage(), message)) return Fail(message);
  std::cout << WideToUtf8(kSaveSettingsSuccess) << path << "\n";
  return kExitOk;
}

int RunSettings(const Args& args) {
  if (args.empty()) return UsageError(CommandNamed("settings"), "give default, show or write");
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "default" && rest.empty()) return RunSettingsDefault();
  if (args[0] == "show" && rest.size() == 1) return RunSettingsShow(rest[0]);
  if (args[0] == "write") return RunSettingsWrite(rest);
  return UsageError(CommandNamed("settings"), "unknown or incomplete: " + args[0]);
}

// One step of applying settings: true to go on; false after printing the failure.
bool Step(bool ok, const WideText& message, const char* what) {
  if (ok) return true;
  std::cerr << what << ": ";
  Fail(message);
  return false;
}

void Pause() { CurrentClock().SleepMs(kStepPauseMs); }

int RunApply(const Args& args) {
  if (args.size() != 1) return UsageError(CommandNamed("apply"), "give one settings FILE");
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (!LoadSettingsFile(args[0], record, message)) return Fail(message);
  const int command_row =
      IndexOfCommandMode(CommandModes, static_cast<int>(CommandModes.size()) - 1, record.Comm_No);
  if (command_row < 0) {
    return Fail(u"The command mode " + Utf8ToWide(std::to_string(record.Comm_No)) +
                u" is not one the display offers.");
  }

  // As the window's Setting buttons: say why the handshake failed and go on all the same.
  HandshakeFirst();
  if (!Step(SetCommandMode(command_row, message), message, "command mode")) return kExitFailed;
  Pause();
  if (!Step(SetDisplayBaudRate(record.Baud_Rate, message), message, "baud rate")) {
    return kExitFailed;
  }
  Pause();
  if (!Step(SetWelcomeLine1(record.wel_mess1, message), message, "welcome line 1")) {
    return kExitFailed;
  }
  Pause();
  if (!Step(SetWelcomeLine2(record.wel_mess2, message), message, "welcome line 2")) {
    return kExitFailed;
  }
  Pause();
  if (!Step(SetWelcomeScroll(record.temp2, message), message, "scroll")) return kExitFailed;
  Pause();
  if (!Step(SetBrightness(record.back_light_set, message), message, "brightness")) {
    return kExitFailed;
  }
  Pause();
  if (!Step(SetInterChar(record.Char_No, kSetFromSettings, message), message, "character set")) {
    return kExitFailed;
  }
  if (!Step(SetCodePage(record.Expand_Char_No, kSetFromSettings, message), message, "code page")) {
    return kExitFailed;
  }
  std::cout << "Done!\n";
  return kExitOk;
}

const RegisterCliCommand kSettings(
    {"settings", "settings default | settings show FILE | settings write FILE [--from FILE2]",
     "print the default settings, show a settings file, or write one (from the defaults or FILE2)",
     RunSettings});
const RegisterCliCommand kApply({"apply", "apply FILE",
                                 "send a settings file's settings to the display", RunApply});

}  // namespace
}  // namespace vistrel::cli
