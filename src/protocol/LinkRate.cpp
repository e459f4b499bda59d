#include "protocol/LinkRate.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "protocol/ExchangeStop.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/LineTrace.h"
#include "support/clock.h"

namespace vistrel {
namespace {

constexpr int kSwitchPauseMs = 500;
constexpr int kPortRatePauseMs = 100;
constexpr int kSwitchCommandBytes = 7;  // 02 07 04 and the rate's four bytes
// After the switch command's own line time, before the port moves: the command must be off the
// wire (a USB adapter sends what it holds within its latency time) or its end would go out at the
// new rate and the display would never read it.
constexpr int kSwitchOffTheWireMs = 30;

int LineTimeMs(int bytes, int rate) {
  constexpr int kBitsPerByte = 10;
  return (bytes * kBitsPerByte * 1000 + rate - 1) / rate;
}

// The rate asked for and the fall-backs, each once.
std::vector<int> RatesTried(int rate) {
  std::vector<int> rates{rate};
  for (const int fallback : {kTransferBaudRate, CurrentBaudRate}) {
    if (std::find(rates.begin(), rates.end(), fallback) == rates.end()) rates.push_back(fallback);
  }
  return rates;
}

}  // namespace

WideText RateText(int rate) { return Utf8ToWide(std::to_string(rate)); }

WideText RatesText(const std::vector<int>& rates) {
  WideText text;
  for (size_t i = 0; i < rates.size(); ++i) {
    if (i > 0) text += i + 1 == rates.size() ? u" or " : u", ";
    text += RateText(rates[i]);
  }
  return text;
}

void LinkRate::SwitchTo(int rate) {
  WideText ignored;
  SwitchLinkBaudRate(rate, ignored);  // the display's own bounded write, no answer
  CurrentClock().SleepMs(kSwitchPauseMs);
  MovePort(rate);
}

void LinkRate::MovePort(int rate) {
  CommSetBaudRate(LinkPort, rate);
  rate_ = rate;
  CurrentClock().SleepMs(kPortRatePauseMs);
}

// The model asked for at the rate the port is at until the display answers, at most
// kLinkVerifyMs; at least once. A question that fails at once (a port that has gone: its write
// fails) is asked again only after kStopSliceMs, so a dead port is not hammered.
bool LinkRate::AnswersHere(AnswerPace pace, WideText& message) {
  constexpr std::chrono::nanoseconds kRetryFloor = std::chrono::milliseconds(kStopSliceMs);
  Clock& clock = CurrentClock();
  const auto give_up = clock.Now() + std::chrono::milliseconds(kLinkVerifyMs);
  ByteString model;
  do {
    const auto asked = clock.Now();
    if (QueryDeviceModel(message, model, pace)) return true;
    if (ExchangeStopRequested()) return false;
    const auto taken = clock.Now() - asked;
    if (taken < kRetryFloor) clock.SleepFor(kRetryFloor - taken);
  } while (clock.Now() < give_up);
  return false;
}

// Stopped before it is known where the display listens: the way back to the operator's rate goes
// out at each rate it may be at, the one it was told to go to first. Each is off the wire before
// the port moves on; the display hears the one at its rate and takes the others as noise.
void LinkRate::BackFromEveryRate(const std::vector<int>& rates) {
  for (const int at : rates) {
    if (rate_ != at) MovePort(at);
    WideText ignored;
    SwitchLinkBaudRate(CurrentBaudRate, ignored);
    CurrentClock().SleepMs(LineTimeMs(kSwitchCommandBytes, at) + kSwitchOffTheWireMs);
  }
}

LinkSwitch LinkRate::SwitchVerified(int rate, AnswerPace pace) {
  const int from = rate_;
  // The port tried at the rate while the line is quiet; nothing has gone out at it.
  const bool port_takes_it = CommTrySetBaudRate(LinkPort, rate);
  CommSetBaudRate(LinkPort, from);
  if (!port_takes_it) {
    SwitchTo(kTransferBaudRate);
    return {kTransferBaudRate,
            u"the serial port does not take " + RateText(rate) + u" baud; going on at " +
                RateText(kTransferBaudRate) + u" baud",
            {}};
  }
  WideText ignored;
  SwitchLinkBaudRate(rate, ignored);
  CurrentClock().SleepMs(LineTimeMs(kSwitchCommandBytes, from) + kSwitchOffTheWireMs);
  MovePort(rate);
  WideText message;
  if (AnswersHere(pace, message)) return {rate, {}, {}};
  // A display that took no faster rate, then one that ignored the switch.
  const std::vector<int> tried = RatesTried(rate);
  for (size_t i = 1; i < tried.size() && !ExchangeStopRequested(); ++i) {
    const int fallback = tried[i];
    TraceLineNote(u"no answer at " + RateText(rate_) + u" baud: asking at " + RateText(fallback) +
                  u" baud");
    MovePort(fallback);
    if (AnswersHere(pace, message)) {
      return {fallback,
              u"the display does not answer at " + RateText(rate) + u" baud; going on at " +
                  RateText(fallback) + u" baud",
              {}};
    }
  }
  if (ExchangeStopRequested()) {
    BackFromEveryRate(tried);
    return {};
  }
  // Where the display was told to go is where the way back can reach it.
  if (rate_ != rate) MovePort(rate);
  return {0,
          u"the display does not answer at " + RatesText(tried) +
              u" baud after it was told to go to " + RateText(rate) +
              u" baud; a display that went deaf at that rate needs to be switched off and on "
              u"again",
          message};
}

void LinkRate::BackToOperatorRate(int pause_ms) {
  WideText ignored;
  SwitchLinkBaudRate(CurrentBaudRate, ignored);
  rate_ = CurrentBaudRate;
  CurrentClock().SleepMs(pause_ms);
}

PortRateCheck CheckPortTakesRate(const WideText& port, int rate) {
  PortHandle handle = 0;
  if (CommOpen(handle, port, CurrentBaudRate) != kCommOpened) return PortRateCheck::kNotOpened;
  const bool taken = CommTrySetBaudRate(handle, rate);
  CommClose(handle);
  return taken ? PortRateCheck::kTaken : PortRateCheck::kRefused;
}

}  // namespace vistrel
