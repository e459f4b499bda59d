// vistrel-vdisplay: plays a customer display on a pseudo-terminal, advertised under its name, and
// shows its two rows in the terminal whenever they change, with the status view of what it keeps
// under them (unless --quiet). Ends on SIGINT, SIGTERM or SIGHUP (its terminal closed),
// withdrawing its name. --print-state FILE shows a kept state and exits.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ByteLogFile.h"
#include "FaultOptions.h"
#include "FontImage.h"
#include "ProtocolHandlers.h"
#include "Screen.h"
#include "StateFile.h"
#include "TerminalView.h"
#include "VirtualDisplay.h"
#include "serial/TermiosRates.h"
#include "support/EscapedText.h"
#include "support/untPublic.h"

namespace {

using vistrel::vdisplay::VirtualDisplayOptions;

volatile std::sig_atomic_t stop_requested = 0;

void OnStopSignal(int) { stop_requested = 1; }

constexpr const char* kUsage =
    "usage: vistrel-vdisplay [--name NAME] [--baud RATE] [--model MODEL] [--flash-write-ms MS]\n"
    "                        [--max-link-rate RATE] [--state FILE] [--log FILE] [--quiet]\n"
    "                        [--dump-fonts DIR] [FAULT...]\n"
    "       vistrel-vdisplay --print-state FILE\n"
    "Plays a serial customer display on a pseudo-terminal, advertised under its name, and shows\n"
    "its two rows whenever they change, with what it keeps under them: rate, command mode,\n"
    "brightness, code page and character set, welcome lines, flash rows. Ends on SIGINT, SIGTERM\n"
    "or SIGHUP.\n"
    "\n"
    "Options:\n"
    "  --name NAME                  the name the display's port is advertised under\n"
    "                               (default VIRTUAL1)\n"
    "  --baud RATE                  the display's baud rate (default 9600; a state file's rate\n"
    "                               wins)\n"
    "  --model MODEL                the model it answers to the model query\n"
    "  --flash-write-ms MS          the time the display takes to write each received block\n"
    "                               into flash before it asks for the next (default 0)\n"
    "  --max-link-rate RATE         the highest rate the link speed switch takes (default\n"
    "                               921600); a switch to a higher rate is ignored\n"
    "  --state FILE                 keep the settings and flash rows in FILE (JSON), written as\n"
    "                               they change and read at start, a power-on with them;\n"
    "                               without it they last for the run\n"
    "  --log FILE                   write every command received into FILE as it comes,\n"
    "                               one a line: its name, a tab, its bytes in hex\n"
    "  --quiet                      show the two rows only, without the status view\n"
    "  --print-state FILE           print the state kept in FILE and exit\n"
    "  --dump-fonts DIR             after each completed download, write every font held in\n"
    "                               flash as a picture DIR/font-ADDRESS.pbm\n"
    "  --help                       print this help and exit\n";

std::string Usage() { return kUsage + vistrel::vdisplay::FaultOptionsHelp(); }

// A whole number from 1 to 4000000.
bool ParsePositive(const std::string& text, int& number) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value <= 0 || value > 4000000) return false;
  number = static_cast<int>(value);
  return true;
}

// A rate the line can be set to; the pty would stay at its old rate for any other.
bool ParseRate(const std::string& option, const std::string& text, int& rate,
               std::string& problem) {
  int value = 0;
  speed_t speed = B0;
  if (ParsePositive(text, value) && vistrel::RateToSpeed(value, speed)) {
    rate = value;
    return true;
  }
  problem = option + ": a line does not take " + text + " baud; it takes one of";
  for (const auto& [number, constant] : vistrel::kTermiosRates) {
    problem += " " + std::to_string(number);
  }
  return false;
}

// What the program does beside playing the display: where it writes fonts and the byte log, and
// how much it shows.
struct OutputOptions {
  std::string dump_dir;
  std::string log_path;
  bool quiet = false;
};

