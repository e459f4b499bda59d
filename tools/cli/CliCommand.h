#pragma once
// The command-line tool's commands. main() builds the command line (CLI11) with the common
// options, and each command file adds its commands to it through a CommandTable; after parsing,
// main() sets the current port settings as the window's start-up does and runs the one command
// that was given.
//
// Exit codes, the same table as in --help and the README:
//   0    success
//   1    the display operation failed (its reason on standard error), or standard output could
//        not be written (StandardOutput.h)
//   2    usage error (its reason and the command's usage on standard error)
//   3    the setting was sent, but the display was not verified: the handshake failed and, as in
//        the window, the setting went out all the same
//   129, 130, 143  interrupted by SIGHUP, SIGINT or SIGTERM (Interruption.h)
//   141  standard output was closed (StandardOutput.h)

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/types.h"

namespace vistrel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotVerified = 3;

// The exit-code table as --help shows it.
extern const char kExitCodeHelp[];
// What comes before every command's own usage.
inline constexpr char kProgramUsage[] = "vistrel-cli [--port NAME] [--baud RATE]";

// Prints a command's usage (our own words rather than CLI11's generated line) at the top of its
// help and after a usage error.
class UsageFormatter final : public CLI::Formatter {
 public:
  void SetUsage(const CLI::App* command, std::string usage);
  std::string UsageLine(const CLI::App* command) const;
  std::string make_usage(const CLI::App* app, std::string name) const override;
  // An option's value as its name alone ("--at ROW COLUMN"); the descriptions say the rest.
  std::string make_option_opts(const CLI::Option* option) const override;

 private:
  std::vector<std::pair<const CLI::App*, std::string>> usages_;
};

// The program's own options, for the commands that need more than the current port settings.
struct ProgramOptions {
  std::string port;
  bool port_given = false;  // --port was given (set once the command line is parsed)
  int baud_rate = 9600;
  bool fast = false;       // --fast: downloads in the fast transfer mode
  std::string trace_file;  // --trace FILE: the line trace goes there (empty: no trace)
};

// What --help shows of a command beyond its one-line description.
struct CommandHelp {
  std::string usage;     // after "vistrel-cli [--port NAME] [--baud RATE] "
  std::string examples;  // whole command lines, one a line
};

class CommandTable {
 public:
  CommandTable(CLI::App& app, std::shared_ptr<UsageFormatter> formatter);

  // Adds a command under the program (or under another command: "settings show"). run gives the
  // exit code; it is called only when the command was given. A command with commands of its
  // own has no run of its own (nullptr).
  CLI::App& Add(const std::string& name, const std::string& description, const CommandHelp& help,
                std::function<int()> run);
  CLI::App& Add(CLI::App& parent, const std::string& name, const std::string& description,
                const CommandHelp& help, std::function<int()> run);

  // The innermost command the parsed line named (also after a parse error), or nullptr.
  const CLI::App* Given() const;
  // Its run; nullptr when none was given or it has commands of its own.
  const std::function<int()>* GivenRun() const;

 private:
  struct Entry {
    CLI::App* command;
    std::function<int()> run;
  };
  CLI::App& app_;
  std::shared_ptr<UsageFormatter> formatter_;
  std::vector<Entry> entries_;
};

// A table's examples (command lines after "vistrel-cli --port COM3 ", one a line) as --help shows
// them.
std::string ExamplesAfterPort(std::string_view lines);

// "settings write" for the command write under settings; empty for the program itself.
std::string CommandPath(const CLI::App* command);

// The command files' parts of the command line.
void AddDisplayCommands(CommandTable& table);
void AddProtocolCommands(CommandTable& table);
// The settings table's commands (protocol/FramedSettings.h), in its order.
void AddFramedSettingCommands(CommandTable& table);
void AddSettingsCommands(CommandTable& table);
// The program's options are read when the command runs.
void AddDownloadCommands(CommandTable& table, std::shared_ptr<const ProgramOptions> options);
void AddDetectCommand(CommandTable& table, std::shared_ptr<const ProgramOptions> options);
void AddRecoverCommand(CommandTable& table);

// The end of a command that runs one operation: 0, or 1 with the operation's message.
int Report(bool ok, const WideText& message);
// Prints the operation's message on standard error (UTF-8); used by every command on failure.
int Fail(const WideText& message);
// Before a text goes out: names on standard error the characters the code page cannot hold
// ("vistrel-cli: warning: not in CP437, sent as replacements: 你 好"); nothing when all fit.
void WarnNotInCodePage(const WideText& text, int windows_code_page, const std::string& page_name);
// Prints a problem found after parsing ("vistrel-cli NAME: problem") and the command's usage on
// standard error; returns kExitUsage.
int UsageError(const CLI::App& command, const std::string& problem);

}  // namespace vistrel::cli
