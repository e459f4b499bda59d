// The virtual display's line time on virtual time: slices take their bytes' line time, a burst
// adds up to its exact line time whatever the rounding of each wait, an idle line starts afresh,
// and a burst does not go on across a turn of the conversation.

#include "LinePacer.h"

#include <gtest/gtest.h>

#include "support/clock.h"

namespace vistrel::vdisplay {
namespace {

TEST(LinePacer, SlicesCarryAboutTenMillisecondsOfLineTime) {
  EXPECT_EQ(SliceBytes(9600), 9u);
  EXPECT_EQ(SliceBytes(115200), 115u);
  EXPECT_EQ(SliceBytes(300), 1u);
}

TEST(LinePacer, ABurstTakesItsExactLineTime) {
  VirtualClock clock;
  LinePacer line(clock);
  // 16 slices of 9 bytes at 9600 baud: 144 bytes, 1440 bits, 150 ms. Rounding each wait up on
  // its own would make it 160 ms.
  for (int i = 0; i < 16; ++i) line.Pass(9, 9600);
  EXPECT_GE(clock.TotalSleptMs(), 150);
  EXPECT_LE(clock.TotalSleptMs(), 151);
}

TEST(LinePacer, AnIdleLineStartsAfresh) {
  VirtualClock clock;
  LinePacer line(clock);
  line.Pass(115, 115200);  // 9.98 ms
  clock.Advance(std::chrono::seconds(1));
  const int64_t before = clock.TotalSleptMs();
  line.Pass(16, 115200);  // 1.39 ms after now, not after the last slice
  EXPECT_EQ(clock.TotalSleptMs() - before, 2);
}

// The tool's block, the display's short request right after it, and the tool's answer within the
// burst gap of its own last slice: the answer was written after the request came, so its line
// time counts from then, not from where the block ended.
TEST(LinePacer, AnAnswerAfterATurnStartsWhenItIsWritten) {
  VirtualClock clock;
  LinePacer to_display(clock);
  LinePacer to_tool(clock);
  to_display.Facing(to_tool);
  to_tool.Facing(to_display);
  clock.Advance(std::chrono::seconds(1));
  to_display.Pass(115, 115200);  // 9.98 ms
  // 0.95 ms, a wait of 1 ms: the answer comes 1.02 ms after the block.
  to_tool.Pass(11, 115200);
  const int64_t before = clock.TotalSleptMs();
  to_display.Pass(115, 115200);
  EXPECT_GE(clock.TotalSleptMs() - before, 10);
}

// An answer queued as soon as the request was through, but taken up by its thread 5 ms later:
// its line time counts from when it was queued, so only what is left of it is waited for.
TEST(LinePacer, BytesReadyEarlierStartWhenTheyWereReady) {
  VirtualClock clock;
  LinePacer to_display(clock);
  LinePacer to_tool(clock);
  to_display.Facing(to_tool);
  to_tool.Facing(to_display);
  clock.Advance(std::chrono::seconds(1));
  to_display.Pass(16, 115200);  // 1.39 ms
  const auto ready = clock.Now();
  clock.Advance(std::chrono::milliseconds(5));
  const int64_t before = clock.TotalSleptMs();
  to_tool.Pass(115, 115200, ready);  // 9.98 ms from `ready`: 4.98 ms are left
  EXPECT_EQ(clock.TotalSleptMs() - before, 5);
  EXPECT_EQ(to_tool.LineFree(), ready + std::chrono::nanoseconds(115 * 10 * 1000000000LL / 115200));
}

TEST(LinePacer, OneSideTalkingOnKeepsItsBurst) {
  VirtualClock clock;
  LinePacer to_display(clock);
  LinePacer to_tool(clock);
  to_display.Facing(to_tool);
  to_tool.Facing(to_display);
  clock.Advance(std::chrono::seconds(1));
  to_tool.Pass(16, 115200);
  for (int i = 0; i < 16; ++i) to_display.Pass(9, 9600);  // 150 ms, as a burst of its own
  EXPECT_LE(clock.TotalSleptMs(), 2 + 151);
}

}  // namespace
}  // namespace vistrel::vdisplay
