#pragma once
// A stop asked for from another thread (an interruption of the command-line tool) for the framed
// exchanges a download job runs on its own thread. While a stop is installed on a thread, the
// waits of its exchanges (the answers of the handshake, the model query and the set-up, the
// attempts of FindDevice, the loader's wake-up, the job's pauses) look at it at least every
// kStopSliceMs and, once it is asked for, end as they would for a display that did not answer; the
// job then takes its way out at once, with the display given back the operator's rate. On a thread
// without one every wait runs as before.

#include <atomic>
#include <cstdint>

namespace vistrel {

inline constexpr int kStopSliceMs = 50;

class ExchangeStop {
 public:
  // Thread-safe.
  void Request() { requested_.store(true); }
  void Clear() { requested_.store(false); }
  bool Requested() const { return requested_.load(); }

 private:
  std::atomic<bool> requested_{false};
};

// Installs the stop for the exchanges of the calling thread while it lives (the one installed
// before comes back after).
class ScopedExchangeStop {
 public:
  explicit ScopedExchangeStop(const ExchangeStop& stop);
  ~ScopedExchangeStop();
  ScopedExchangeStop(const ScopedExchangeStop&) = delete;
  ScopedExchangeStop& operator=(const ScopedExchangeStop&) = delete;

 private:
  const ExchangeStop* before_;
};

// True when the stop installed on the calling thread has been asked for.
bool ExchangeStopRequested();

// Sleeps ms on the clock seam in slices of at most kStopSliceMs, ending early when the calling
// thread's stop is asked for; false when it ended early.
bool SleepUnlessStopped(int64_t ms);

}  // namespace vistrel
