// The port list and the display's one-shot commands: a command for each command of the one-shot
// table (display/OneShotCommands.h), its second forms as switches, and the range tests.

#include <algorithm>
#include <deque>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "catalogue/untDefine.h"
#include "display/OneShotCommands.h"
#include "display/RangeTests.h"
#include "display/untVFD.h"
#include "serial/untComm.h"
#include "support/EscapedText.h"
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
    // The writer escapes C0 itself; DEL and C1 in a name are escaped here, as settings show does.
    std::cout << EscapeControls(nlohmann::json{{"ports", names}}.dump(2), EscapeFor::kJsonText)
              << "\n";
    return kExitOk;
  }
  for (const auto& port : ports) std::cout << EscapeControls(WideToUtf8(port)) << "\n";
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

// What a one-shot command was given on its command line.
struct OneShotArgs {
  std::string text;
  std::vector<int> at;  // ROW COLUMN, or empty
  std::string code_page = "CP437";
  int number = 0;
  std::string hex;
  std::deque<bool> switched;  // per second form: its switch was given
};

// A command of the one-shot table: its own form and its second forms (chosen by a switch).
struct OneShotForms {
  const OneShotCommand* own = nullptr;
  std::vector<const OneShotCommand*> second;
};

// The form the command line chose: the first second form whose switch was given, else its own.
const OneShotCommand& ChosenForm(const OneShotForms& forms, const OneShotArgs& args) {
  for (size_t i = 0; i < forms.second.size(); ++i) {
    const bool given = forms.second[i]->argument == OneShotArgument::kPositionText
                           ? !args.at.empty()
                           : args.switched[i];
    if (given) return *forms.second[i];
  }
  return *forms.own;
}

int RunOneShot(const OneShotForms& forms, const OneShotArgs& args) {
  const OneShotCommand& form = ChosenForm(forms, args);
  OneShotValues values;
  values.number = args.number;
  if (form.argument == OneShotArgument::kText || form.argument == OneShotArgument::kPositionText) {
    const WideText text = Utf8ToWide(args.text);
    const int windows_code_page = WindowsCodePageOf(args.code_page);
    WarnNotInCodePage(text, windows_code_page, args.code_page);
    values.bytes = WideToCodePage(text, windows_code_page);
    if (!args.at.empty()) {
      values.row = args.at[0];
      values.column = args.at[1];
    }
  } else if (form.argument == OneShotArgument::kBytes) {
    values.bytes = HexToBytes(args.hex);
  }
  WideText message;
  return Report(SendOneShot(form.id, values, message), message);
}

// The argument's name in the usage line; empty for a form without one.
std::string ArgumentName(OneShotArgument argument) {
  switch (argument) {
    case OneShotArgument::kNumber:
      return "NUMBER";
    case OneShotArgument::kLevel:
      return "LEVEL";
    case OneShotArgument::kText:
      return "TEXT";
    case OneShotArgument::kBytes:
      return "HEX";
    case OneShotArgument::kNone:
    case OneShotArgument::kPositionText:
      break;
  }
  return "";
}

// "codepage [--esc] [--] NUMBER": the switches, then the argument (after "--" when switches may
// come before it).
std::string UsageOf(const OneShotForms& forms) {
  std::string usage(forms.own->cli_command);
  for (const OneShotCommand* form : forms.second) {
    usage += " [" + std::string(form->cli_switch) +
             (form->argument == OneShotArgument::kPositionText ? " ROW COLUMN]" : "]");
  }
  if (forms.own->argument == OneShotArgument::kText) usage += " [--codepage NAME]";
  const std::string argument = ArgumentName(forms.own->argument);
  if (!argument.empty()) usage += (forms.second.empty() ? " " : " [--] ") + argument;
  return usage;
}

// The command's argument as the command line takes it.
void AddArgument(CLI::App& command, const OneShotCommand& own, OneShotArgs& args) {
  const std::string help(own.cli_argument);
  switch (own.argument) {
    case OneShotArgument::kNumber:
    case OneShotArgument::kLevel:
      command.add_option(ArgumentName(own.argument), args.number, help)
          ->required()
          ->transform(NumberIn(own.minimum, own.maximum));
      break;
    case OneShotArgument::kText:
      command.add_option("TEXT", args.text, help)->required();
      break;
    case OneShotArgument::kBytes:
      command.add_option("HEX", args.hex, help)->required()->check(HexBytes());
      break;
    case OneShotArgument::kNone:
    case OneShotArgument::kPositionText:
      break;
  }
}

void AddSwitch(CLI::App& command, const OneShotCommand& form, OneShotArgs& args, size_t index) {
  const std::string name(form.cli_switch);
  const std::string help(form.cli_help);
  if (form.argument == OneShotArgument::kPositionText) {
    command.add_option(name, args.at, help)
        ->expected(2)
        ->type_name("ROW COLUMN")
        ->transform(NumberIn(1, kTextRows).application_index(0))
        ->transform(NumberIn(1, kTextColumns).application_index(1));
  } else {
    command.add_flag(name, args.switched[index], help);
  }
}

void AddOneShotCommand(CommandTable& table, const OneShotForms& forms) {
  auto args = std::make_shared<OneShotArgs>();
  args->switched.assign(forms.second.size(), false);
  const OneShotCommand& own = *forms.own;
  CLI::App& command = table.Add(std::string(own.cli_command), std::string(own.cli_help),
                                {UsageOf(forms), ExamplesAfterPort(own.cli_examples)},
                                [forms, args] { return RunOneShot(forms, *args); });
  AddArgument(command, own, *args);
  for (size_t i = 0; i < forms.second.size(); ++i) AddSwitch(command, *forms.second[i], *args, i);
  if (own.argument == OneShotArgument::kText) {
    command
        .add_option("--codepage", args->code_page, "the display's code page (CP437 unless given)")
        ->type_name("NAME")
        ->transform(OneOf(CodePageNames(), "code page"));
  }
}

// The one-shot table's commands in its order, each with its second forms.
std::vector<OneShotForms> OneShotCommandsOfTable() {
  std::vector<OneShotForms> commands;
  for (const OneShotCommand& row : kOneShotCommands) {
    auto same = std::find_if(commands.begin(), commands.end(), [&row](const OneShotForms& forms) {
      return forms.own->cli_command == row.cli_command;
    });
    if (row.cli_switch.empty()) {
      commands.push_back({&row, {}});
    } else if (same != commands.end()) {
      same->second.push_back(&row);
    }
  }
  return commands;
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

}  // namespace

void AddDisplayCommands(CommandTable& table) {
  auto ports_json = std::make_shared<bool>(false);
  table
      .Add("ports", "list the serial ports, one a line",
           {"ports [--json]", "  vistrel-cli ports\n  vistrel-cli ports --json\n"},
           [ports_json] { return RunPorts(*ports_json); })
      .add_flag("--json", *ports_json, "print {\"ports\": [names]} instead");

  for (const OneShotForms& forms : OneShotCommandsOfTable()) AddOneShotCommand(table, forms);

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
