#include "CliCommand.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "CommandLine.h"
#include "serial/OpenFailureHint.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/CodePageCheck.h"
#include "support/EscapedText.h"

namespace vistrel::cli {

std::string CommandPath(const CLI::App* command) {
  std::string path;
  // Climbs towards the program and puts each name in front: "write" first, then "settings write".
  // The program has no parent, which ends the loop before its own name is added.
  for (const CLI::App* at = command; at != nullptr && at->get_parent() != nullptr;
       at = at->get_parent()) {
    path = at->get_name() + (path.empty() ? "" : " " + path);
  }
  return path;
}

std::string ExamplesAfterPort(std::string_view lines) {
  std::string examples;
  while (!lines.empty()) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    examples += "  vistrel-cli --port COM3 " + std::string(lines.substr(0, end)) + "\n";
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  return examples;
}

const char kExitCodeHelp[] =
    "exit codes:\n"
    "  0    success\n"
    "  1    the display operation failed, or standard output could not be written (the reason\n"
    "       on standard error)\n"
    "  2    usage error\n"
    "  3    the setting was sent, but the display was not verified (the handshake failed)\n"
    "  129  interrupted by SIGHUP\n"
    "  130  interrupted by SIGINT (Ctrl+C)\n"
    "  143  interrupted by SIGTERM\n"
    "  141  standard output was closed (nobody reads the pipe any more)\n";

void UsageFormatter::SetUsage(const CLI::App* command, std::string usage) {
  usages_.emplace_back(command, std::move(usage));
}

std::string UsageFormatter::UsageLine(const CLI::App* command) const {
  // The program itself is not added through the table, so it normally finds no entry here and gets
  // the general line below.
  for (const auto& [app, usage] : usages_) {
    if (app == command) return std::string("usage: ") + kProgramUsage + " " + usage;
  }
  return std::string("usage: ") + kProgramUsage + " [--version] COMMAND [ARGS]";
}

std::string UsageFormatter::make_usage(const CLI::App* app, std::string /*name*/) const {
  return UsageLine(app) + "\n";
}

// Replaces CLI11's own text, so defaults and excluded options are not listed automatically and
// belong in an option's description.
std::string UsageFormatter::make_option_opts(const CLI::Option* option) const {
  if (option->get_positional()) return option->get_required() ? " REQUIRED" : "";
  if (option->get_type_size() == 0) return "";  // a flag
  return " " + option->get_type_name();
}

CommandTable::CommandTable(CLI::App& app, std::shared_ptr<UsageFormatter> formatter)
    : app_(app), formatter_(std::move(formatter)) {}

CLI::App& CommandTable::Add(const std::string& name, const std::string& description,
                            const CommandHelp& help, std::function<int()> run) {
  return Add(app_, name, description, help, std::move(run));
}

CLI::App& CommandTable::Add(CLI::App& parent, const std::string& name,
                            const std::string& description, const CommandHelp& help,
                            std::function<int()> run) {
  // The parent owns the new App, so the raw pointer kept in entries_ stays valid as long as the
  // parent lives. CLI11 throws if the name is already taken there.
  CLI::App* command = parent.add_subcommand(name, description);
  command->group("Commands");
  formatter_->SetUsage(command, help.usage);
  if (!help.examples.empty()) command->footer("examples:\n" + help.examples);
  entries_.push_back({command, std::move(run)});
  return *command;
}

const CLI::App* CommandTable::Given() const {
  // Entries are added outer before inner, so the last one given is the innermost.
  const CLI::App* given = nullptr;
  // For "settings write" both entries count as parsed, so the loop must run to the end rather than
  // stop at settings.
  for (const auto& entry : entries_) {
    if (entry.command->parsed()) given = entry.command;
  }
  return given;
}

const std::function<int()>* CommandTable::GivenRun() const {
  const CLI::App* given = Given();
  for (const auto& entry : entries_) {
    // The pointer leads into entries_, and another Add may move the entries, so fetch it only
    // after all commands are added. An empty run is passed over and ends in nullptr.
    if (entry.command == given && entry.run) return &entry.run;
  }
  return nullptr;
}

// The message is used only when ok is false.
int Report(bool ok, const WideText& message) { return ok ? kExitOk : Fail(message); }

int Fail(const WideText& message) {
  std::cerr << WideToUtf8(message) << "\n";
  // The open text is the same for an absent, busy or forbidden port; the system's error may
  // point at something the user can mend. The tool's own lines stay English.
  const std::string hint =
      OpenFailureHint(CommLastOpenError(), CurrentPortName, UiLanguage::kEnglish);
  if (!hint.empty()) std::cerr << hint << "\n";
  return kExitFailed;
}

void WarnNotInCodePage(const WideText& text, int windows_code_page, const std::string& page_name) {
  const std::vector<WideText> lacking = CharactersNotInCodePage(text, windows_code_page);
  if (lacking.empty()) return;
  std::cerr << "vistrel-cli: warning: not in " << page_name
            << ", sent as replacements: " << WideToUtf8(JoinCharacters(lacking)) << "\n";
}

int UsageError(const CLI::App& command, const std::string& problem) {
  const std::string path = CommandPath(&command);
  // The problem may quote what was typed (a name, a value): shown, never acted on.
  std::cerr << "vistrel-cli" << (path.empty() ? "" : " " + path) << ": " << EscapeControls(problem)
            << "\n";
  const auto* formatter = dynamic_cast<const UsageFormatter*>(command.get_formatter().get());
  if (formatter != nullptr) std::cerr << formatter->UsageLine(&command) << "\n";
  return kExitUsage;
}

}  // namespace vistrel::cli
