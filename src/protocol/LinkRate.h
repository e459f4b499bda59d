#pragma once
// The rate of the line a download job holds, kept in one place: the switch to the transfer rate
// at the job's start, and the way back to the operator's rate (CurrentBaudRate) from whatever
// rate the line is at when the job ends, fails, times out or is stopped, or when a display a
// download left at the transfer rate is brought back (StrandedDisplay.h). Every switch tells the
// display first, at the rate the line runs at, and moves LinkPort after it.

namespace vistrel {

// The rate a download runs at whatever rate the operator chose.
inline constexpr int kTransferBaudRate = 115200;

class LinkRate {
 public:
  // LinkPort has been opened at `rate`, the rate the display is at.
  void Opened(int rate) { rate_ = rate; }
  // The display told to go to `rate` (SwitchLinkBaudRate), 500 ms for it to switch, LinkPort set
  // to the rate (CommSetBaudRate), 100 ms. Not cut short by a stop: the display and the port must
  // end at the same rate, or the way back would not reach the display.
  void SwitchTo(int rate);
  // The display told to go back to the operator's rate, sent at the rate the line is at, then
  // pause_ms for it to switch. LinkPort keeps its rate: it is closed next.
  void BackToOperatorRate(int pause_ms);
  int Rate() const { return rate_; }

 private:
  int rate_ = 0;
};

}  // namespace vistrel
