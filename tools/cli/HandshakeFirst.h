#pragma once
// The settings commands prove the display first, as the window's Setting buttons do, and go on
// when that fails after printing the same failure text the window shows.

#include "support/types.h"

namespace vistrel::cli {

// The window's handshake failure text for a terminal: its carriage returns as line breaks.
std::string HandshakeFailureText(const WideText& handshake_message);
// Runs the handshake; on failure prints HandshakeFailureText on standard error.
void HandshakeFirst();

}  // namespace vistrel::cli
