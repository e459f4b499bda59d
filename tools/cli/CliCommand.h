#pragma once
// The command-line tool's commands. Each command file registers its commands with a static
// RegisterCliCommand object; main() parses the common options (--port, --baud), sets the current
// port settings as the window's start-up does, and dispatches by name.
//
// Exit codes: 0 success, 1 the device operation failed (its message on standard error), 2 a usage
// error (with the usage text).

#include <string>
#include <string_view>
#include <vector>

namespace vistrel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliCommand {
  std::string name;
  std::string usage;  // "text [--at ROW COLUMN] [--codepage NAME] TEXT"
  std::string help;   // one line
  int (*run)(const std::vector<std::string>& args);  // the arguments after the command name
};

struct RegisterCliCommand {
  explicit RegisterCliCommand(CliCommand command);
};

const std::vector<CliCommand>& CliCommands();
// The registered command of that name (every caller passes its own command's name).
const CliCommand& CommandNamed(std::string_view name);
// The end of a command that runs one operation: 0, or 1 with the operation's message.
int Report(bool ok, const std::u16string& message);

// Prints the operation's message on standard error (UTF-8); used by every command on failure.
int Fail(const std::u16string& message);
// Prints "usage: vistrel-cli ..." for the command on standard error and returns kExitUsage.
int UsageError(const CliCommand& command, const std::string& problem);

}  // namespace vistrel::cli
