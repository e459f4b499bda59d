// vistrel-cli [--port NAME] [--baud RATE] COMMAND [ARGS]: the tool's operations for scripts and
// service work. Sets the current port settings as the window's start-up does (the first listed
// port and 9600 baud unless given), then runs the named command.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "CommandLine.h"
#include "Interruption.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/SystemLocale.h"

namespace vistrel::cli {
namespace {

constexpr const char* kProgramUsage =
    "usage: vistrel-cli [--port NAME] [--baud RATE] COMMAND [ARGS]";
constexpr int kDefaultBaudRate = 9600;
constexpr long kHighestBaudRate = 4000000;

std::vector<CliCommand>& Registry() {
  static std::vector<CliCommand> commands;
  return commands;
}

int ProgramUsage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "vistrel-cli: " << problem << "\n";
  std::cerr << kProgramUsage << "\n\ncommands:\n";
  for (const auto& command : CliCommands()) {
    std::cerr << "  " << command.usage << "\n      " << command.help << "\n";
  }
  return kExitUsage;
}

const CliCommand* FindCommand(const std::string& name) {
  for (const auto& command : CliCommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// The port when none was given: the first one listed, or none at all (the commands then fail
// with the no-port text, as the window's buttons do).
WideText FirstListedPort() {
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message) || ports.empty()) return WideText();
  return ports.front();
}

struct CommonOptions {
  std::string port;
  bool port_given = false;
  int baud_rate = kDefaultBaudRate;
};

// Reads the options before the command; returns the index of the command, or -1 after a usage
// error (problem set).
int ParseCommonOptions(const std::vector<std::string>& args, CommonOptions& options,
                       std::string& problem) {
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      options.port = args[++i];
      options.port_given = true;
    } else if (args[i] == "--baud" && i + 1 < args.size()) {
      long rate = 0;
      if (!ParseNumber(args[++i], 1, kHighestBaudRate, rate)) {
        problem = "bad baud rate " + args[i];
        return -1;
      }
      options.baud_rate = static_cast<int>(rate);
    } else {
      problem = args[i] == "--help" ? "" : "unknown or incomplete option " + args[i];
      return -1;
    }
  }
  if (i == args.size()) {
    problem = "no command given";
    return -1;
  }
  return static_cast<int>(i);
}

}  // namespace

RegisterCliCommand::RegisterCliCommand(CliCommand command) {
  Registry().push_back(std::move(command));
}

const std::vector<CliCommand>& CliCommands() { return Registry(); }

const CliCommand& CommandNamed(std::string_view name) {
  for (const auto& command : Registry()) {
    if (command.name == name) return command;
  }
  return Registry().front();
}

int Report(bool ok, const std::u16string& message) { return ok ? kExitOk : Fail(message); }

int Fail(const std::u16string& message) {
  std::cerr << WideToUtf8(message) << "\n";
  // The open text is the same for an absent, busy or forbidden port; the system's error may
  // point at something the user can mend.
  const std::string hint = OpenFailureHint(CommLastOpenError());
  if (!hint.empty()) std::cerr << hint << "\n";
  return kExitFailed;
}

int UsageError(const CliCommand& command, const std::string& problem) {
  if (!problem.empty()) std::cerr << "vistrel-cli " << command.name << ": " << problem << "\n";
  std::cerr << "usage: vistrel-cli [--port NAME] [--baud RATE] " << command.usage << "\n";
  return kExitUsage;
}

}  // namespace vistrel::cli

int main(int argc, char** argv) {
  using namespace vistrel;
  using namespace vistrel::cli;
  WatchInterruptions();
  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  CommonOptions options;
  std::string problem;
  const int at = ParseCommonOptions(args, options, problem);
  if (at < 0) return ProgramUsage(problem);
  const CliCommand* command = FindCommand(args[static_cast<size_t>(at)]);
  if (command == nullptr) return ProgramUsage("unknown command " + args[static_cast<size_t>(at)]);

  // An error no command expects ends the tool with its text and 1, never with an abort.
  try {
    UiLanguageId = SystemDefaultLanguageId();
    CurrentBaudRate = options.baud_rate;
    CurrentPortName = options.port_given ? Utf8ToWide(options.port) : FirstListedPort();
    const int code = command->run(std::vector<std::string>(args.begin() + at + 1, args.end()));
    // An interruption let the command end its exchange (or stopped its download) first.
    return InterruptionSignal() != 0 ? InterruptedExitCode() : code;
  } catch (const std::exception& error) {
    std::cerr << "vistrel-cli: " << error.what() << "\n";
    return kExitFailed;
  }
}
