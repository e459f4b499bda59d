#pragma once
// The handlers a virtual display gets besides its built-in one-shot commands (the framed
// protocol). The program and the tests call this once, before starting the display.

#include "VirtualDisplay.h"

namespace vistrel::vdisplay {

void AddProtocolHandlers(VirtualDisplay& display, const VirtualDisplayOptions& options);

}  // namespace vistrel::vdisplay
