// The protocol trace on Windows goes to the debugger output, where a debugger or DebugView reads
// it.
#include <windows.h>

#include "support/DebugTraceOutput.h"

namespace vistrel {

void SendToSystemDebugger(const WideText& line) {
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.c_str()));
}

// A listener such as DebugView cannot be seen from here, so the output always counts as read.
bool SystemDebuggerOutputExists() { return true; }

}  // namespace vistrel
