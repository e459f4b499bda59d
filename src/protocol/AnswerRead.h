#pragma once
// Collecting a display's answer on LinkPort: a first look after a fixed wait, then read what is
// waiting, add it to the answer, stop when the answer is complete, otherwise pause and go round
// until the time limit has passed. The model query, the handshake and the download service set-up
// each wait this way, with their own waits, limit and idea of a complete answer.
//
// On arrival (AnswerPace.h) every wait ends as soon as new bytes come and the answer is checked
// at once; a wait that sees none ends when the fixed one would have, so the outcome of an answer
// that never completes is the same.

#include <functional>

#include "protocol/AnswerPace.h"
#include "support/clock.h"
#include "support/types.h"

namespace vistrel {

struct AnswerWait {
  int first_look_ms = 0;          // from the call to the first read
  DayFraction limit;              // counted from the first read
  int pause_ms = 0;               // between reads; 0 goes round at once
  bool end_on_empty_read = true;  // a read that finds nothing ends the wait (kReadFailed)
  AnswerPace pace = AnswerPace::kFixedPauses;
};

enum class AnswerEnd { kComplete, kReadFailed, kTimedOut };

// `message` gets the failed read's text on kReadFailed.
AnswerEnd ReadAnswer(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                     const AnswerWait& wait, WideText& message);

// Reads and drops whatever is waiting on LinkPort (a bounded number of reads), so a stray byte
// cannot be taken for the start of the next answer.
void DropWaitingInput();

}  // namespace vistrel
