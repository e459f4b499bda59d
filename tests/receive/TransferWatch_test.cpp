// The download job's watch on a file in transfer: it lets a display ask again as often as it
// makes headway, and ends a file whose requests no longer bring new blocks.

#include "protocol/TransferWatch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

constexpr auto kStall = std::chrono::nanoseconds(10s);

TEST(TransferWatchTest, ABlockAskedForTwentyTimesGoesThroughWhenTheFileGoesOn) {
  TransferWatch watch;
  watch.Start(10 * 256, kStall);
  auto now = std::chrono::nanoseconds(0);
  EXPECT_EQ(watch.Request(0, now), RequestVerdict::kSend);
  for (int again = 0; again <= 20; ++again) {
    now += 100ms;
    EXPECT_EQ(watch.Request(1, now), RequestVerdict::kSend) << again;
  }
  for (uint32_t block = 2; block < 10; ++block) {
    EXPECT_FALSE(watch.LastBlockSent());
    EXPECT_EQ(watch.Request(block, now += 100ms), RequestVerdict::kSend) << block;
  }
  EXPECT_TRUE(watch.LastBlockSent());
  EXPECT_EQ(watch.LastSentNumber(), 10u);
  EXPECT_EQ(watch.BlockCount(), 10u);
}

// Requests without a new block end the file once they have gone on for the stall limit,
// counted from the first of them: a new block starts the count again.
TEST(TransferWatchTest, RequestsWithoutANewBlockForTheStallLimitEndTheFile) {
  TransferWatch watch;
  watch.Start(10 * 256, kStall);
  auto now = std::chrono::nanoseconds(0);
  ASSERT_EQ(watch.Request(0, now), RequestVerdict::kSend);
  // Nine seconds of the tool's own silence (stopped, asleep), then a new block: no stall.
  ASSERT_EQ(watch.Request(1, now += 9s), RequestVerdict::kSend);
  ASSERT_EQ(watch.Request(1, now += 1s), RequestVerdict::kSend);  // the stall starts here
  ASSERT_EQ(watch.Request(1, now += 9s), RequestVerdict::kSend);
  ASSERT_EQ(watch.Request(2, now += 900ms), RequestVerdict::kSend);  // headway
  ASSERT_EQ(watch.Request(0, now += 1s), RequestVerdict::kSend);     // a block sent before
  ASSERT_EQ(watch.Request(20, now += 5s), RequestVerdict::kSend);    // past the end: no headway
  EXPECT_EQ(watch.Request(2, now += 5s), RequestVerdict::kNoHeadway);
  EXPECT_EQ(watch.LastSentNumber(), 21u);  // block 20 went out last
}

// A display in a fast loop meets the frame bound first: eight frames a block and 64 more.
TEST(TransferWatchTest, TheFramesOfAFileHaveTheirBound) {
  TransferWatch watch;
  watch.Start(10 * 256, kStall);
  ASSERT_EQ(watch.FrameBound(), 8u * 10 + 64);
  for (uint64_t frame = 0; frame < watch.FrameBound(); ++frame) {
    ASSERT_EQ(watch.Request(static_cast<uint32_t>(frame % 2), std::chrono::nanoseconds(0)),
              RequestVerdict::kSend)
        << frame;
  }
  EXPECT_EQ(watch.Request(0, std::chrono::nanoseconds(0)), RequestVerdict::kTooManyFrames);
  EXPECT_EQ(watch.FramesSent(), watch.FrameBound());
}

}  // namespace
}  // namespace vistrel
