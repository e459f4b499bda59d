#pragma once
// The rate of the line a download job holds, kept in one place: the switch to the transfer rate
// at the job's start, and the way back to the operator's rate (CurrentBaudRate) from whatever
// rate the line is at when the job ends, fails, times out or is stopped, or when a display a
// download left at the transfer rate is brought back (StrandedDisplay.h). Every switch tells the
// display first, at the rate the line runs at, and moves LinkPort after it.
//
// A faster link rate (fast transfer only) is never assumed to have reached the display: the
// display is asked for its model at the new rate, and when it does not answer the port goes back
// to 115200 and asks again (a display that knows no faster rate), then to the operator's rate (a
// display that ignored the switch). The job goes on at the first rate that answers, or does not
// start when none does.

#include <array>
#include <vector>

#include "protocol/AnswerPace.h"
#include "support/types.h"

namespace vistrel {

// The rate a download runs at unless a faster link rate is chosen.
inline constexpr int kTransferBaudRate = 115200;
// The link rates a download can be asked to run at (the window's list), the transfer rate first.
inline constexpr std::array<int, 4> kLinkRates{kTransferBaudRate, 230400, 460800, 921600};
// The longest the display is asked for its model at one rate after a switch, as the fixed pause
// after the switch to the transfer rate was.
inline constexpr int kLinkVerifyMs = 500;

// How a switch to a faster link rate ended.
struct LinkSwitch {
  int rate = 0;   // the rate the display answered at, the job's rate from now on; 0: none answered
  WideText note;  // one line when that is not the rate asked for (or none), e.g.
                  //   "the display does not answer at 921600 baud; going on at 115200 baud"
  WideText message;  // the last model query's message when none answered
};

class LinkRate {
 public:
  // LinkPort has been opened at `rate`, the rate the display is at.
  void Opened(int rate) { rate_ = rate; }
  // The display told to go to `rate` (SwitchLinkBaudRate), 500 ms for it to switch, LinkPort set
  // to the rate (CommSetBaudRate), 100 ms. Not cut short by a stop: the display and the port must
  // end at the same rate, or the way back would not reach the display.
  void SwitchTo(int rate);
  // The switch to a link rate above the transfer rate, verified (see above). A port that does not
  // take the rate is found before anything is sent: the display is then switched to the transfer
  // rate as SwitchTo does. The display's answer ends each wait (`pace`), at most kLinkVerifyMs a
  // rate. A stop ends the asking: the way back to the operator's rate is then sent at every rate
  // the display may be at (it is not known yet which), LinkPort left at the last. When no rate
  // answers, LinkPort is left at the rate asked for, where the way back is sent.
  LinkSwitch SwitchVerified(int rate, AnswerPace pace);
  // The display told to go back to the operator's rate, sent at the rate the line is at, then
  // pause_ms for it to switch. LinkPort keeps its rate: it is closed next.
  void BackToOperatorRate(int pause_ms);
  int Rate() const { return rate_; }

 private:
  void MovePort(int rate);
  bool AnswersHere(AnswerPace pace, WideText& message);
  void BackFromEveryRate(const std::vector<int>& rates);

  int rate_ = 0;
};

// Whether the serial port takes the rate: opened at the operator's rate, set to the rate and read
// back, closed again; nothing is sent. kNotOpened when the port cannot be opened (the operation
// that follows reports that as it always does).
enum class PortRateCheck { kTaken, kRefused, kNotOpened };
PortRateCheck CheckPortTakesRate(const WideText& port, int rate);

// "115200" for the messages, and "115200, 230400 or 921600".
WideText RateText(int rate);
WideText RatesText(const std::vector<int>& rates);

}  // namespace vistrel
