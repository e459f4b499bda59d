#pragma once
// A display that a download left at the transfer rate (its tool killed mid-file, the computer
// losing power) answers nothing at the operator's rate. When an exchange meets that silence, the
// tool looks once at the transfer rate (LinkRate.h): a display that answers its model there is
// told to go back to the operator's rate, and the exchange is tried again. A display that answers
// at neither rate leaves the exchange with its own failure, as before.

#include "protocol/AnswerPace.h"
#include "support/types.h"

namespace vistrel {

// True when the display on CurrentPortName answered the model query at the transfer rate and
// answers at CurrentBaudRate again after it was told to go back; `note` then says so, e.g.
//   "The display VT-C220A1 answered at 115200 baud, where a download that did not end leaves it;
//    it is back at 9600 baud"
// False with `note` empty when nothing was brought back: CurrentBaudRate is the transfer rate
// already, LinkPort is open, a stop was asked for (ExchangeStop.h), or no display answered there.
bool BringBackStrandedDisplay(WideText& note);

// DeviceHandshake; when it meets silence ("Check failed : Time out !"), BringBackStrandedDisplay
// and, when the display came back, the handshake once more. `note` as above; `message` is the
// handshake's (the first one's when nothing was brought back).
bool HandshakeBringingBack(WideText& message, WideText& note,
                           AnswerPace pace = AnswerPace::kFixedPauses);

}  // namespace vistrel
