#include "protocol/AnswerRead.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "protocol/ExchangeStop.h"
#include "protocol/FrameTrace.h"
#include "serial/PortHandles.h"
#include "support/LineTrace.h"

namespace vistrel {

namespace {

using std::chrono::nanoseconds;

// Reads waiting input at most this many times when dropping it (4096 bytes a read).
constexpr int kMostDropReads = 16;

void SleepUntil(nanoseconds until) {
  Clock& clock = CurrentClock();
  const nanoseconds left = until - clock.Now();
  if (left > nanoseconds::zero()) clock.SleepFor(left);
}

// Waits on LinkPort until new bytes come or the clock reaches `until`. The port's wait is a real
// one, cut into slices so that a stop (ExchangeStop.h) is seen; what the clock still counts after
// it is slept on the clock, so a wait that saw nothing ends at `until` on whatever clock is
// installed. True when bytes came.
bool WaitForBytesUntil(nanoseconds until) {
  Clock& clock = CurrentClock();
  const nanoseconds left = until - clock.Now();
  if (left <= nanoseconds::zero()) return false;
  const int64_t wait_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  for (int64_t waited = 0; waited < wait_ms; waited += kStopSliceMs) {
    if (ExchangeStopRequested()) return false;
    const int slice = static_cast<int>(std::min<int64_t>(kStopSliceMs, wait_ms - waited));
    if (CommWaitReceive(LinkPort, slice)) return true;
  }
  SleepUntil(until);
  return false;
}

// Collects the answer as its bytes come until it is complete or the clock reaches `until`.
bool CollectUntil(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                  nanoseconds until) {
  while (WaitForBytesUntil(until)) {
    ByteString chunk;
    WideText unused;
    if (!CommRead(LinkPort, chunk, unused)) {
      SleepUntil(until);  // ready but nothing to read (a port going away): no spinning
      return false;
    }
    answer += chunk;
    if (complete(answer)) return true;
  }
  return false;
}

void Pause(int ms, AnswerPace pace) {
  if (ms <= 0) return;
  Clock& clock = CurrentClock();
  if (pace == AnswerPace::kOnArrival) {
    WaitForBytesUntil(clock.Now() + std::chrono::milliseconds(ms));
  } else {
    SleepUnlessStopped(ms);
  }
}

// A wait that ended without a complete answer says so in the trace, with what had come.
void TraceUnanswered(AnswerEnd end, const ByteString& answer) {
  const WideText why = end == AnswerEnd::kReadFailed ? u"nothing more to read"
                       : ExchangeStopRequested()     ? u"stopped"
                                                     : u"time limit";
  TraceLineNote(u"wait ended without an answer (" + why + u", " +
                Utf8ToWide(std::to_string(answer.size())) + u" bytes came)");
}

AnswerEnd CollectAnswer(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                        const AnswerWait& wait, WideText& message) {
  Clock& clock = CurrentClock();
  if (wait.pace == AnswerPace::kOnArrival) {
    const nanoseconds first_look = clock.Now() + std::chrono::milliseconds(wait.first_look_ms);
    if (CollectUntil(answer, complete, first_look)) return AnswerEnd::kComplete;
  } else if (wait.first_look_ms > 0) {
    SleepUnlessStopped(wait.first_look_ms);
  }
  const auto start = clock.Now();
  for (;;) {
    // A stop ends the wait as a display that never answered would.
    if (ExchangeStopRequested()) return AnswerEnd::kTimedOut;
    ByteString chunk;
    WideText read_message;
    if (!CommRead(LinkPort, chunk, read_message) && wait.end_on_empty_read) {
      message = read_message;
      return AnswerEnd::kReadFailed;
    }
    answer += chunk;
    if (complete(answer)) return AnswerEnd::kComplete;
    Pause(wait.pause_ms, wait.pace);
    if (TimeoutPassed(start, wait.limit)) return AnswerEnd::kTimedOut;
  }
}

}  // namespace

AnswerEnd ReadAnswer(ByteString& answer, const std::function<bool(const ByteString&)>& complete,
                     const AnswerWait& wait, WideText& message) {
  const AnswerEnd end = CollectAnswer(answer, complete, wait, message);
  if (end != AnswerEnd::kComplete) TraceUnanswered(end, answer);
  return end;
}

void DropWaitingInput() {
  for (int i = 0; i < kMostDropReads; ++i) {
    ByteString stray;
    WideText unused;
    if (!CommRead(LinkPort, stray, unused)) return;
    TraceDropped(stray);
  }
}

}  // namespace vistrel
