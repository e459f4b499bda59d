#include "LinePacer.h"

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

size_t SliceBytes(int rate) {
  return static_cast<size_t>(std::max(1, rate / kBitsPerByte * kSliceMs / 1000));
}

void LinePacer::Pass(size_t n, int rate) {
  const std::chrono::nanoseconds now = clock_.Now();
  const bool burst = now - line_free_ < kBurstGap;
  line_free_ = (burst ? line_free_ : now) + LineTime(n, rate);
  const auto wait = line_free_ - now;
  if (wait.count() > 0) clock_.SleepFor(wait);
}

}  // namespace vistrel::vdisplay
