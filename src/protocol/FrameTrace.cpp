#include "protocol/FrameTrace.h"

#include "support/DebugTrace.h"

namespace vistrel {

namespace {

void TraceLine(const char* arrow, bool sent, const ByteString& bytes) {
  if (!DebugTraceEnabled()) return;  // a block frame's hex text is 548 characters: not for nobody
  DebugTraceFrame(arrow, sent, bytes);
}

}  // namespace

void TraceSent(const ByteString& bytes) { TraceLine("----> ", true, bytes); }

void TraceReceived(const ByteString& bytes) { TraceLine("<---- ", false, bytes); }

void TraceDropped(const ByteString& bytes) { TraceLine("<-x-- ", false, bytes); }

}  // namespace vistrel
