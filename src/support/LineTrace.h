#pragma once
// The line trace: every exchange on the serial line (the time, the direction, the bytes in hex
// and as text) and the framed protocol's trace lines, for whoever attaches a sink: the window's
// trace pane, the command-line tool's --trace file. The serial layer feeds it from CommWrite and
// CommRead, DebugTrace feeds it the protocol's lines.
//
// It costs nothing while no sink is attached: each feeding call is one atomic load before it does
// any work. Secrets never reach a sink, nor DebugTrace's outputs (the debugger output,
// VISTREL_TRACE), whose lines go through here too: the handshake keys, the vector and the service
// code of the program's settings are masked by their bytes ("**" in hex, '*' as text), also when
// they arrive in pieces (TraceMasking.h). A line whose last bytes may be the start of a secret is
// held back until the next line of its stream shows, or for at most half a second, or until the
// port closes; the lines after it wait with it, so the order stays.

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
  // thread's), or for a line held back on the thread that let it go (the trace's own, after its
  // time), one call at a time; the sink hands the entry on to its own thread if it needs to.
  virtual void OnLineTrace(const LineTraceEntry& entry) = 0;
};

// Attaches the sink (nullptr detaches); one at a time, the caller keeps ownership. The lines held
// back go to the sink that was attached before; once it returns, that sink is called no more.
void AttachLineTraceSink(LineTraceSink* sink);
// Detaches the sink if it is the one attached (a sink going away says so; another stays).
void DetachLineTraceSink(LineTraceSink* sink);
bool LineTraceAttached();

// The serial layer's calls: the bytes that went out or came in.
void TraceLineBytes(LineTraceKind direction, const ByteString& bytes);
// A write's bytes when it succeeded; otherwise a note with its message and the bytes it tried.
void TraceLineWrite(bool ok, const ByteString& data, const WideText& message);
// DebugTrace's lines, to the sink and to DebugTrace's outputs: a note ("upload frame ignored"),
// masked as text, and a frame, masked by its bytes and shown as the arrow and its hex
// ("----> 020713...").
void TraceProtocolText(const WideText& line);
enum class TraceDirection { kSent, kReceived };
void TraceProtocolFrame(TraceDirection direction, const std::string& arrow,
                        const ByteString& bytes);
// A line of context for the sink alone (a port opened at a rate, a wait that ended without an
// answer), masked as text; DebugTrace's outputs do not get it.
void TraceLineNote(const WideText& line);
// Lets the lines held back go now: the port closed, so no more of their streams will come.
void ReleaseHeldTraceLines();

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
