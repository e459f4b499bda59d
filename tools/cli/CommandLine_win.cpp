#include <windows.h>

#include <shellapi.h>

#include "CommandLine.h"
#include "support/types.h"

#include <cstdlib>

namespace vistrel::cli {
namespace {

// The console's output code page before the tool set UTF-8; 0 while it is not changed. The
// console outlives the tool: the program run next in it (a batch file's next line, the user's
// shell) expects its own code page back.
UINT console_code_page = 0;

void RestoreConsoleCodePage() {
  if (console_code_page != 0) SetConsoleOutputCP(console_code_page);
}

void UseUtf8Console() {
  const UINT previous = GetConsoleOutputCP();  // 0 without a console
  if (previous == 0 || previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  console_code_page = previous;
  std::atexit(RestoreConsoleCodePage);
}

}  // namespace

// The narrow argv of a Windows program is in the ANSI code page, which cannot hold every
// character; the wide command line can.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  UseUtf8Console();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument(wide[i]);
    args.push_back(WideToUtf8(WideText(argument.begin(), argument.end())));
  }
  LocalFree(wide);
  return args;
}

std::string PortOptionHelp() {
  return "the serial port, a COM name such as COM3 (default: the first one the system lists)";
}

}  // namespace vistrel::cli
