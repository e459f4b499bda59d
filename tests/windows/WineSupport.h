#pragma once
// What the Windows tests need to know about where they run: under Wine (which does not enforce an
// exclusive open and cannot wait for serial events on a pseudo-terminal) or on Windows, and which
// serial port, if any, leads to a virtual display (VISTREL_WINDOWS_TEST_PORT, e.g. COM7).

#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/types.h"

namespace vistrel::windows_test {

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The serial port mapped to a virtual display, or empty when the run has none.
inline WideText TestPortName() {
  const char* name = std::getenv("VISTREL_WINDOWS_TEST_PORT");
  return name != nullptr ? Utf8ToWide(name) : WideText();
}

}  // namespace vistrel::windows_test
