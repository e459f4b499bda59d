#include "HandshakeFirst.h"

#include <algorithm>
#include <iostream>

#include "protocol/DeviceHandshake.h"
#include "protocol/HandshakeMessage.h"

namespace vistrel::cli {

std::string HandshakeFailureText(const WideText& handshake_message) {
  std::string text = WideToUtf8(HandshakeFailureMessage(handshake_message));
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

void HandshakeFirst() {
  WideText message;
  if (!DeviceHandshake(message)) std::cerr << HandshakeFailureText(message) << "\n";
}

}  // namespace vistrel::cli
