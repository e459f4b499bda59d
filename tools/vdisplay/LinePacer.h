#pragma once
// The serial line's own time, for the virtual display's reader and writer: at a baud rate each byte
// takes 10 bits of line time (start bit, 8 data bits, stop bit). Bytes go in slices of about 10 ms
// of line time; a slice is due once its line time has passed after the slice before it, or after
// now when the line was idle, so the display neither sees nor sends bytes sooner than a real line
// would carry them. Waits are as fine as the clock allows (rounded up, never down).

#include <chrono>
#include <cstddef>

#include "support/clock.h"

namespace vistrel::vdisplay {

// How many bytes one slice carries at the rate (at least one).
size_t SliceBytes(int rate);

class LinePacer {
 public:
  explicit LinePacer(Clock& clock) : clock_(clock) {}
  // Waits until n bytes at the rate, following what passed before, are through the line.
  void Pass(size_t n, int rate);

 private:
  Clock& clock_;
  std::chrono::nanoseconds line_free_{0};  // when the line is through with what passed so far
};

}  // namespace vistrel::vdisplay
