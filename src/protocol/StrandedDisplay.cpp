#include "protocol/StrandedDisplay.h"

#include <string>

#include "protocol/DeviceHandshake.h"
#include "protocol/DisplayDetection.h"
#include "protocol/ExchangeStop.h"
#include "protocol/LinkRate.h"
#include "serial/PortHandles.h"
#include "support/LineTrace.h"

namespace vistrel {
namespace {

// The display's time to switch before it is asked again, as at a job's end.
constexpr int kSwitchBackPauseMs = 100;

WideText RateText(int rate) { return Utf8ToWide(std::to_string(rate)); }

}  // namespace

bool BringBackStrandedDisplay(WideText& note) {
  note.clear();
  if (CurrentBaudRate == kTransferBaudRate || LinkPort != 0 || ExchangeStopRequested()) {
    return false;
  }
  TraceLineNote(u"no answer at " + RateText(CurrentBaudRate) + u" baud: looking at " +
                RateText(kTransferBaudRate) +
                u" baud, where a download that did not end leaves "
                u"a display");
  const ProbeResult there = ProbeDisplay(CurrentPortName, kTransferBaudRate);
  if (there.outcome != ProbeOutcome::kFound || ExchangeStopRequested()) return false;
  WideText message;
  if (OpenLinkPort(CurrentPortName, kTransferBaudRate, message) != kPortOpened) return false;
  LinkRate rate;
  rate.Opened(kTransferBaudRate);
  rate.BackToOperatorRate(kSwitchBackPauseMs);
  CloseLinkPort();
  if (ProbeDisplay(CurrentPortName, CurrentBaudRate).outcome != ProbeOutcome::kFound) return false;
  note = u"The display " + Utf8ToWide(there.model) + u" answered at " +
         RateText(kTransferBaudRate) +
         u" baud, where a download that did not end leaves it; it is back at " +
         RateText(CurrentBaudRate) + u" baud";
  return true;
}

bool HandshakeBringingBack(WideText& message, WideText& note, AnswerPace pace) {
  note.clear();
  if (DeviceHandshake(message, pace)) return true;
  if (message != kHandshakeTimeOut) return false;
  if (!BringBackStrandedDisplay(note)) return false;
  return DeviceHandshake(message, pace);
}

}  // namespace vistrel
