#pragma once
// The one seam for time. Every wait and every time-out of the program reads the time and sleeps
// through CurrentClock(), so tests can install a VirtualClock on which a ten-second time-out
// passes at once, while the program and the integration tests run on the real clock.
//
// Time-outs are measured as fractions of a day: a wait ends when (now - start) in days, times
// 10^8, exceeds a threshold. The thresholds the protocol uses are named here, once.

#include <chrono>
#include <cstdint>

namespace vistrel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time since an arbitrary origin.
  virtual std::chrono::nanoseconds Now() = 0;
  virtual void SleepMs(int64_t ms) = 0;
  // Sleeps for a span finer than a millisecond where the clock can (the virtual display's line
  // time); a clock that counts whole milliseconds rounds it up.
  virtual void SleepFor(std::chrono::nanoseconds span) {
    SleepMs(std::chrono::ceil<std::chrono::milliseconds>(span).count());
  }
};

// The real clock: steady_clock and std::this_thread::sleep_for.
class SystemClock final : public Clock {
 public:
  std::chrono::nanoseconds Now() override;
  void SleepMs(int64_t ms) override;
  void SleepFor(std::chrono::nanoseconds span) override;
};

// Virtual time for unit tests: sleeping advances the time at once, and each reading of the time
// may advance it by a fixed step, so a loop that polls without sleeping still reaches its limit.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::chrono::nanoseconds step_per_reading = std::chrono::nanoseconds{0})
      : step_(step_per_reading) {}
  std::chrono::nanoseconds Now() override;
  void SleepMs(int64_t ms) override;
  void Advance(std::chrono::nanoseconds by) { now_ += by; }
  int64_t TotalSleptMs() const { return slept_ms_; }

 private:
  std::chrono::nanoseconds now_{0};
  std::chrono::nanoseconds step_;
  int64_t slept_ms_ = 0;
};

// The clock every wait uses. Starts as the system clock.
Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(Clock* clock);

// Installs a clock for the lifetime of the guard; for tests.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// A time-out threshold in units of 10^-8 day (0.864 ms).
enum class DayFraction : int64_t {
  QueryAnswer = 200,       // 0.1728 s: the model query's answer
  HandshakeAnswer = 3000,  // 2.592 s: the handshake's answer
  SetupEcho = 5000,        // 4.32 s: the download service echo
  LoaderWakeUp = 10000,    // 8.64 s: the firmware loader's "A"
};

// The threshold as a duration (exact: 10^-8 day is 864 microseconds).
constexpr std::chrono::nanoseconds ToDuration(DayFraction threshold) {
  return std::chrono::microseconds(static_cast<int64_t>(threshold) * 864);
}

// True when more than the threshold has passed since start on the current clock.
bool TimeoutPassed(std::chrono::nanoseconds start, DayFraction threshold);

}  // namespace vistrel
