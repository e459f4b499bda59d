// The protocol trace on Linux. Windows hands each line to the debugger (OutputDebugStringW);
// here a line goes to standard error when VISTREL_TRACE is "1", and to the sink a test installs.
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
  // One lock for the sink and the stream, so lines from two threads never interleave.
  std::lock_guard lock(TraceMutex());
  if (InstalledSink()) InstalledSink()(text);
  if (TraceToStandardError()) std::cerr << WideToUtf8(text) << '\n' << std::flush;
}

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(TraceMutex());
  InstalledSink() = std::move(sink);
}

}  // namespace vistrel
