// The settings table's commands (protocol/FramedSettings.h): one command for each row that names
// one, its usage, help and examples from the row, its value taken as the row's operand says, and
// sent after the handshake when the row asks for it, as the window's Setting buttons do.

#include <memory>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "HandshakeFirst.h"
#include "catalogue/untDefine.h"
#include "protocol/FramedSettings.h"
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

// What a setting's command line gave.
struct SettingArgs {
  std::string name;  // kCommandModeName, kBaudRateName
  int level = 0;     // kLevel
  bool confirmed = false;
  std::string line1;  // kWelcomeLines
  std::string line2;
  std::string code_page = "CP437";
  bool no_scroll1 = false;
  bool no_scroll2 = false;
};

std::string UsageOf(const FramedSettingRow& row) {
  const std::string command(row.cli_command);
  switch (row.operand) {
    case SettingOperand::kConfirmation:
      return command + " --yes";
    case SettingOperand::kCommandModeName:
      return command + " NAME";
    case SettingOperand::kBaudRateName:
      return command + " RATE";
    case SettingOperand::kLevel:
      return command + " LEVEL";
    case SettingOperand::kWelcomeLines:
      break;
  }
  return command + " [--codepage NAME] [--no-scroll1] [--no-scroll2] [--] LINE1 LINE2";
}

// A list of names after the row's words for them ("a command set: LD220, ..."), or alone.
std::string NamesHelp(const FramedSettingRow& row, const std::vector<std::string>& names) {
  if (row.cli_operand_help.empty()) return JoinNames(names);
  return std::string(row.cli_operand_help) + ": " + JoinNames(names);
}

void AddOperand(CLI::App& command, const FramedSettingRow& row, SettingArgs& args) {
  const std::string help(row.cli_operand_help);
  switch (row.operand) {
    case SettingOperand::kConfirmation:
      command.add_flag("--yes", args.confirmed, help);
      break;
    case SettingOperand::kCommandModeName: {
      const std::vector<std::string> names = NamesOf(CommandModes, kCommandName);
      command.add_option("NAME", args.name, NamesHelp(row, names))
          ->required()
          ->transform(OneOf(names, "command mode"));
      break;
    }
    case SettingOperand::kBaudRateName: {
      const std::vector<std::string> names = NamesOf(BaudRates, kBaudRateName);
      command.add_option("RATE", args.name, NamesHelp(row, names))
          ->required()
          ->transform(OneOf(names, "baud rate"));
      break;
    }
    case SettingOperand::kLevel:
      command.add_option("LEVEL", args.level, help)
          ->required()
          ->transform(NumberIn(row.minimum, row.maximum));
      break;
    case SettingOperand::kWelcomeLines:
      command.add_option("LINE1", args.line1, "at most 20 characters, padded with blanks")
          ->required()
          ->check(WelcomeLine(kLine1Width));
      command.add_option("LINE2", args.line2, "at most 60 characters, padded with blanks")
          ->required()
          ->check(WelcomeLine(kLine2Width));
      command
          .add_option("--codepage", args.code_page, "the code page of the lines (default CP437)")
          ->type_name("NAME")
          ->transform(OneOf(NamesOf(CodePages, kCodePageName), "code page"));
      command.add_flag("--no-scroll1", args.no_scroll1, "line 1 does not scroll");
      command.add_flag("--no-scroll2", args.no_scroll2, "line 2 does not scroll");
      break;
  }
}

// The welcome lines padded and in their code page (the characters it lacks named first), and the
// scroll byte.
void TakeWelcomeLines(const SettingArgs& args, SettingValues& values) {
  const int windows_code_page =
      CodePages[static_cast<size_t>(RowNamed(CodePages, kCodePageName, args.code_page))]
          .CodePageName;
  WarnNotInCodePage(Utf8ToWide(args.line1 + args.line2), windows_code_page, args.code_page);
  values.line1 =
      WideToCodePage(PadRight(Utf8ToWide(args.line1), kLine1Width, u' '), windows_code_page);
  values.line2 =
      WideToCodePage(PadRight(Utf8ToWide(args.line2), kLine2Width, u' '), windows_code_page);
  values.scroll = kWelcomeSet;
  if (args.no_scroll1) values.scroll |= kLine1Fixed;
  if (args.no_scroll2) values.scroll |= kLine2Fixed;
}

// The operand as the values the row's first command reads.
SettingValues ValuesOf(const FramedSettingRow& row, const SettingArgs& args) {
  SettingValues values;
  const SettingNumber number = row.commands.front().number;
  switch (row.operand) {
    case SettingOperand::kConfirmation:
      break;
    case SettingOperand::kCommandModeName:
      values.*number = CommandModeCodeOfRow(RowNamed(CommandModes, kCommandName, args.name));
      break;
    case SettingOperand::kBaudRateName:
      values.*number = BaudRateCodeOfRow(RowNamed(BaudRates, kBaudRateName, args.name));
      break;
    case SettingOperand::kLevel:
      values.*number = args.level;
      break;
    case SettingOperand::kWelcomeLines:
      TakeWelcomeLines(args, values);
      break;
  }
  return values;
}

int RunSetting(const CLI::App& command, const FramedSettingRow& row, const SettingArgs& args) {
  if (row.operand == SettingOperand::kConfirmation && !args.confirmed) {
    return UsageError(command, std::string(row.cli_unconfirmed));
  }
  const SettingValues values = ValuesOf(row, args);
  const bool verified = !row.handshake_first || HandshakeFirst();
  WideText message;
  if (!SendFramedSetting(row.id, values, message)) return Fail(message);
  if (!row.handshake_first) return kExitOk;
  return SettingsSent(verified, std::string(row.cli_sent));
}

void AddSettingCommand(CommandTable& table, const FramedSettingRow& row) {
  auto args = std::make_shared<SettingArgs>();
  auto command = std::make_shared<CLI::App*>(nullptr);
  *command = &table.Add(std::string(row.cli_command), std::string(row.cli_help),
                        {UsageOf(row), ExamplesAfterPort(row.cli_examples)},
                        [command, &row, args] { return RunSetting(**command, row, *args); });
  AddOperand(**command, row, *args);
}

}  // namespace

void AddFramedSettingCommands(CommandTable& table) {
  for (const FramedSettingRow& row : kFramedSettings) {
    if (!row.cli_command.empty()) AddSettingCommand(table, row);
  }
}

}  // namespace vistrel::cli
