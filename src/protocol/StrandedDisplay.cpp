#include "protocol/StrandedDisplay.h"

#include <string>
#include <vector>

#include "protocol/DeviceHandshake.h"
#include "protocol/DisplayDetection.h"
#include "protocol/ExchangeStop.h"
#include "protocol/LinkRate.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/LineTrace.h"

namespace vistrel {
namespace {

// The display's time to switch before it is asked again, as at a job's end.
constexpr int kSwitchBackPauseMs = 100;

// Where a download that did not end may have left the display: the transfer rate first (every
// download's rate unless a faster one was chosen), then the faster link rates; never the
// operator's rate, which has just met silence, nor a rate the serial layer cannot set.
std::vector<int> RatesToLookAt() {
  std::vector<int> rates;
  for (const int rate : kLinkRates) {
    if (rate != CurrentBaudRate && CommBaudRateSupported(rate)) rates.push_back(rate);
  }
  return rates;
}

}  // namespace

bool BringBackStrandedDisplay(WideText& note) {
  note.clear();
  const std::vector<int> rates = RatesToLookAt();
  if (rates.empty() || LinkPort != 0 || ExchangeStopRequested()) return false;
  TraceLineNote(u"no answer at " + RateText(CurrentBaudRate) + u" baud: looking at " +
                RatesText(rates) + u" baud, where a download that did not end leaves a display");
  int found_at = 0;
  ProbeResult there;
  for (const int rate : rates) {
    there = ProbeDisplay(CurrentPortName, rate);
    if (ExchangeStopRequested()) return false;
    if (there.outcome == ProbeOutcome::kFound) {
      found_at = rate;
      break;
    }
  }
  if (found_at == 0) return false;
  WideText message;
  if (OpenLinkPort(CurrentPortName, found_at, message) != kPortOpened) return false;
  LinkRate rate;
  rate.Opened(found_at);
  rate.BackToOperatorRate(kSwitchBackPauseMs);
  CloseLinkPort();
  if (ProbeDisplay(CurrentPortName, CurrentBaudRate).outcome != ProbeOutcome::kFound) return false;
  note = u"The display " + Utf8ToWide(there.model) + u" answered at " + RateText(found_at) +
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
