#pragma once
// The operating system's own place for trace lines: the debugger output on Windows, none on
// Linux (where DebugTrace writes to standard error when VISTREL_TRACE is "1").

#include "support/types.h"

namespace vistrel {

void SendToSystemDebugger(const WideText& line);
// False where the system has no debugger output (Linux).
bool SystemDebuggerOutputExists();

// DebugTrace's outputs (DebugTrace.cpp), for the line trace, which masks DebugTrace's lines and
// hands them on in order: whether any output takes lines (the system's debugger output, a test's
// sink, standard error), and one masked line to each of them.
bool DebugTraceOutputsWanted();
void WriteDebugTraceOutputs(const WideText& line);

}  // namespace vistrel
