// vistrel-cli [--port NAME] [--baud RATE] [--trace FILE] COMMAND [ARGS]: the tool's operations for
// scripts and service work. Sets the current port settings as the window's start-up does (the first
// listed port and 9600 baud unless given), then runs the command given. The exit codes are listed
// in CliCommand.h and in --help.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "CommandLine.h"
#include "Interruption.h"
#include "StandardOutput.h"
#include "TraceFile.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/FilePaths.h"
#include "support/SystemLocale.h"
#include "support/VistrelConfig.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

constexpr int kDefaultBaudRate = 9600;

// The port when none was given: the first one listed, or none at all (the commands then fail
// with the no-port text, as the window's buttons do).
WideText FirstListedPort() {
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message) || ports.empty()) return WideText();
  return ports.front();
}

// "vistrel-cli 1.0.0": the version the program's file carries.
std::string VersionText() {
  FileVersionInfo info;
  if (!ReadFileVersion(Utf8FromPath(ExecutablePath()), info)) return "vistrel-cli (no version)";
  return "vistrel-cli " + std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
         std::to_string(info.release);
}

// The common options; the port's option, to tell afterwards whether it was given.
CLI::Option* AddCommonOptions(CLI::App& app, ProgramOptions& options) {
  CLI::Option* port = app.add_option("--port", options.port, PortOptionHelp())->type_name("NAME");
  app.add_option("--baud", options.baud_rate, "the port's baud rate (default 9600)")
      ->type_name("RATE")
      ->transform(PortBaudRate());
  app.add_flag("--fast", options.fast,
               "downloads in the fast transfer mode: no fixed pause before each wait for the "
               "display's frames, and its answers taken as they come (default: fast_transfer in "
               "vistrel.ini)");
  app.add_option("--trace", options.trace_file,
                 "write every exchange on the line (time, direction, bytes in hex and as text) "
                 "and the protocol's trace lines to FILE; secrets are masked")
      ->type_name("FILE");
  app.set_version_flag("--version", VersionText, "print the program's version and exit");
  return port;
}

// A usage error found while parsing: the reason and the usage of the command it was met in.
int ParseFailure(const CommandTable& table, const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* command = table.Given();
  if (command == nullptr) command = &app;
  std::string problem = error.what();
  const std::vector<std::string> left = app.remaining();
  if (table.Given() == nullptr && !left.empty()) {
    const std::string& first = left.front();
    problem = (first.starts_with("-") ? "unknown option " : "unknown command ") + first;
  }
  UsageError(*command, problem);
  std::cerr << "Run \"vistrel-cli" << (command == &app ? "" : " " + CommandPath(command))
            << " --help\" for more.\n";
  return kExitUsage;
}

int RunProgram(int argc, char** argv) {
  CLI::App app("Sets up and tests serial customer displays.", "vistrel-cli");
  auto formatter = std::make_shared<UsageFormatter>();
  app.formatter(formatter);
  // Options are --name on every system; CLI11 would take "/name" for an option on Windows, and a
  // file name beginning with / (a Unix path under Wine, a drive-relative path) is an argument.
  app.allow_windows_style_options(false);
  app.require_subcommand(0, 1);
  app.fallthrough();  // the common options may also follow the command
  app.footer(std::string(kExitCodeHelp) +
             "\n\"vistrel-cli COMMAND --help\" shows a command's arguments and examples.");
  auto options = std::make_shared<ProgramOptions>();
  options->baud_rate = kDefaultBaudRate;
  CLI::Option* port_option = AddCommonOptions(app, *options);
  CommandTable table(app, formatter);
  AddDisplayCommands(table);
  AddProtocolCommands(table);
  AddFramedSettingCommands(table);
  AddSettingsCommands(table);
  AddDownloadCommands(table, options);
  AddDetectCommand(table, options);
  AddRecoverCommand(table);

  const std::vector<std::string> args = Utf8Arguments(argc, argv);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    app.parse(reversed);
  } catch (const CLI::CallForHelp& request) {
    return app.exit(request);
  } catch (const CLI::CallForAllHelp& request) {
    return app.exit(request);
  } catch (const CLI::CallForVersion& request) {
    return app.exit(request);
  } catch (const CLI::ParseError& error) {
    return ParseFailure(table, app, error);
  }
  const std::function<int()>* run = table.GivenRun();
  if (run == nullptr) {
    const CLI::App* given = table.Given();
    return UsageError(given != nullptr ? *given : app, "no command given");
  }

  // An error no command expects ends the tool with its text and 1, never with an abort.
  try {
    // A file of keys that other users may read or change is named once, before the command runs.
    for (const WideText& warning : Config().warnings) {
      std::cerr << "vistrel-cli: " << WideToUtf8(warning) << "\n";
    }
    UiLanguageId = SystemDefaultLanguageId();
    options->port_given = port_option->count() > 0;
    CurrentBaudRate = options->baud_rate;
    CurrentPortName = options->port_given ? Utf8ToWide(options->port) : FirstListedPort();
    TraceFile trace;
    if (std::string error;
        !options->trace_file.empty() && !trace.Open(options->trace_file, error)) {
      std::cerr << "vistrel-cli: " << error << "\n";
      return kExitFailed;
    }
    // An interruption let the command end its exchange (or stopped its download) first.
    int code = ExitCodeAfterInterruption((*run)());
    if (std::string error; !trace.Finish(error)) {
      std::cerr << "vistrel-cli: " << error << "\n";
      if (code == kExitOk) code = kExitFailed;  // the trace asked for is not all there
    }
    return code;
  } catch (const std::exception& error) {
    std::cerr << "vistrel-cli: " << error.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace
}  // namespace vistrel::cli

int main(int argc, char** argv) {
  using namespace vistrel::cli;
  WatchInterruptions();
  // Whatever the command, its output must have reached standard output before it can succeed.
  CheckStandardOutput(NoteOutputFailed);
  return FinishStandardOutput(RunProgram(argc, argv));
}
