/*
 * Supplies the time and sleeps from the steady clock or an installed substitute, looked up at
 * every CurrentClock() call. A start time is therefore only comparable while the same clock stays
 * installed.
 */
#include "support/clock.h"

#include <atomic>
#include <thread>

namespace vistrel {

std::chrono::nanoseconds SystemClock::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::SleepFor(std::chrono::nanoseconds span) {
  if (span.count() > 0) std::this_thread::sleep_for(span);
}

std::chrono::nanoseconds VirtualClock::Now() {
  // The step counts from the next reading: with 5 ms steps from zero, readings give 0, 5, 10 ms.
  auto reading = now_;
  now_ += step_;
  return reading;
}

void VirtualClock::SleepMs(int64_t ms) {
  if (ms <= 0) return;
  now_ += std::chrono::milliseconds(ms);
  slept_ms_ += ms;
}

namespace {
SystemClock system_clock;
std::atomic<Clock*> current_clock{nullptr};
}  // namespace

Clock& CurrentClock() {
  Clock* clock = current_clock.load(std::memory_order_acquire);
  return clock ? *clock : system_clock;
}

// Release pairs with the acquire load, so a thread that sees the pointer sees the clock's earlier
// set-up.
void SetClock(Clock* clock) { current_clock.store(clock, std::memory_order_release); }

bool TimeoutPassed(std::chrono::nanoseconds start, DayFraction threshold) {
  // Strictly greater: QueryAnswer has not yet passed at exactly 172.8 ms.
  return CurrentClock().Now() - start > ToDuration(threshold);
}

}  // namespace vistrel
