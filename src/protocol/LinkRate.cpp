#include "protocol/LinkRate.h"

#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"

namespace vistrel {
namespace {

constexpr int kSwitchPauseMs = 500;
constexpr int kPortRatePauseMs = 100;

}  // namespace

void LinkRate::SwitchTo(int rate) {
  WideText ignored;
  SwitchLinkBaudRate(rate, ignored);  // the display's own bounded write, no answer
  CurrentClock().SleepMs(kSwitchPauseMs);
  CommSetBaudRate(LinkPort, rate);
  rate_ = rate;
  CurrentClock().SleepMs(kPortRatePauseMs);
}

void LinkRate::BackToOperatorRate(int pause_ms) {
  WideText ignored;
  SwitchLinkBaudRate(CurrentBaudRate, ignored);
  rate_ = CurrentBaudRate;
  CurrentClock().SleepMs(pause_ms);
}

}  // namespace vistrel
