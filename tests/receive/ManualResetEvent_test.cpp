/*
 * Checks that a set event satisfies repeated waits until Reset, that an unset one returns false
 * after its timeout, and that Set releases a waiter on another thread.
 */
#include "support/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace vistrel {
namespace {

TEST(ManualResetEvent, StaysSetForEveryWaiterUntilReset) {
  ManualResetEvent event(true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));  // a manual-reset event is not consumed by a wait
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(20));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
}

TEST(ManualResetEvent, CreatedUnsignalledWaitsOutItsTimeout) {
  ManualResetEvent event(false);
  EXPECT_FALSE(event.Wait(10));
}

TEST(ManualResetEvent, WakesAWaiterOnAnotherThread) {
  ManualResetEvent event(false);
  bool woke = false;
  // Set may run before or after this wait begins; both must give true. The join makes reading woke
  // free of a race.
  std::thread waiter([&] { woke = event.Wait(5000); });
  event.Set();
  waiter.join();
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace vistrel
