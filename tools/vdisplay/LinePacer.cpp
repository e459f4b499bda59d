#include "LinePacer.h"

#include <sys/prctl.h>

#include <algorithm>

namespace vistrel::vdisplay {
namespace {

constexpr int kBitsPerByte = 10;
constexpr int kSliceMs = 10;
// A slice that comes this soon after the line is free continues a burst: its time is counted from
// when the line came free, so rounding the waits up adds up to nothing over a long transfer.
constexpr std::chrono::milliseconds kBurstGap{2};

std::chrono::nanoseconds LineTime(size_t n, int rate) {
  return std::chrono::nanoseconds(static_cast<int64_t>(n) * kBitsPerByte * 1000000000LL /
                                  std::max(rate, 1));
}

}  // namespace

void PaceFinely() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

size_t SliceBytes(int rate) {
  return static_cast<size_t>(std::max(1, rate / kBitsPerByte * kSliceMs / 1000));
}

void LinePacer::Pass(size_t n, int rate) { Pass(n, rate, clock_.Now()); }

void LinePacer::Pass(size_t n, int rate, std::chrono::nanoseconds ready) {
  const std::chrono::nanoseconds now = clock_.Now();
  ready = std::min(ready, now);
  const std::chrono::nanoseconds free = LineFree();
  const bool turned = other_ != nullptr && other_->LineFree() > free;
  const bool burst = !turned && ready - free < kBurstGap;
  const std::chrono::nanoseconds start = burst ? free : std::max(ready, free);
  const std::chrono::nanoseconds done = start + LineTime(n, rate);
  line_free_ns_ = done.count();
  const auto wait = done - now;
  if (wait.count() > 0) clock_.SleepFor(wait);
}

}  // namespace vistrel::vdisplay
