#pragma once
// A display that a download left at the transfer rate or at a faster link rate (its tool killed
// mid-file, the computer losing power) answers nothing at the operator's rate. When an exchange
// meets that silence, the tool looks once at each of those rates (LinkRate.h), 115200 first: a
// display that answers its model there is told to go back to the operator's rate, and the
// exchange is tried again. A display that answers at none of them leaves the exchange with its
// own failure, as before.

#include "protocol/AnswerPace.h"
#include "support/types.h"

namespace vistrel {

// True when the display on CurrentPortName answered the model query at one of those rates and
// answers at CurrentBaudRate again after it was told to go back; `note` then says so, e.g.
//   "The display VT-C220A1 answered at 115200 baud, where a download that did not end leaves it;
//    it is back at 9600 baud"
// False with `note` empty when nothing was brought back: there is no rate to look at besides
// CurrentBaudRate, LinkPort is open, a stop was asked for (ExchangeStop.h), or no display
// answered.
bool BringBackStrandedDisplay(WideText& note);

// DeviceHandshake; when it meets silence ("Check failed : Time out !"), BringBackStrandedDisplay
// and, when the display came back, the handshake once more. `note` as above; `message` is the
// handshake's (the first one's when nothing was brought back).
bool HandshakeBringingBack(WideText& message, WideText& note,
                           AnswerPace pace = AnswerPace::kFixedPauses);

}  // namespace vistrel
