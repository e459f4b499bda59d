/*
 * Builds one framed protocol handler from the configured keys, flash write time and highest link
 * rate, and adds it to the display.
 */
#include "ProtocolHandlers.h"

#include <memory>

#include "FramedProtocol.h"

namespace vistrel::vdisplay {

void AddProtocolHandlers(VirtualDisplay& display, const VirtualDisplayOptions& options) {
  display.AddHandler(std::make_shared<FramedProtocolHandler>(
      KeysFromConfig(), options.flash_write_ms, options.max_link_rate));
}

}  // namespace vistrel::vdisplay
