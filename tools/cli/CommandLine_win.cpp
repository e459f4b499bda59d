#include <windows.h>

#include <shellapi.h>

#include "CommandLine.h"
#include "support/types.h"

namespace vistrel::cli {

// The narrow argv of a Windows program is in the ANSI code page, which cannot hold every
// character; the wide command line can.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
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

// A port that will not open on Windows is absent or held by another program; the open text
// says so already.
std::string OpenFailureHint(int) { return std::string(); }

}  // namespace vistrel::cli
