#include "protocol/AnswerRead.h"

#include "serial/PortHandles.h"

namespace vistrel {

AnswerEnd ReadAnswer(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                     const AnswerWait& wait, WideText& message) {
  Clock& clock = CurrentClock();
  const auto start = clock.Now();
  for (;;) {
    ByteString chunk;
    WideText read_message;
    if (!CommRead(LinkPort, chunk, read_message) && wait.end_on_empty_read) {
      message = read_message;
      return AnswerEnd::kReadFailed;
    }
    answer += chunk;
    if (complete(answer)) return AnswerEnd::kComplete;
    if (wait.pause_ms > 0) clock.SleepMs(wait.pause_ms);
    if (TimeoutPassed(start, wait.limit)) return AnswerEnd::kTimedOut;
  }
}

}  // namespace vistrel
