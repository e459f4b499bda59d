/*
 * Checks the timeouts and the replaceable clock: a ScopedClock makes a VirtualClock the current
 * one, so waiting is simulated and the results are exact.
 */
#include "support/clock.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(ClockTest, ThresholdsAreFractionsOfADay) {
  // Two millionths of a day: 86,400 s * 0.000002 = 172.8 ms.
  EXPECT_EQ(ToDuration(DayFraction::QueryAnswer), std::chrono::microseconds(172800));
  EXPECT_EQ(ToDuration(DayFraction::HandshakeAnswer), std::chrono::microseconds(2592000));
  EXPECT_EQ(ToDuration(DayFraction::SetupEcho), std::chrono::microseconds(4320000));
  EXPECT_EQ(ToDuration(DayFraction::LoaderWakeUp), std::chrono::microseconds(8640000));
}

TEST(ClockTest, VirtualTimePassesOnlyBySleepingOrReading) {
  VirtualClock clock;
  ScopedClock guard(clock);
  auto start = CurrentClock().Now();
  CurrentClock().SleepMs(2592);
  // The limit itself does not count as passed; one millisecond more does.
  EXPECT_FALSE(TimeoutPassed(start, DayFraction::HandshakeAnswer));  // exactly at the limit
  CurrentClock().SleepMs(1);
  EXPECT_TRUE(TimeoutPassed(start, DayFraction::HandshakeAnswer));
  EXPECT_EQ(clock.TotalSleptMs(), 2593);
}

TEST(ClockTest, SteppingClockEndsAPollLoopWithoutSleeping) {
  VirtualClock clock(std::chrono::milliseconds(1));
  ScopedClock guard(clock);
  auto start = CurrentClock().Now();
  int readings = 0;
  while (!TimeoutPassed(start, DayFraction::QueryAnswer)) ++readings;
  // Each reading advances the clock by 1 ms. The check at 172 ms is still within 172.8 ms, and the
  // one at 173 ms ends the loop.
  EXPECT_EQ(readings, 172);
}

TEST(ClockTest, RemovingTheGuardRestoresTheSystemClock) {
  {
    VirtualClock clock;
    ScopedClock guard(clock);
    EXPECT_EQ(&CurrentClock(), &clock);
  }
  EXPECT_NE(dynamic_cast<SystemClock*>(&CurrentClock()), nullptr);
}

}  // namespace
}  // namespace vistrel
