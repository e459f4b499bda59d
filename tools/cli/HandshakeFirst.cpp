#include "HandshakeFirst.h"

#include <algorithm>
#include <iostream>

#include "CliCommand.h"
#include "protocol/HandshakeMessage.h"
#include "protocol/StrandedDisplay.h"

namespace vistrel::cli {

std::string HandshakeFailureText(const WideText& handshake_message) {
  std::string text = WideToUtf8(HandshakeFailureMessage(handshake_message));
  // The message ends with an empty line and the line that names the box's button.
  for (int line = 0; line < 2; ++line) {
    // For "A\rB\r\rC" the first pass leaves "A\rB\r" and the second "A\rB"; a text without a
    // carriage return stays whole.
    const size_t last_break = text.rfind('\r');
    if (last_break != std::string::npos) text.erase(last_break);
  }
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

void SayBroughtBack(const WideText& note) {
  if (!note.empty()) std::cerr << "vistrel-cli: " << WideToUtf8(note) << "\n";
}

bool HandshakeFirst() {
  WideText message;
  WideText brought_back;
  const bool passed = HandshakeBringingBack(message, brought_back);
  SayBroughtBack(brought_back);
  if (passed) return true;
  std::cerr << HandshakeFailureText(message) << "\n";
  return false;
}

int SettingsSent(bool verified, const std::string& what) {
  if (verified) return kExitOk;
  std::cerr << "vistrel-cli: " << what
            << " sent, but the display was not verified (the handshake failed)\n";
  return kExitNotVerified;
}

}  // namespace vistrel::cli
