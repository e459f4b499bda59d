#pragma once
// The line trace: every exchange on the serial line (the time, the direction, the bytes in hex
// and as text) and the framed protocol's trace lines, for whoever attaches a sink: the window's
// trace pane, the command-line tool's --trace file. The serial layer feeds it from CommWrite and
// CommRead, DebugTrace feeds it the protocol's lines.
//
// It costs nothing while no sink is attached: each feeding call is one atomic load before it does
// any work. Secrets never reach a sink: the handshake keys, the vector and the service code of the
// program's settings are masked ("**" in hex, '*' as text) wherever their bytes or their hex turn
// up, before a line is made.

#include <chrono>
#include <string>

#include "support/types.h"

namespace vistrel {

enum class LineTraceKind { kSent, kReceived, kProtocol };

struct LineTraceEntry {
  std::chrono::system_clock::time_point when;
  LineTraceKind kind = LineTraceKind::kProtocol;
  // The whole line, UTF-8, secrets masked:
  //   "12:04:05.123 --> 02 07 16 06 48 49  |....HI|"   (sent; <-- received)
  //   "12:04:05.124  #  ----> 0207160648..."            (a protocol trace line)
  std::string line;
};

class LineTraceSink {
 public:
  virtual ~LineTraceSink() = default;
  // Called on the thread that wrote, read or traced (the window's, a job's, the receive
  // thread's), one call at a time; the sink hands the entry on to its own thread if it needs to.
  virtual void OnLineTrace(const LineTraceEntry& entry) = 0;
};

// Attaches the sink (nullptr detaches); one at a time, the caller keeps ownership. The secrets to
// mask are read from the settings now. Once it returns, the sink that was attached before is
// called no more.
void AttachLineTraceSink(LineTraceSink* sink);
// Detaches the sink if it is the one attached (a sink going away says so; another stays).
void DetachLineTraceSink(LineTraceSink* sink);
bool LineTraceAttached();

// The serial layer's calls: the bytes that went out or came in.
void TraceLineBytes(LineTraceKind direction, const ByteString& bytes);
// A write's bytes when it succeeded; otherwise a note with its message and the bytes it tried.
void TraceLineWrite(bool ok, const ByteString& data, const WideText& message);
// A protocol trace line (DebugTrace's), or a note of the serial layer ("write failed: ...").
void TraceProtocolLine(const WideText& line);

// "12:04:05.123": the local time of day with milliseconds.
std::string TraceTimeText(std::chrono::system_clock::time_point when);

// Attaches a sink for the lifetime of the guard.
class ScopedLineTraceSink {
 public:
  explicit ScopedLineTraceSink(LineTraceSink& sink) { AttachLineTraceSink(&sink); }
  ~ScopedLineTraceSink() { AttachLineTraceSink(nullptr); }
  ScopedLineTraceSink(const ScopedLineTraceSink&) = delete;
  ScopedLineTraceSink& operator=(const ScopedLineTraceSink&) = delete;
};

}  // namespace vistrel
