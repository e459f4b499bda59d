// The job's receive side on a LinkPort over a raw pty: what one notification reads, which frames
// it answers, and that ReadDoneEvent is signalled however the handling ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobTestHost.h"
#include "RawPty.h"
#include "protocol/DownloadJob.h"
#include "protocol/TransferFrames.h"
#include "serial/PortHandles.h"
#include "support/DebugTrace.h"

namespace vistrel {
namespace {

using namespace std::string_literals;

ByteString Request(uint32_t index) { return BuildBlockRequest(index); }

class JobReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(CommOpen(LinkPort, Utf8ToWide(pty_.SlavePath()), 115200), kCommOpened);
    host_.Attach(&job_);
  }
  void TearDown() override {
    CloseLinkPort();
    SetTraceSink({});
  }

  // One notification handled as the window handles it; checks that the event ends signalled.
  void Notify() {
    job_.ReadDoneEvent().Reset();
    job_.OnCommNotify();
    EXPECT_TRUE(job_.ReadDoneEvent().IsSet());
  }

  // Lets the bytes written to the pty reach the tool's side.
  void Arrive(const ByteString& bytes) {
    pty_.Write(bytes);
    for (int i = 0; i < 200 && CommBytesWaiting(LinkPort) < static_cast<int>(bytes.size()); ++i) {
      usleep(5000);
    }
  }

  // The block frames the tool has answered with (each 274 bytes), waiting for `count`.
  std::vector<ByteString> Answers(size_t count, int timeout_ms = 2000) {
    const ByteString bytes = pty_.Read(count * kBlockFrameSize, timeout_ms);
    std::vector<ByteString> frames;
    for (size_t at = 0; at + kBlockFrameSize <= bytes.size(); at += kBlockFrameSize) {
      frames.push_back(bytes.substr(at, kBlockFrameSize));
    }
    return frames;
  }

  test::RawPty pty_;
  test::JobTestHost host_;
  DownloadJob job_{host_, DownloadJobOptions{}};
};

TEST_F(JobReceiveTest, TwoRequestsInOneReadAreAnsweredOneNotificationEach) {
  Arrive(Request(0) + Request(1));
  Notify();
  std::vector<ByteString> answers = Answers(2, 300);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(BytesToUint32(answers[0], 12), 0u);
  EXPECT_EQ(job_.State().sReadBuff, Request(1));
  Notify();  // no new bytes: the waiting request is taken now
  answers = Answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(BytesToUint32(answers[0], 12), 1u);
  EXPECT_EQ(host_.positions, (std::vector<int>{1, 2}));
  EXPECT_EQ(host_.watchdog_arms, 2);
  EXPECT_EQ(host_.watchdog_interval, kWatchdogIntervalMs);
}

TEST_F(JobReceiveTest, RequestSplitAcrossReadsIsAnsweredOnceComplete) {
  const ByteString request = Request(5);
  Arrive(request.substr(0, 7));
  Notify();
  EXPECT_TRUE(Answers(1, 200).empty());
  Arrive(request.substr(7));
  Notify();
  const std::vector<ByteString> answers = Answers(1);
  ASSERT_EQ(answers.size(), 1u);
  // Past the end of the (empty) file: 256 bytes of 00, the index echoed.
  EXPECT_EQ(answers[0], BuildBlockFrame(request.substr(12, 4), ""));
  EXPECT_EQ(host_.positions, (std::vector<int>{6}));
}

TEST_F(JobReceiveTest, BytesBeyondOneReadBufferWaitForTheNextNotification) {
  Arrive(ByteString(5000, 'n') + Request(2));
  Notify();
  EXPECT_TRUE(Answers(1, 200).empty());
  // Not lost: at least the 920 bytes after the first 4096 are still queued (a pty reports at most
  // 4095 waiting, so the first read may take one byte fewer). The pty moves the part its line
  // buffer could not hold yet across a moment later, so wait (boundedly) for all of them.
  const int rest = 5000 + 16 - kReadBufferSize;
  for (int i = 0; i < 200 && CommBytesWaiting(LinkPort) < rest; ++i) usleep(5000);
  EXPECT_GE(CommBytesWaiting(LinkPort), rest);
  Notify();
  const std::vector<ByteString> answers = Answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(BytesToUint32(answers[0], 12), 2u);
}

TEST_F(JobReceiveTest, BadHeadersAndUnknownTypesAreDroppedLikeNoise) {
  const ByteString bad_digits = "ACT=0,L=0Z0,\0\0\0\0"s;
  const ByteString bad_type = "ACT=x,L=000,\0\0\0\0"s;
  const ByteString unknown = "ACT=6,L=000,\0\0\0\0"s;
  Arrive(bad_digits + bad_type + unknown + Request(3));
  Notify();
  const std::vector<ByteString> answers = Answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(BytesToUint32(answers[0], 12), 3u);
  EXPECT_TRUE(job_.State().sReadBuff.empty());
}

TEST_F(JobReceiveTest, UploadFramesAreTakenOutAndDisturbNothing) {
  std::vector<std::string> trace;
  SetTraceSink([&trace](const WideText& line) { trace.push_back(WideToUtf8(line)); });
  const ByteString uploaded = "ACT=3,L=004,\0\0\0\0abcd"s + "\x12\x34"s;
  const ByteString upload_done = "ACT=8,L=000,\0\0\x56\x78\x9A\xBC"s;
  const DownloadJobState before = job_.State();
  job_.TransmitSwap(uploaded + upload_done + Request(0));
  job_.TransmitSwap("");
  EXPECT_EQ(job_.State().sReadBuff, Request(0));  // the request is found after them
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "upload frame ignored"), 2);
  EXPECT_EQ(job_.State().Statistics_S, before.Statistics_S);
  EXPECT_EQ(job_.State().Statistics_F, before.Statistics_F);
  EXPECT_EQ(job_.State().JobPosition, before.JobPosition);
  EXPECT_EQ(job_.State().TransferData, before.TransferData);
  EXPECT_TRUE(host_.positions.empty());
}

TEST_F(JobReceiveTest, ClosedPortReadsNothingAndSignals) {
  Arrive(Request(0));
  CloseLinkPort();
  Notify();
  EXPECT_TRUE(job_.State().sReadBuff.empty());
  EXPECT_TRUE(host_.positions.empty());
}

}  // namespace
}  // namespace vistrel
