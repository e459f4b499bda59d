#pragma once
// The settings commands prove the display first, as the window's Setting buttons do, and go on
// when that fails, after printing why on standard error. A setting that went out to a display
// that did not pass the handshake is not a success: the command ends with kExitNotVerified.

#include <string>

#include "support/types.h"

namespace vistrel::cli {

// The window's handshake failure text for a terminal: its carriage returns as line breaks, and
// without the closing "Click OK to continue." line, which a terminal has no button for.
std::string HandshakeFailureText(const WideText& handshake_message);
// One line on standard error for a display found at the transfer rate and brought back to the
// operator's rate (StrandedDisplay.h); nothing when the note is empty.
void SayBroughtBack(const WideText& note);
// Runs the handshake (bringing back a display a download left at the transfer rate); on failure
// prints HandshakeFailureText on standard error. True when the display passed.
bool HandshakeFirst();
// The end of a command whose settings all went out: kExitOk when the display passed the
// handshake, else kExitNotVerified with a line on standard error saying what was sent.
int SettingsSent(bool verified, const std::string& what);

}  // namespace vistrel::cli
