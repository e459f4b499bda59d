#pragma once
// The operating system's own place for trace lines: the debugger output on Windows, none on
// Linux (where DebugTrace writes to standard error when VISTREL_TRACE is "1").

#include "support/types.h"

namespace vistrel {

void SendToSystemDebugger(const WideText& line);
// False where the system has no debugger output (Linux).
bool SystemDebuggerOutputExists();

}  // namespace vistrel
