#pragma once
// The one-line trace of the framed protocol ("----> " sent, "<---- " received, then hex). On
// Windows it goes to the debugger output; on Linux to standard error when VISTREL_TRACE is 1.
// Tests install a sink to see the lines. The line trace (LineTrace.h) gets each line as well
// while a sink is attached to it; nothing is written to a file otherwise. Every output gets the
// line with the program's secrets masked, the line trace's masking.

#include <functional>

#include "support/types.h"

namespace vistrel {

// An empty text sends nothing.
void DebugTrace(const WideText& text);
// A frame: the arrow ("----> ") and the bytes as upper-case hex, masked by the bytes (a secret
// shows as "**" per byte, and one in pieces across frames of the same direction is masked too).
void DebugTraceFrame(const char* arrow, bool sent, const ByteString& bytes);
// True when a line would reach anyone (the system's debugger output, a sink, standard error), so
// that a caller can skip building a line nobody reads.
bool DebugTraceEnabled();
// VISTREL_TRACE is read once, at the first line; this reads it again.
void ReloadTraceSwitch();

using TraceSink = std::function<void(const WideText& line)>;
// Installs a sink that receives every traced line (an empty function removes it).
void SetTraceSink(TraceSink sink);

}  // namespace vistrel
