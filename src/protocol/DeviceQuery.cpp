// The model query and FindDevice: ask the display for its model on an open LinkPort and accept
// the answer when it names one of DeviceModels.

#include "catalogue/FlashCatalogue.h"
#include "protocol/AnswerRead.h"
#include "protocol/ExchangeStop.h"
#include "protocol/FrameTrace.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"

namespace vistrel {

const ByteString ModelQueryCommand("\x02\x07\x16\x01", 4);

namespace {

constexpr int kQueryPauseMs = 100;

}  // namespace

bool QueryDeviceModel(WideText& message, ByteString& model, AnswerPace pace) {
  model.clear();
  if (!WriteFrame(LinkPort, ModelQueryCommand, message)) return false;
  TraceSent(ModelQueryCommand);
  ByteString answer;
  // No pause between reads: the wait ends as soon as a read finds nothing waiting.
  const AnswerEnd end = ReadAnswer(
      answer, [](const ByteString& bytes) { return !bytes.empty() && bytes.back() == '\0'; },
      {kQueryPauseMs, DayFraction::QueryAnswer, 0, true, pace}, message);
  if (end == AnswerEnd::kReadFailed) return false;
  if (end == AnswerEnd::kTimedOut) {
    message = u"Not found Device : Time out !";
    return false;
  }
  TraceReceived(answer);
  model = answer.substr(0, answer.size() - 1);
  if (IndexOfDeviceModel(model) < 0) {
    message = u"Unknown model !";
    return false;
  }
  message = u"OK";
  return true;
}

bool QueryDeviceModel(WideText& message) {
  ByteString model;
  return QueryDeviceModel(message, model);
}

bool FindDevice(bool keep_open, WideText& message, ByteString& model, AnswerPace pace) {
  model.clear();
  if (!keep_open && LinkPort == 0 &&
      OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    return false;
  }
  bool found = false;
  // A stop (ExchangeStop.h) ends the attempts as a display that never answered would.
  for (int attempt = 0; attempt < kFindDeviceAttempts && !found && !ExchangeStopRequested();
       ++attempt) {
    found = QueryDeviceModel(message, model, pace);
    SleepUnlessStopped(kFindDevicePauseMs);
  }
  if (!keep_open) CloseLinkPort();
  return found;
}

bool FindDevice(bool keep_open, WideText& message) {
  ByteString model;
  return FindDevice(keep_open, message, model);
}

}  // namespace vistrel
