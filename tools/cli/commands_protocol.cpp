// The framed commands: the handshake, the model query, the four settings of the Basic Setting
// page and the flash format.

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "HandshakeFirst.h"
#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/StrandedDisplay.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

constexpr uint8_t kLine1Fixed = 0x01;  // bit 1: line 1 does not scroll
constexpr uint8_t kLine2Fixed = 0x02;  // bit 2: line 2 does not scroll
constexpr uint8_t kWelcomeSet = 0x04;  // bit 3 set, bit 4 clear, as every refresh leaves them

// The names of a table's rows, and the row of a name as the validator spelled it.
template <typename Table, typename Name>
std::vector<std::string> NamesOf(const Table& table, Name name_of) {
  std::vector<std::string> names;
  for (const auto& row : table) names.emplace_back(name_of(row));
  return names;
}

template <typename Table, typename Name>
int RowNamed(const Table& table, Name name_of, const std::string& name) {
  for (size_t row = 0; row < table.size(); ++row) {
    if (name_of(table[row]) == name) return static_cast<int>(row);
  }
  return 0;
}

const auto kCommandName = [](const TCommandModes& row) { return std::string(row.CommandName); };
const auto kBaudRateName = [](const TBaudRates& row) { return std::string(row.BaudRateName); };
const auto kCodePageName = [](const TCodePages& row) { return std::string(row.DisplayName); };

int RunHandshake() {
  WideText message;
  WideText brought_back;
  const bool passed = HandshakeBringingBack(message, brought_back);
  SayBroughtBack(brought_back);
  return Report(passed, message);
}

// FindDevice on a port of its own opening; false with the message when no display answered.
bool FindDisplay(WideText& message, ByteString& model) {
  if (OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) return false;
  const bool found = FindDevice(true, message, model);
  CloseLinkPort();
  return found;
}

int RunModel(bool json) {
  WideText message;
  ByteString model;
  bool found = FindDisplay(message, model);
  // Silence (no display of another model answered): one look at the transfer rate.
  if (!found && LinkPort == 0 && message != u"Unknown model !" && CommLastOpenError() == 0) {
    WideText brought_back;
    if (BringBackStrandedDisplay(brought_back)) {
      SayBroughtBack(brought_back);
      found = FindDisplay(message, model);
    }
  }
  if (!found) return Fail(message);
  if (json) {
    std::cout << nlohmann::json{{"model", model}}.dump(2) << "\n";
  } else {
    std::cout << model << "\n";
  }
  return kExitOk;
}

int RunSetCommandMode(const std::string& name) {
  const bool verified = HandshakeFirst();
  WideText message;
  const int row = RowNamed(CommandModes, kCommandName, name);
  if (!SetCommandMode(CommandModeCodeOfRow(row), message)) return Fail(message);
  return SettingsSent(verified, "the command mode was");
}

int RunSetBaud(const std::string& name) {
  const bool verified = HandshakeFirst();
  WideText message;
  const int row = RowNamed(BaudRates, kBaudRateName, name);
  if (!SetDisplayBaudRate(BaudRateCodeOfRow(row), message)) {
    return Fail(message);
  }
  return SettingsSent(verified, "the baud rate was");
}

struct WelcomeArgs {
  std::string line1;
  std::string line2;
  std::string code_page = "CP437";
  bool no_scroll1 = false;
  bool no_scroll2 = false;
};

int RunSetWelcome(const WelcomeArgs& args) {
  const int windows_code_page =
      CodePages[static_cast<size_t>(RowNamed(CodePages, kCodePageName, args.code_page))]
          .CodePageName;
  WarnNotInCodePage(Utf8ToWide(args.line1 + args.line2), windows_code_page, args.code_page);
  const ByteString line1 =
      WideToCodePage(PadRight(Utf8ToWide(args.line1), kLine1Width, u' '), windows_code_page);
  const ByteString line2 =
      WideToCodePage(PadRight(Utf8ToWide(args.line2), kLine2Width, u' '), windows_code_page);
  uint8_t flags = kWelcomeSet;
  if (args.no_scroll1) flags |= kLine1Fixed;
  if (args.no_scroll2) flags |= kLine2Fixed;

  const bool verified = HandshakeFirst();
  WideText message;
  if (!SetWelcomeMessage(line1, line2, flags, message)) return Fail(message);
  return SettingsSent(verified, "the welcome message was");
}

