#include "CommandLine.h"

namespace vistrel::cli {

// The command line and the terminal are UTF-8 already.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string PortOptionHelp() {
  return "the serial port (default: the first one listed); on Linux a bare name is a running "
         "virtual display or a device under /dev, a name with / a path";
}

}  // namespace vistrel::cli
