#pragma once
// Collecting a display's answer on LinkPort: read what is waiting, add it to the answer, stop when
// the answer is complete, otherwise pause and go round until the time limit has passed. The model
// query, the handshake and the download service set-up each wait this way, with their own pause,
// limit and idea of a complete answer.

#include <functional>

#include "support/clock.h"
#include "support/types.h"

namespace vistrel {

struct AnswerWait {
  DayFraction limit;              // counted from the call
  int pause_ms = 0;               // between reads; 0 goes round at once
  bool end_on_empty_read = true;  // a read that finds nothing ends the wait (kReadFailed)
};

enum class AnswerEnd { kComplete, kReadFailed, kTimedOut };

// `message` gets the failed read's text on kReadFailed.
AnswerEnd ReadAnswer(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                     const AnswerWait& wait, WideText& message);

}  // namespace vistrel
