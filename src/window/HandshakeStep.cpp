/*
 * Runs the handshake and reports a display brought back separately from a failure.
 */
#include "window/HandshakeStep.h"

#include "protocol/HandshakeMessage.h"
#include "protocol/StrandedDisplay.h"
#include "support/untUtils.h"
#include "window/VistrelMain.h"

namespace vistrel {

void HandshakeStep() {
  WideText message;
  WideText brought_back;
  const bool passed = HandshakeBringingBack(message, brought_back);
  // Both reports can come from one handshake; with no main window the notice is dropped.
  if (!brought_back.empty() && frmVistrelMain != nullptr) {
    frmVistrelMain->ShowDisplayNotice(brought_back);
  }
  if (!passed) ShowMessageBox(HandshakeFailureMessage(message), kBoxIconError);
}

}  // namespace vistrel
