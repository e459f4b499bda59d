// The protocol trace on Windows: each line goes to the debugger output (OutputDebugStringW), to
// the sink a test installs, and to standard error when VISTREL_TRACE is "1" (the command-line
// tool under a console, where no debugger listens).
#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string_view>

#include "support/DebugTrace.h"

namespace vistrel {

namespace {

std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}

TraceSink& InstalledSink() {
  static TraceSink sink;
  return sink;
}

bool TraceToStandardError() {
  const char* value = std::getenv("VISTREL_TRACE");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

void DebugTrace(const WideText& text) {
  if (text.empty()) return;
  // One lock for the sink and the outputs, so lines from two threads never interleave.
  std::lock_guard lock(TraceMutex());
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.c_str()));
  if (InstalledSink()) InstalledSink()(text);
  if (TraceToStandardError()) std::cerr << WideToUtf8(text) << '\n' << std::flush;
}

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(TraceMutex());
  InstalledSink() = std::move(sink);
}

}  // namespace vistrel
