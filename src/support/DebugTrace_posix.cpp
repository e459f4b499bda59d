// Linux has no debugger output that a program writes to; DebugTrace's standard-error line and
// test sink serve instead.
#include "support/DebugTraceOutput.h"

namespace vistrel {

void SendToSystemDebugger(const WideText&) {}

bool SystemDebuggerOutputExists() { return false; }

}  // namespace vistrel
