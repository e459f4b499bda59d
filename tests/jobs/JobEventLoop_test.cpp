/*
 * Drives a job event loop in real time: tests post tasks or start timers, then RunUntil works
 * through them until a condition holds or a limit in milliseconds passes. Its result tells which
 * came first, so the 5000 ms limits only bound a failing run. Callbacks report through captured
 * locals.
 */
#include "protocol/JobEventLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

TEST(JobEventLoop, RunsTasksPostedFromAnotherThreadInOrder) {
  JobEventLoop loop;
  std::vector<int> seen;
  std::thread poster([&loop, &seen] {
    for (int i = 0; i < 5; ++i) loop.Post([&seen, i] { seen.push_back(i); });
  });
  EXPECT_TRUE(loop.RunUntil([&seen] { return seen.size() == 5; }, 5000));
  poster.join();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(JobEventLoop, TimerRepeatsUntilStoppedAndRestartReplacesIt) {
  JobEventLoop loop;
  int ticks = 0;
  loop.StartTimer(1, 20, [&] {
    if (++ticks == 3) loop.StopTimer(1);
  });
  EXPECT_TRUE(loop.RunUntil([&] { return !loop.TimerRunning(1); }, 5000));
  EXPECT_EQ(ticks, 3);
  int other = 0;
  loop.StartTimer(2, 10000, [&] { ++other; });
  // Were the first 10000 ms interval still in force, other would stay 0 past the 5000 ms limit.
  loop.StartTimer(2, 10, [&] { ++other; });  // restarted with a short interval
  EXPECT_TRUE(loop.RunUntil([&] { return other > 0; }, 5000));
}

TEST(JobEventLoop, EndsAtItsDeadlineWhenNotDone) {
  JobEventLoop loop;
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 50));
}

TEST(JobEventLoop, AnErrorInATaskGoesToTheHandlerAndTheLoopRunsOn) {
  JobEventLoop loop;
  std::string error;
  loop.SetErrorHandler([&error](const std::exception& e) { error = e.what(); });
  bool after = false;
  loop.Post([] { throw std::runtime_error("'$ZZ' is not a valid integer value"); });
  // Queued behind the throwing task, so it runs only if the loop outlives the exception.
  loop.Post([&after] { after = true; });
  EXPECT_TRUE(loop.RunUntil([&after] { return after; }, 5000));
  EXPECT_EQ(error, "'$ZZ' is not a valid integer value");
}

}  // namespace
}  // namespace vistrel