int RunSetBrightness(int level) {
  const bool verified = HandshakeFirst();
  WideText message;
  if (!SetBrightness(static_cast<uint8_t>(level), message)) return Fail(message);
  return SettingsSent(verified, "the brightness was");
}

void AddSetWelcome(CommandTable& table) {
  auto args = std::make_shared<WelcomeArgs>();
  CLI::App& command =
      table.Add("set-welcome", "set the two-line welcome message after the handshake",
                {"set-welcome [--codepage NAME] [--no-scroll1] [--no-scroll2] [--] LINE1 LINE2",
                 "  vistrel-cli --port COM3 set-welcome \"*** WELCOME ***\" \"THANK YOU\"\n"
                 "  vistrel-cli --port COM3 set-welcome --codepage WCP1252 --no-scroll2 "
                 "\"Caf\xC3\xA9\" \"\"\n"},
                [args] { return RunSetWelcome(*args); });
  command.add_option("LINE1", args->line1, "at most 20 characters, padded with blanks")
      ->required()
      ->check(WelcomeLine(kLine1Width));
  command.add_option("LINE2", args->line2, "at most 60 characters, padded with blanks")
      ->required()
      ->check(WelcomeLine(kLine2Width));
  command.add_option("--codepage", args->code_page, "the code page of the lines (default CP437)")
      ->type_name("NAME")
      ->transform(OneOf(NamesOf(CodePages, kCodePageName), "code page"));
  command.add_flag("--no-scroll1", args->no_scroll1, "line 1 does not scroll");
  command.add_flag("--no-scroll2", args->no_scroll2, "line 2 does not scroll");
}

}  // namespace

void AddProtocolCommands(CommandTable& table) {
  table.Add("handshake", "prove the display with the key handshake",
            {"handshake", "  vistrel-cli --port COM3 handshake\n"}, RunHandshake);

  auto model_json = std::make_shared<bool>(false);
  table
      .Add("model", "find the display and print its model",
           {"model [--json]", "  vistrel-cli --port COM3 model\n"},
           [model_json] { return RunModel(*model_json); })
      .add_flag("--json", *model_json, "print {\"model\": name} instead");

  auto mode = std::make_shared<std::string>();
  table
      .Add("set-command-mode", "set the command set the display emulates, after the handshake",
           {"set-command-mode NAME",
            "  vistrel-cli --port COM3 set-command-mode \"EPSON Esc/POS\"\n"},
           [mode] { return RunSetCommandMode(*mode); })
      .add_option("NAME", *mode, "a command set: " + JoinNames(NamesOf(CommandModes, kCommandName)))
      ->required()
      ->transform(OneOf(NamesOf(CommandModes, kCommandName), "command mode"));

  auto rate = std::make_shared<std::string>();
  table
      .Add("set-baud", "set the display's baud rate, after the handshake",
           {"set-baud RATE", "  vistrel-cli --port COM3 set-baud 115200\n"},
           [rate] { return RunSetBaud(*rate); })
      .add_option("RATE", *rate, JoinNames(NamesOf(BaudRates, kBaudRateName)))
      ->required()
      ->transform(OneOf(NamesOf(BaudRates, kBaudRateName), "baud rate"));

  AddSetWelcome(table);

  auto level = std::make_shared<int>(0);
  table
      .Add("set-brightness", "set the brightness after the handshake, 1 to 4",
           {"set-brightness LEVEL", "  vistrel-cli --port COM3 set-brightness 2\n"},
           [level] { return RunSetBrightness(*level); })
      .add_option("LEVEL", *level, "1 (20%) to 4 (100%)")
      ->required()
      ->transform(NumberIn(1, 4));

  auto confirmed = std::make_shared<bool>(false);
  auto format = std::make_shared<CLI::App*>(nullptr);
  *format = &table.Add(
      "format", "format the display's flash (erases every file in it)",
      {"format --yes", "  vistrel-cli --port COM3 format --yes\n"}, [confirmed, format] {
        if (!*confirmed) {
          return UsageError(**format, "this erases the display's flash; confirm with --yes");
        }
        WideText message;
        return Report(FormatFlash(message), message);
      });
  (*format)->add_flag("--yes", *confirmed, "confirm that the flash is to be erased");
}

}  // namespace vistrel::cli
