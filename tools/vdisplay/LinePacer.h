#pragma once
// The serial line's own time, for the virtual display's reader and writer: at a baud rate each byte
// takes 10 bits of line time (start bit, 8 data bits, stop bit). Bytes go in slices of about 10 ms
// of line time; a slice is due once its line time has passed after the slice before it, or after
// now when the line was idle, so the display neither sees nor sends bytes sooner than a real line
// would carry them. Waits are as fine as the clock allows (rounded up, never down).
//
// The line has two directions, one pacer each (the tool's bytes to the display, the display's to
// the tool). A burst continues only while its own side keeps talking: once the other direction
// has carried bytes since this one came free, the conversation has turned, and what this side
// sends now is an answer that cannot have started before it was written.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "support/clock.h"

namespace vistrel::vdisplay {

// How many bytes one slice carries at the rate (at least one).
size_t SliceBytes(int rate);

// Makes the calling thread's timed waits end as close to their time as the system can: Linux
// lets a sleep run up to 50 us late by default, some 5 bytes a wait at 921600 baud, which adds up
// over every exchange of a transfer. The threads that pace the line call it first.
void PaceFinely();

class LinePacer {
 public:
  explicit LinePacer(Clock& clock) : clock_(clock) {}
  LinePacer(const LinePacer&) = delete;
  LinePacer& operator=(const LinePacer&) = delete;

  // The other direction of the same line; its bytes turn the conversation. Set before use.
  void Facing(const LinePacer& other) { other_ = &other; }
  // Waits until n bytes at the rate, following what passed before, are through the line.
  void Pass(size_t n, int rate);
  // The same for bytes that were ready to go at `ready` (clock time, not after now): after a turn
  // or on an idle line they start then, as a transmitter starts on what it is given, however late
  // the thread that passes them comes to it.
  void Pass(size_t n, int rate, std::chrono::nanoseconds ready);
  // When the line is through with what passed so far (clock time). Any thread may ask.
  std::chrono::nanoseconds LineFree() const {
    return std::chrono::nanoseconds(line_free_ns_.load());
  }

 private:
  Clock& clock_;
  const LinePacer* other_ = nullptr;
  std::atomic<int64_t> line_free_ns_{0};
};

}  // namespace vistrel::vdisplay
