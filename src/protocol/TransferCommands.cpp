// The transfer commands of the download jobs, on a LinkPort the job keeps open: the link speed
// switch, the download service set-up and its echo, and the firmware loader's wake-up.

#include "protocol/AnswerRead.h"
#include "protocol/ExchangeStop.h"
#include "protocol/FrameTrace.h"
#include "protocol/TransferFrames.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr size_t kSetupCommandSize = 10;  // 02 10, address(4), length(4)
constexpr int kSetupPauseMs = 200;
constexpr int kPollPauseMs = 100;
const ByteString kLoaderWakeUp("\x07\x07\x07\x07", 4);
constexpr char kLoaderReady = 'A';

}  // namespace

bool SwitchLinkBaudRate(int baud, WideText& message) {
  if (LinkPort == 0) {
    message = kPortNotOpened;
    return false;
  }
  const ByteString command =
      ByteString("\x02\x07\x04", 3) + Uint32ToBytes(static_cast<uint32_t>(baud));
  WriteFrame(LinkPort, command, message);  // not tested: the display's silence tells
  TraceSent(command);
  return true;
}

bool SetupDownloadService(const ByteString& address_hex, const ByteString& length_hex,
                          WideText& message, AnswerPace pace) {
  if (LinkPort == 0) {
    message = kPortNotOpened;
    return false;
  }
  const ByteString command =
      ByteString("\x02\x10", 2) + HexToBytes(address_hex) + HexToBytes(length_hex);
  // Waiting on arrival ends at the echo's tenth byte, so a byte left over from before would be
  // taken into it; the fixed wait has no such early end.
  if (pace == AnswerPace::kOnArrival) DropWaitingInput();
  if (!WriteFrame(LinkPort, command, message)) return false;
  TraceSent(command);
  ByteString answer;
  const AnswerEnd end = ReadAnswer(
      answer, [](const ByteString& bytes) { return bytes.size() >= kSetupCommandSize; },
      {kSetupPauseMs, DayFraction::SetupEcho, kPollPauseMs, true, pace}, message);
  if (end == AnswerEnd::kReadFailed) return false;
  if (end == AnswerEnd::kTimedOut) {
    message = u"Download service setup failed : Time out !";
    return false;
  }
  TraceReceived(answer);
  if (answer != command) {
    message = u"Download service setup failed !";
    return false;
  }
  return true;
}

bool WakeFirmwareLoader(WideText& message) {
  if (LinkPort == 0) {
    message = kPortNotOpened;
    return false;
  }
  Clock& clock = CurrentClock();
  const auto start = clock.Now();
  ByteString answer;
  for (;;) {
    WriteFrame(LinkPort, kLoaderWakeUp, message);  // not tested: no "A" comes back
    ByteString chunk;
    CommRead(LinkPort, chunk, message);
    answer += chunk;
    if (!answer.empty()) {
      if (answer.front() == kLoaderReady) return true;
      // Whatever came before the "A" is dropped a byte at a time and the loop goes round at
      // once. The time is checked here too: a line that keeps delivering other bytes (a display
      // at another baud rate) must still end at the time-out.
      answer.erase(0, 1);
    } else {
      SleepUnlessStopped(kPollPauseMs);
    }
    // A stop (ExchangeStop.h) ends the wait as a loader that never answered would.
    if (TimeoutPassed(start, DayFraction::LoaderWakeUp) || ExchangeStopRequested()) {
      message = u"Upgrade Failed: Time out 1!";
      return false;
    }
  }
}

}  // namespace vistrel
