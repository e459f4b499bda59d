/*
 * Appends two carriage returns and a fixed list of four likely causes to a copy of the handshake's
 * message, so the caller's text stays unchanged.
 */
#include "protocol/HandshakeMessage.h"

namespace vistrel {

WideText HandshakeFailureMessage(const WideText& handshake_message) {
  constexpr char16_t kCr = u'\r';
  WideText text = handshake_message;
  // An empty handshake message leaves a text that starts with these two returns.
  text += kCr;
  text += kCr;
  text += u"Customer monitor handshake failed. There may be the following reasons:";
  text += kCr;
  text += u"1. The customer display model is not supported";
  text += kCr;
  text += u"2. Wrong connection of serial port cable ";
  text += kCr;
  text += u"3. RX pin is not connected to the serial port ";
  text += kCr;
  text += u"4. Communication baud rate does not match ";
  text += kCr;
  text += kCr;
  text += u"Click OK to continue. ";
  return text;
}

}  // namespace vistrel
