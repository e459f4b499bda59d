#pragma once
// The text shown when the display does not prove itself before a setting is sent: the
// handshake's own message, then the likely reasons, parts separated by single carriage returns.

#include "support/types.h"

namespace vistrel {

WideText HandshakeFailureMessage(const WideText& handshake_message);

}  // namespace vistrel
