#include <cerrno>

#include "CommandLine.h"
#include "serial/PortHolder.h"
#include "serial/untComm.h"

namespace vistrel::cli {

// The command line and the terminal are UTF-8 already.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string OpenFailureHint(int open_error, const WideText& port_name) {
  if (open_error == EACCES) {
    return "hint: no permission to open the serial port; add your user to the dialout group "
           "(sudo usermod -aG dialout $USER) and log in again";
  }
  if (ClassifyOpenError(open_error) != OpenFailure::kBusy) return std::string();
  const std::vector<PortHolder> holders = PortHolders(port_name);
  if (holders.empty()) return "hint: the serial port is in use by another program";
  return "hint: the serial port is in use by " + PortHoldersText(holders);
}

std::string PortOptionHelp() {
  return "the serial port (default: the first one listed); on Linux a bare name is a running "
         "virtual display or a device under /dev, a name with / a path";
}

}  // namespace vistrel::cli
