#include "ProtocolHandlers.h"

#include <memory>

#include "FramedProtocol.h"

namespace vistrel::vdisplay {

void AddProtocolHandlers(VirtualDisplay& display, const VirtualDisplayOptions& options) {
  (void)options;
  display.AddHandler(std::make_shared<FramedProtocolHandler>());
}

}  // namespace vistrel::vdisplay
