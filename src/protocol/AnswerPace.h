#pragma once
// How an exchange that the display answers waits for the answer. The fixed pauses are the
// protocol's own: a set time before the first look at the port, then pauses between reads. Fast
// mode (an option of the download jobs) waits on the port instead and goes on as soon as the
// answer is complete; where it is not, it gives up at the same moments, with the same failure, as
// the fixed pauses would. The bytes sent are the same either way.

namespace vistrel {

enum class AnswerPace {
  kFixedPauses,  // sleep the pause, then read what is waiting
  kOnArrival,    // wait on the port for the answer, bounded by the same pauses
};

}  // namespace vistrel