// The options; false (with a reason) on a usage error.
bool ParseOptions(const std::vector<std::string>& args, VirtualDisplayOptions& options,
                  OutputOptions& output, std::string& problem) {
  using vistrel::vdisplay::FaultParse;
  size_t i = 0;
  while (i < args.size()) {
    switch (vistrel::vdisplay::ParseFaultOption(args, i, options.faults, problem)) {
      case FaultParse::kTaken:
        continue;
      case FaultParse::kBadValue:
        return false;
      case FaultParse::kNotAFault:
        break;
    }
    const std::string& arg = args[i];
    if (arg == "--quiet") {
      output.quiet = true;
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return problem = "unknown or incomplete option " + arg, false;
    const std::string& value = args[i + 1];
    i += 2;
    if (arg == "--name") {
      options.name = value;
    } else if (arg == "--baud") {
      if (!ParseRate(arg, value, options.baud_rate, problem)) return false;
    } else if (arg == "--max-link-rate") {
      if (!ParseRate(arg, value, options.max_link_rate, problem)) return false;
    } else if (arg == "--flash-write-ms") {
      if (!ParsePositive(value, options.flash_write_ms)) {
        return problem = "bad flash write time " + value, false;
      }
    } else if (arg == "--dump-fonts") {
      output.dump_dir = value;
    } else if (arg == "--model") {
      options.model = value;
    } else if (arg == "--state") {
      options.state_file = value;
    } else if (arg == "--log") {
      output.log_path = value;
    } else {
      return problem = "unknown option " + arg, false;
    }
  }
  return true;
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // the terminal it runs in was closed
}

// Writes a picture of every font the display holds in flash into dir.
void DumpFonts(const vistrel::vdisplay::DisplayState& state, const std::string& dir) {
  for (const auto& [address, data] : state.flash) {
    const vistrel::ByteString image = vistrel::vdisplay::FontImagePbm(data);
    if (image.empty()) continue;
    const std::string path = dir + "/font-" + vistrel::IntToHexText(address, 8) + ".pbm";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    std::cerr << (out ? "font picture: " : "cannot write ") << vistrel::EscapeControls(path)
              << "\n";
  }
}

// Redraws in place on a terminal (cursor up over the previous drawing, which is then cleared to
// the end of the screen), else appends.
void Draw(const std::string& view, int& lines_shown) {
  if (lines_shown > 0 && isatty(STDOUT_FILENO)) {
    std::cout << "\x1b[" << lines_shown << "A\x1b[J";
  }
  std::cout << view << std::flush;
  lines_shown = static_cast<int>(std::count(view.begin(), view.end(), '\n'));
}

int PrintState(const std::string& path) {
  vistrel::vdisplay::DisplayState state;
  std::string problem;
  if (!vistrel::vdisplay::ReadStateFile(path, state, problem)) {
    std::cerr << "vistrel-vdisplay: state file " << problem << "\n";
    return 1;
  }
  std::cout << vistrel::vdisplay::RenderStatus(state, /*saved=*/true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << Usage();
    return 0;
  }
  if (!args.empty() && args[0] == "--print-state") {
    if (args.size() != 2) {
      std::cerr << "--print-state takes one FILE and nothing else\n" << Usage();
      return 2;
    }
    return PrintState(args[1]);
  }
  VirtualDisplayOptions options;
  OutputOptions output;
  std::string problem;
  if (!ParseOptions(args, options, output, problem)) {
    std::cerr << problem << "\n" << Usage();
    return 2;
  }
  vistrel::vdisplay::VirtualDisplay display(options);
  vistrel::vdisplay::AddProtocolHandlers(display, options);
  std::string error;
  InstallStopHandlers();
  vistrel::vdisplay::ByteLogFile byte_log;
  if (!output.log_path.empty() && !byte_log.Open(output.log_path, error)) {
    std::cerr << "vistrel-vdisplay: " << error << "\n";
    return 1;
  }
  if (!display.Start(error)) {
    std::cerr << "vistrel-vdisplay: " << error << "\n";
    return 1;
  }
  std::cout << display.Name() << " " << display.PortPath() << " (" << display.LinkPath() << ", "
            << display.State().baud_rate << " baud)\n";
  // On a terminal the view follows every change; into a file or pipe a scrolling welcome line is
  // drawn at its start, so the output grows only when something else changes.
  const bool on_terminal = isatty(STDOUT_FILENO) != 0;
  const auto view_of = [&](const vistrel::vdisplay::DisplayState& state) {
    vistrel::vdisplay::DisplayState screen = state;
    if (!on_terminal && screen.welcome_shown) vistrel::vdisplay::PowerOn(screen);
    const std::string rows = vistrel::vdisplay::RenderScreen(screen);
    return output.quiet ? rows : rows + vistrel::vdisplay::RenderStatus(state);
  };
  std::string shown = view_of(display.State());
  int lines_shown = 0;
  int downloads = 0;
  Draw(shown, lines_shown);
  while (stop_requested == 0) {
    display.WaitFor(
        [&](const auto& state) {
          return view_of(state) != shown || state.downloads_completed != downloads ||
                 (byte_log.IsOpen() && state.log.size() != byte_log.Written());
        },
        std::chrono::milliseconds(200));
    const auto state = display.State();
    byte_log.WriteNew(state.log);
    const std::string now = view_of(state);
    if (now != shown) Draw(shown = now, lines_shown);
    if (state.downloads_completed != downloads) {
      downloads = state.downloads_completed;
      if (!output.dump_dir.empty()) DumpFonts(state, output.dump_dir);
    }
  }
  byte_log.WriteNew(display.State().log);
  display.Stop();
  return 0;
}
