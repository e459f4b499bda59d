// The protocol trace: each line goes to the operating system's debugger output (where there is
// one), to the sink a test installs, to the line trace when a sink is attached to it, and to
// standard error when VISTREL_TRACE is "1".
#include "support/DebugTrace.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string_view>

#include "support/DebugTraceOutput.h"
#include "support/LineTrace.h"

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

// Whether a sink is installed, readable without the lock.
std::atomic<bool> sink_installed{false};

bool ReadStandardErrorSwitch() {
  const char* value = std::getenv("VISTREL_TRACE");
  return value != nullptr && std::string_view(value) == "1";
}

std::atomic<bool>& StandardErrorSwitch() {
  static std::atomic<bool> on{ReadStandardErrorSwitch()};
  return on;
}

bool TraceToStandardError() { return StandardErrorSwitch().load(std::memory_order_relaxed); }

}  // namespace

void DebugTrace(const WideText& text) {
  if (text.empty()) return;
  // One lock for the sink and the outputs, so lines from two threads never interleave.
  std::lock_guard lock(TraceMutex());
  SendToSystemDebugger(text);
  if (InstalledSink()) InstalledSink()(text);
  TraceProtocolLine(text);  // the line trace, when one is attached
  if (TraceToStandardError()) std::cerr << WideToUtf8(text) << '\n' << std::flush;
}

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(TraceMutex());
  sink_installed = static_cast<bool>(sink);
  InstalledSink() = std::move(sink);
}

bool DebugTraceEnabled() {
  return SystemDebuggerOutputExists() || sink_installed.load(std::memory_order_relaxed) ||
         TraceToStandardError() || LineTraceAttached();
}

void ReloadTraceSwitch() { StandardErrorSwitch() = ReadStandardErrorSwitch(); }

}  // namespace vistrel
