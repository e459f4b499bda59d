#pragma once
// The first step of every Setting button: the device handshake, whose failure is shown (the
// failure text of HandshakeMessage.h, error icon) before the setting goes out all the same. A
// display found at the transfer rate and brought back (StrandedDisplay.h) is named in the log and
// the status bar.

namespace vistrel {

void HandshakeStep();

}  // namespace vistrel
