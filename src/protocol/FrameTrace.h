#pragma once
// The one-line trace of a framed exchange: "----> " and the bytes sent, "<---- " and the bytes
// received, both in upper-case hexadecimal, through DebugTrace.

#include "support/types.h"

namespace vistrel {

void TraceSent(const ByteString& bytes);
void TraceReceived(const ByteString& bytes);
// A received frame that belongs to no file in transfer: "<-x-- " and the bytes.
void TraceDropped(const ByteString& bytes);

}  // namespace vistrel
