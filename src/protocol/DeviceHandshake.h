#pragma once
// The challenge-response that proves the display: a random 16-character challenge enciphered under
// key A goes out after 02 07 13; the display must answer it enciphered under key B. LinkPort is
// opened when closed and is always closed again when the handshake returns.

#include "protocol/AnswerPace.h"
#include "support/types.h"

namespace vistrel {

// The failure of a display that did not answer in time.
inline constexpr char16_t kHandshakeTimeOut[] = u"Check failed : Time out !";

// True and "OK" when the display answered correctly; otherwise false and the reason.
// pace: how the answer is waited for (AnswerPace.h); the download jobs' fast mode waits on it.
bool DeviceHandshake(WideText& message, AnswerPace pace = AnswerPace::kFixedPauses);

}  // namespace vistrel
