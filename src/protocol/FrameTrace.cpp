#include "protocol/FrameTrace.h"

#include "support/DebugTrace.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

void TraceLine(const char16_t* arrow, const ByteString& bytes) {
  if (!DebugTraceEnabled()) return;  // a block frame's hex text is 548 characters: not for nobody
  const ByteString hex = BytesToHex(bytes);  // ASCII digits only
  DebugTrace(WideText(arrow) + WideText(hex.begin(), hex.end()));
}

}  // namespace

void TraceSent(const ByteString& bytes) { TraceLine(u"----> ", bytes); }

void TraceReceived(const ByteString& bytes) { TraceLine(u"<---- ", bytes); }

void TraceDropped(const ByteString& bytes) { TraceLine(u"<-x-- ", bytes); }

}  // namespace vistrel
