// The settings file commands: the built-in defaults, a settings file shown field by field or
// written in the tool's own form, and a settings file applied to a display in the order of the
// window's Setting buttons.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "FileCheck.h"
#include "HandshakeFirst.h"
#include "catalogue/DisplaySettings.h"
#include "catalogue/SettingsCheck.h"
#include "catalogue/SettingsControls.h"
#include "catalogue/untDefine.h"
#include "protocol/FramedSettings.h"
#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/SystemLocale.h"
#include "support/clock.h"
#include "support/untPublic.h"

namespace vistrel::cli {
namespace {

// The built-in defaults, as the window's start-up loads them.
TDisplayInfo DefaultRecord() {
  TDisplayInfo record;
  ReadSettingsJson(DefaultSettingsJson(), record, SystemAnsiCodePage());
  record.back_light_set = BrightnessLevelForBackLight(record.back_light);
  return record;
}

// Reads a settings file over the record as "Load Setting" does, with the same check; false with
// the message the window would show and, for a file it refuses, one line for each problem.
bool LoadSettingsFile(const std::string& path, TDisplayInfo& record, WideText& message) {
  if (SettingsFileTooLarge(path)) {
    message = kSettingsFileTooLarge;
    return false;
  }
  std::string problem;
  if (!CheckInputFile(path, 0, kSettingsFileSizeLimit, problem)) {
    message = WideText(kLoadSettingsError) + u" " + Utf8ToWide(problem);
    return false;
  }
  const int ansi_code_page = SystemAnsiCodePage();
  const WideText text = ReadSettingsFileText(path, ansi_code_page);
  if (text.empty()) {
    message = kLoadSettingsError;
    return false;
  }
  const SettingsLoad load = LoadSettingsText(text, record, ansi_code_page);
  switch (load.outcome) {
    case SettingsLoad::Outcome::kLoaded:
      return true;
    case SettingsLoad::Outcome::kNotParsed:
      message = kParsingFailed;
      return false;
    case SettingsLoad::Outcome::kRefused:
      break;
  }
  message = kLoadSettingsError;
  for (const std::string& line : load.problems) message += u"\n" + Utf8ToWide(line);
  return false;
}

// Record bytes as text: read through the Windows code page of the record's display code page
// (the ANSI code page when the table has no such row).
std::string BytesText(const ByteString& bytes, uint8_t display_code_page) {
  const int row = IndexOfCodePage(CodePages, LastRow(CodePages), display_code_page);
  const int code_page =
      row >= 0 ? CodePages[static_cast<size_t>(row)].CodePageName : SystemAnsiCodePage();
  return bytes.empty() ? std::string() : WideToUtf8(CodePageToWide(bytes, code_page));
}

// Every field of the record in its order, numbers as they are, byte strings as their text and
// their bytes in hex.
nlohmann::ordered_json RecordJson(const TDisplayInfo& r) {
  const auto bytes = [&r](const ByteString& value) {
    return nlohmann::ordered_json{{"text", BytesText(value, r.Expand_Char_No)},
                                  {"hex", BytesToHex(value)}};
  };
  return nlohmann::ordered_json{
      {"temp1", r.temp1},
      {"Baud_Rate", r.Baud_Rate},
      {"temp2", r.temp2},
      {"Char_No", r.Char_No},
      {"Expand_Char_No", r.Expand_Char_No},
      {"Comm_No", r.Comm_No},
      {"wel_mess1", bytes(r.wel_mess1)},
      {"wel_mess2", bytes(r.wel_mess2)},
      {"font_Foreground_color_565", r.font_Foreground_color_565},
      {"font_Background_color_565", r.font_Background_color_565},
      {"font_Foreground_color_888", r.font_Foreground_color_888},
      {"font_Background_color_888", r.font_Background_color_888},
      {"back_light", r.back_light},
      {"back_light_set", r.back_light_set},
      {"pic_reg", r.pic_reg},
      {"pic_reg_lo", r.pic_reg_lo},
      {"pic_reg_hi", r.pic_reg_hi},
      {"line_mode", r.line_mode},
      {"bm_back_rgb_565", r.bm_back_rgb_565},
      {"bm_font_rgb_565", r.bm_font_rgb_565},
      {"tp_back_rgb_565", r.tp_back_rgb_565},
      {"tp_font_rgb_565", r.tp_font_rgb_565},
      {"bm_back_rgb_888", r.bm_back_rgb_888},
      {"bm_font_rgb_888", r.bm_font_rgb_888},
      {"tp_back_rgb_888", r.tp_back_rgb_888},
      {"tp_font_rgb_888", r.tp_font_rgb_888},
      {"tp_mode", r.tp_mode},
      {"main_str", bytes(r.main_str)},
      {"into_lun_bo", r.into_lun_bo},
      {"lun_time", r.lun_time},
  };
}

// The plain form: "name: value" a line; byte strings as "text" (n bytes: hex), the text escaped.
void PrintRecord(const TDisplayInfo& record) {
  const nlohmann::ordered_json fields = RecordJson(record);
  for (const auto& [name, value] : fields.items()) {
    if (value.is_object()) {
      const std::string hex = value["hex"];
      std::cout << name << ": \""
                << EscapeControls(value["text"].get<std::string>(), EscapeFor::kQuotedText)
                << "\" (" << hex.size() / 2 << " bytes: " << hex << ")\n";
    } else {
      std::cout << name << ": " << value.dump() << "\n";
    }
  }
}

int RunSettingsShow(const std::string& path, bool json) {
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (!LoadSettingsFile(path, record, message)) return Fail(message);
  if (json) {
    // The JSON writer escapes C0 itself; DEL and C1 it leaves as they are.
    std::cout << EscapeControls(RecordJson(record).dump(2), EscapeFor::kJsonText) << "\n";
  } else {
    PrintRecord(record);
  }
  return kExitOk;
}

struct WriteArgs {
  std::string file;
  std::string from;
  CLI::Option* from_option = nullptr;
};

// A name that says which file to write: not empty, not a folder.
std::string SettingsFileNameProblem(const std::string& name) {
  if (name.empty()) return "FILE is empty; give the name of the settings file to write";
  namespace fs = std::filesystem;
  const fs::path path = PathFromUtf8(name);
  std::error_code ec;
  if (!path.has_filename() || path.filename() == "." || path.filename() == ".." ||
      fs::is_directory(path, ec)) {
    return EscapeControls(name) + " names a folder; give the name of a file in it";
  }
  return {};
}

int RunSettingsWrite(const CLI::App& command, const WriteArgs& args) {
  if (const std::string problem = SettingsFileNameProblem(args.file); !problem.empty()) {
    return UsageError(command, problem);
  }
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (args.from_option->count() > 0 && !LoadSettingsFile(args.from, record, message)) {
    return Fail(message);
  }
  // The full file name, as the window's Save Setting reports it.
  const std::string path =
      Utf8FromPath(std::filesystem::absolute(PathFromUtf8(FixSettingsFileName(args.file))));
  // What Save Setting writes once the window has loaded the same record.
  if (!WriteSettingsFile(path, RecordAsSent(record), SystemAnsiCodePage(), message)) {
    return Fail(message);
  }
  std::cout << WideToUtf8(kSaveSettingsSuccess) << EscapeControls(path) << "\n";
  return kExitOk;
}

// Sends the record's settings in the order of the settings table (the window's Setting buttons),
// each value as its button sends it once the window has loaded the record (RecordAsSent), with
// the table's pause after each; false after the first failure, printed with the failing command.
bool SendRecord(const TDisplayInfo& loaded) {
  const SettingValues values = SettingValuesOf(RecordAsSent(loaded));
  const FramedSettingRow* sent = nullptr;
  for (const FramedSettingRow& row : kFramedSettings) {
    if (!row.in_record) continue;
    if (sent != nullptr) CurrentClock().SleepMs(sent->pause_after_ms);
    sent = &row;
    WideText message;
    size_t failed = 0;
    if (!SendFramedSetting(row.id, values, message, &failed)) {
      std::cerr << row.commands[failed].what << ": ";
      Fail(message);
      return false;
    }
  }
  return true;
}

int RunApply(const std::string& path) {
  TDisplayInfo record = DefaultRecord();
  WideText message;
  if (!LoadSettingsFile(path, record, message)) {
    Fail(message);
    std::cerr << "vistrel-cli apply: nothing was sent\n";
    return kExitFailed;
  }
  // As the window's Setting buttons: say why the handshake failed and go on all the same.
  const bool verified = HandshakeFirst();
  if (!SendRecord(record)) return kExitFailed;
  if (!verified) return SettingsSent(false, "the settings were");
  std::cout << "Done!\n";
  return kExitOk;
}

void AddSettingsWrite(CommandTable& table, CLI::App& settings) {
  auto args = std::make_shared<WriteArgs>();
  auto write = std::make_shared<CLI::App*>(nullptr);
  *write = &table.Add(settings, "write",
                      "write a settings file in the tool's form (the defaults, or FILE2's)",
                      {"settings write FILE [--from FILE2]",
                       "  vistrel-cli settings write shop.ini\n"
                       "  vistrel-cli settings write shop.ini --from edited.json\n"},
                      [args, write] { return RunSettingsWrite(**write, *args); });
  (*write)
      ->add_option("FILE", args->file, "the file to write; its extension becomes .ini")
      ->required();
  args->from_option =
      (*write)
          ->add_option("--from", args->from, "a settings file whose keys replace the defaults")
          ->type_name("FILE2");
}

}  // namespace

void AddSettingsCommands(CommandTable& table) {
  CLI::App& settings = table.Add(
      "settings", "print the default settings, show a settings file, or write one",
      {"settings default | settings show FILE [--json] | settings write FILE [--from FILE2]", ""},
      {});
  settings.require_subcommand(1);

  table.Add(settings, "default", "print the built-in default settings text",
            {"settings default", "  vistrel-cli settings default\n"}, [] {
              std::cout << WideToUtf8(DefaultSettingsJson()) << "\n";
              return kExitOk;
            });

  struct ShowArgs {
    std::string file;
    bool json = false;
  };
  auto show = std::make_shared<ShowArgs>();
  CLI::App& show_command = table.Add(
      settings, "show", "show every field of a settings file read over the defaults",
      {"settings show FILE [--json]",
       "  vistrel-cli settings show shop.ini\n  vistrel-cli settings show shop.ini --json\n"},
      [show] { return RunSettingsShow(show->file, show->json); });
  show_command.add_option("FILE", show->file, "the settings file")->required();
  show_command.add_flag("--json", show->json, "print the fields as one JSON object");

  AddSettingsWrite(table, settings);

  auto file = std::make_shared<std::string>();
  table
      .Add("apply", "send a settings file's settings to the display, after the handshake",
           {"apply FILE", "  vistrel-cli --port COM3 apply shop.ini\n"},
           [file] { return RunApply(*file); })
      .add_option("FILE", *file,
                  "the settings file; a value the display does not offer is refused before "
                  "anything is sent")
      ->required();
}

}  // namespace vistrel::cli
