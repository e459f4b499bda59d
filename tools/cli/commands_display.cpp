// The one-shot display commands and the port list.

#include <array>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "catalogue/untDefine.h"
#include "display/RangeTests.h"
#include "display/untVFD.h"
#include "serial/untComm.h"
#include "support/untPublic.h"

namespace vistrel::cli {
namespace {

int RunPorts(bool json) {
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message)) return Fail(message);
  if (json) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& port : ports) names.push_back(WideToUtf8(port));
    std::cout << nlohmann::json{{"ports", names}}.dump(2) << "\n";
    return kExitOk;
  }
  for (const auto& port : ports) std::cout << WideToUtf8(port) << "\n";
  return kExitOk;
}

std::vector<std::string> CodePageNames() {
  std::vector<std::string> names;
  for (const auto& row : CodePages) names.emplace_back(row.DisplayName);
  return names;
}

// The Windows code page of the CodePages row with that name (as the validator spelled it).
int WindowsCodePageOf(const std::string& name) {
  for (const auto& row : CodePages) {
    if (row.DisplayName == name) return row.CodePageName;
  }
  return CodePages.front().CodePageName;
}

struct TextArgs {
  std::string text;
  std::vector<int> at;  // ROW COLUMN, or empty
  std::string code_page = "CP437";
};

int RunText(const TextArgs& args) {
  const WideText text = Utf8ToWide(args.text);
  const int windows_code_page = WindowsCodePageOf(args.code_page);
  WarnNotInCodePage(text, windows_code_page, args.code_page);
  const ByteString bytes = WideToCodePage(text, windows_code_page);
  WideText message;
  const bool ok = args.at.empty() ? DisplayText(bytes, message)
                                  : DisplayTextAt(static_cast<uint8_t>(args.at[0]),
                                                  static_cast<uint8_t>(args.at[1]), bytes, message);
  return Report(ok, message);
}

std::vector<std::string> RangeStarts() {
  std::vector<std::string> starts;
  for (const auto& test : kRangeTests) starts.emplace_back(test.start);
  return starts;
}

int RunRange(const std::string& start) {
  const RangeTest* test = RangeTestStartingAt(start);
  if (test == nullptr)
    return kExitUsage;  // the validator lets only the starts of the table through
  WideText message;
  return Report(SendRawBytes(HexToBytes(ByteString(test->hex)), message), message);
}

// interchar and codepage: NUMBER [--esc], mode 1 or the Esc/POS form.
void AddNumbered(CommandTable& table, const char* name, const char* description,
                 const char* examples,
                 bool (*send)(uint8_t number, uint8_t mode, WideText& message)) {
  struct Args {
    int number = 0;
    bool esc = false;
  };
  auto args = std::make_shared<Args>();
  CLI::App& command = table.Add(
      name, description, {std::string(name) + " [--esc] [--] NUMBER", examples}, [args, send] {
        WideText message;
        return Report(send(static_cast<uint8_t>(args->number), args->esc ? 0 : 1, message),
                      message);
      });
  command.add_option("NUMBER", args->number, "the display's number, 0 to 255 (or hex with 0x)")
      ->required()
      ->transform(NumberIn(0, 255));
  command.add_flag("--esc", args->esc, "send the Esc/POS form instead");
}

void AddTextCommand(CommandTable& table) {
  auto args = std::make_shared<TextArgs>();
  CLI::App& command =
      table.Add("text", "show a text (UTF-8, converted to the code page, default CP437)",
                {"text [--at ROW COLUMN] [--codepage NAME] [--] TEXT",
                 "  vistrel-cli --port COM3 text \"HELLO\"\n"
                 "  vistrel-cli --port COM3 text --at 2 5 --codepage WCP1252 \"Price 10\"\n"
                 "  vistrel-cli --port COM3 text -- --at      (a text that begins with -)\n"},
                [args] { return RunText(*args); });
  command.add_option("TEXT", args->text, "at most its first 40 bytes are shown")->required();
  command.add_option("--at", args->at, "row 1 or 2, column 1 to 20")
      ->expected(2)
      ->type_name("ROW COLUMN")
      ->transform(NumberIn(1, 2).application_index(0))
      ->transform(NumberIn(1, 20).application_index(1));
  command.add_option("--codepage", args->code_page, "the display's code page (CP437 unless given)")
      ->type_name("NAME")
      ->transform(OneOf(CodePageNames(), "code page"));
}

}  // namespace

void AddDisplayCommands(CommandTable& table) {
  auto ports_json = std::make_shared<bool>(false);
  table
      .Add("ports", "list the serial ports, one a line",
           {"ports [--json]", "  vistrel-cli ports\n  vistrel-cli ports --json\n"},
           [ports_json] { return RunPorts(*ports_json); })
      .add_flag("--json", *ports_json, "print {\"ports\": [names]} instead");

  AddTextCommand(table);

  auto line = std::make_shared<bool>(false);
  table
      .Add("clear", "clear the display (0C), or with --line the current line (18)",
           {"clear [--line]", "  vistrel-cli --port COM3 clear\n"},
           [line] {
             WideText message;
             return Report(ClearDisplay(*line ? 1 : 0, message), message);
           })
      .add_flag("--line", *line, "clear the current line only");

  table.Add("restart", "restart the display", {"restart", "  vistrel-cli --port COM3 restart\n"},
            [] {
              WideText message;
              return Report(RestartDisplay(message), message);
            });

  auto level = std::make_shared<int>(0);
  table
      .Add("brightness", "set the brightness, 1 to 4 (no handshake)",
           {"brightness LEVEL", "  vistrel-cli --port COM3 brightness 4\n"},
           [level] {
             WideText message;
             return Report(SetBrightness(static_cast<uint8_t>(*level), message), message);
           })
      .add_option("LEVEL", *level, "1 (20%) to 4 (100%)")
      ->required()
      ->transform(NumberIn(1, 4));

  AddNumbered(
      table, "interchar", "select the international character set (02 05, or 1B 52)",
      "  vistrel-cli --port COM3 interchar 2\n  vistrel-cli --port COM3 interchar 2 --esc\n",
      SetInterChar);
  AddNumbered(table, "codepage", "select the code page (02 06, or 1B 74)",
              "  vistrel-cli --port COM3 codepage 19\n  vistrel-cli --port COM3 codepage 0x13\n",
              SetCodePage);

  auto hex = std::make_shared<std::string>();
  table
      .Add("raw", "send the bytes given in hexadecimal",
           {"raw HEX", "  vistrel-cli --port COM3 raw 1B40\n"},
           [hex] {
             WideText message;
             return Report(SendRawBytes(HexToBytes(*hex), message), message);
           })
      .add_option("HEX", *hex, "two hexadecimal digits a byte")
      ->required()
      ->check(HexBytes());

  auto start = std::make_shared<std::string>();
  table
      .Add("range", "show 32 character codes from the given one (a range test)",
           {"range 20|40|60|80|A0|C0|E0", "  vistrel-cli --port COM3 range A0\n"},
           [start] { return RunRange(*start); })
      .add_option("START", *start, "the first code, in hexadecimal")
      ->required()
      ->transform(OneOf(RangeStarts(), "range"));
}

}  // namespace vistrel::cli
