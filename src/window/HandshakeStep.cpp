/*
 * Reports a failed device handshake in an error box, then returns normally so the caller carries
 * on.
 */
#include "window/HandshakeStep.h"

#include "protocol/DeviceHandshake.h"
#include "protocol/HandshakeMessage.h"
#include "support/untUtils.h"

namespace vistrel {

void HandshakeStep() {
  WideText message;
  if (!DeviceHandshake(message)) ShowMessageBox(HandshakeFailureMessage(message), kBoxIconError);
}

}  // namespace vistrel
