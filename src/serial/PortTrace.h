#pragma once
// The serial layer's context lines in the line trace (support/LineTrace.h): a port opened, with
// its name and rate, its rate switched, and closed. The name is remembered by handle, so the
// lines of a switch and a close say which port it was. A trace that fails on these lines is
// ignored: they never raise.

#include "serial/untComm.h"
#include "support/types.h"

namespace vistrel {

void TracePortOpened(PortHandle handle, const WideText& name, int baud_rate);
void TracePortRate(PortHandle handle, int baud_rate);
void TracePortClosed(PortHandle handle);

}  // namespace vistrel
