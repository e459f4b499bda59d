#pragma once
// How the tool meets its system's command line and console (a platform seam:
// CommandLine_posix.cpp and CommandLine_win.cpp).

#include <string>
#include <vector>

namespace vistrel::cli {

// The arguments after the program name, as UTF-8 (on Windows from the wide command line, so
// port names, texts and file names keep every character, and no wildcard is expanded). Also sets
// the console up to show the UTF-8 messages the tool prints, and puts the console's own code page
// back when the program ends.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The help text of --port: what a port name is on this system.
std::string PortOptionHelp();

}  // namespace vistrel::cli
