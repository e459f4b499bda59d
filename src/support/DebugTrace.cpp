// The protocol trace: each line goes to the operating system's debugger output (where there is
// one), to the sink a test installs, to the line trace when a sink is attached to it, and to
// standard error when VISTREL_TRACE is "1". Every line passes through the line trace first, which
// masks the secrets in it and hands it back here (WriteDebugTraceOutputs) in order.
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
  TraceProtocolText(text);
}

void DebugTraceFrame(const char* arrow, bool sent, const ByteString& bytes) {
  TraceProtocolFrame(sent ? TraceDirection::kSent : TraceDirection::kReceived, arrow, bytes);
}

bool DebugTraceOutputsWanted() {
  return SystemDebuggerOutputExists() || sink_installed.load(std::memory_order_relaxed) ||
         TraceToStandardError();
}

void WriteDebugTraceOutputs(const WideText& line) {
  // One lock for the sink and the outputs, so that a sink being installed waits for a line.
  std::lock_guard lock(TraceMutex());
  SendToSystemDebugger(line);
  if (InstalledSink()) InstalledSink()(line);
  if (TraceToStandardError()) std::cerr << WideToUtf8(line) << '\n' << std::flush;
}

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(TraceMutex());
  sink_installed = static_cast<bool>(sink);
  InstalledSink() = std::move(sink);
}

bool DebugTraceEnabled() { return DebugTraceOutputsWanted() || LineTraceAttached(); }

void ReloadTraceSwitch() { StandardErrorSwitch() = ReadStandardErrorSwitch(); }

}  // namespace vistrel
