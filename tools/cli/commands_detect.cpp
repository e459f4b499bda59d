// detect: finds the display by itself, trying every port (or the one given) at every baud rate
// of the table, the most common first, with the model query. Prints the port, rate and model of
// each display found, or what was tried.

#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Interruption.h"
#include "protocol/DisplayDetection.h"
#include "support/EscapedText.h"

namespace vistrel::cli {
namespace {

// Joins the rates with a comma and a space, so 9600 and 115200 give "9600, 115200"; an empty list
// gives an empty string.
std::string RatesText(const std::vector<int>& rates) {
  std::string text;
  for (const int rate : rates) text += (text.empty() ? "" : ", ") + std::to_string(rate);
  return text;
}

// The ordered JSON type keeps the keys in the order written here; the plain one would sort them by
// name.
nlohmann::ordered_json ReportJson(const DetectionReport& report) {
  nlohmann::ordered_json displays = nlohmann::ordered_json::array();
  for (const PortFinding& found : report.Found()) {
    displays.push_back(
        {{"port", WideToUtf8(found.port)}, {"baud_rate", found.baud_rate}, {"model", found.model}});
  }
  // Takes every port of the report, so a port whose display is already listed above appears here
  // too, with its outcome.
  nlohmann::ordered_json tried = nlohmann::ordered_json::array();
  for (const PortFinding& port : report.ports) {
    tried.push_back({{"port", WideToUtf8(port.port)},
                     {"outcome", ProbeOutcomeText(port.outcome)},
                     {"rates", port.rates_tried}});
  }
  return {{"displays", displays}, {"tried", tried}, {"cancelled", report.cancelled}};
}

// Where nothing was found: what was tried, a port a line, on standard error.
void PrintTried(const DetectionReport& report) {
  std::cerr << "vistrel-cli detect: no display found";
  if (report.ports.empty()) std::cerr << " (no serial port to search)";
  std::cerr << "\n";
  for (const PortFinding& port : report.ports) {
    std::cerr << "  " << EscapeControls(WideToUtf8(port.port)) << ": "
              << ProbeOutcomeText(port.outcome);
    // Only these two outcomes are followed by the rates; for the others the outcome's text stands
    // alone.
    if (port.outcome == ProbeOutcome::kNoAnswer || port.outcome == ProbeOutcome::kUnknownModel) {
      std::cerr << " at " << RatesText(port.rates_tried);
    }
    std::cerr << "\n";
  }
}

struct DetectArgs {
  bool all = false;
  bool json = false;
};

// One display found is enough for kExitOk, even if the search was cancelled after it.
int RunDetect(const DetectArgs& args, const ProgramOptions& program) {
  // Progress goes to standard error and only to a terminal, so a redirected log gets no escape
  // sequences and standard output holds results alone.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  DetectionOptions options;
  if (program.port_given) options.ports.push_back(Utf8ToWide(program.port));
  options.all = args.all;
  options.cancelled = [] { return InterruptionSignal() != 0; };
  // Each probe redraws the same line: the carriage return goes back to its start and the escape
  // sequence clears it, so a shorter text leaves no remains of a longer one.
  options.probing = [terminal](const WideText& port, int rate) {
    if (terminal)
      std::cerr << "\r\x1b[Kprobing " << EscapeControls(WideToUtf8(port)) << " at " << rate
                << std::flush;
  };
  const DetectionReport report = DetectDisplays(options);
  // The last probing text has no newline, so it is wiped before results are printed.
  if (terminal) std::cerr << "\r\x1b[K" << std::flush;

  const std::vector<PortFinding> found = report.Found();
  if (args.json) {
    // The object is printed even when nothing was found, with an empty "displays" array.
    std::cout << EscapeControls(ReportJson(report).dump(2), EscapeFor::kJsonText) << "\n";
  } else {
    for (const PortFinding& display : found) {
      std::cout << EscapeControls(WideToUtf8(display.port)) << " " << display.baud_rate << " "
                << display.model << "\n";
    }
  }
  if (!found.empty()) return kExitOk;
  // A cancelled search did not run to its end, so it prints no "no display found" list, yet still
  // exits with kExitFailed.
  if (!report.cancelled) PrintTried(report);
  return kExitFailed;
}

}  // namespace

// The parser writes the flags into args through references, and the handler reads them when it
// runs; its shared pointer keeps them alive after this function returns.
void AddDetectCommand(CommandTable& table, std::shared_ptr<const ProgramOptions> options) {
  auto args = std::make_shared<DetectArgs>();
  CLI::App& command = table.Add(
      "detect", "find the display: the port it hangs on, its baud rate and its model",
      {"detect [--all] [--json]",
       "  vistrel-cli detect\n"
       "  vistrel-cli --port COM3 detect\n"
       "  vistrel-cli detect --all --json\n"
       "Sends the model query at each rate; a display at another rate may show a few stray "
       "characters.\n"},
      [args, options] { return RunDetect(*args, *options); });
  command.add_flag("--all", args->all, "every port's display, not only the first found");
  command.add_flag("--json", args->json, "print the displays found and what was tried as JSON");
}

}  // namespace vistrel::cli
