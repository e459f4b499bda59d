// The time a job still needs: the bytes left over the rate measured since the job began.

#include "protocol/TimeLeft.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

TEST(TimeLeftTest, BytesLeftOverTheRateSoFar) {
  TimeLeftEstimate estimate;
  estimate.Begin(10 * 1024, 100s);
  estimate.FileBegins(4096);
  EXPECT_EQ(estimate.SecondsLeft(100s), std::nullopt);  // nothing sent yet
  for (uint64_t block = 0; block < 16; ++block) estimate.BlockSent(block);
  EXPECT_EQ(estimate.BytesSent(), 4096u);
  EXPECT_EQ(estimate.SecondsLeft(102s), std::nullopt);  // measured too briefly
  // 4 KiB in 4 s: the 6 KiB left take 6 s.
  EXPECT_EQ(estimate.SecondsLeft(104s), 6);
  estimate.FileEnds();
  estimate.FileBegins(6 * 1024);
  estimate.BlockSent(0);
  estimate.BlockSent(0);  // asked again: counted once
  EXPECT_EQ(estimate.BytesSent(), 4096u + 256u);
  // 4352 bytes in 5 s, 5888 left: 6.76 s, rounded up.
  EXPECT_EQ(estimate.SecondsLeft(105s), 7);
}

TEST(TimeLeftTest, TheLastBlockCountsOnlyTheFilesOwnBytes) {
  TimeLeftEstimate estimate;
  estimate.Begin(300, 0s);
  estimate.FileBegins(300);
  estimate.BlockSent(0);
  estimate.BlockSent(1);
  EXPECT_EQ(estimate.BytesSent(), 300u);
  EXPECT_EQ(estimate.SecondsLeft(5s), 0);
  estimate.FileEnds();
  EXPECT_EQ(estimate.BytesSent(), 300u);
  // A new job starts from nothing.
  estimate.Begin(1000, 10s);
  EXPECT_EQ(estimate.BytesSent(), 0u);
  EXPECT_EQ(estimate.SecondsLeft(20s), std::nullopt);
}

// The figures a job gives its hosts: what it has run, and once measured the time left and the rate.
TEST(TimeLeftTest, TheFiguresOfAJob) {
  TimeLeftEstimate estimate;
  estimate.Begin(10 * 1024, 100s);
  estimate.FileBegins(4096);
  for (uint64_t block = 0; block < 16; ++block) estimate.BlockSent(block);
  const JobFigures early = estimate.Figures(2, 102s);
  EXPECT_EQ(early.elapsed_seconds, 2);
  EXPECT_EQ(early.seconds_left, std::nullopt);
  EXPECT_EQ(early.bytes_per_second, std::nullopt);
  // 4096 bytes in 4 s: 1024 a second, the 6 KiB left in 6 s.
  const JobFigures measured = estimate.Figures(4, 104s);
  EXPECT_EQ(measured.elapsed_seconds, 4);
  EXPECT_EQ(measured.seconds_left, 6);
  EXPECT_EQ(measured.bytes_per_second, 1024);
  // 4096 bytes in 3.5 s: 1170.28 a second, whole.
  EXPECT_EQ(estimate.BytesPerSecond(103500ms), 1170);
}

TEST(TimeLeftTest, TextInMinutesAndSeconds) {
  EXPECT_EQ(TimeLeftText(0), "0:00");
  EXPECT_EQ(TimeLeftText(59), "0:59");
  EXPECT_EQ(TimeLeftText(754), "12:34");
  EXPECT_EQ(TimeLeftText(3600 + 62), "1:01:02");
}

}  // namespace
}  // namespace vistrel
