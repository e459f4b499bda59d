#include "protocol/TransmitThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "RawPty.h"
#include "serial/untComm.h"

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// Counts the notifications the receive thread posts; every case runs in the default mode and in
// fast mode, whose waits differ but whose promises are the same.
class ReceiveThreadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ok());
    ASSERT_EQ(CommOpen(port_, Utf8ToWide(pty_.SlavePath()), 115200), kCommOpened);
  }
  void TearDown() override {
    threads_.KillReceiveThread();
    if (port_ != 0) CommClose(port_);
  }

  // Waits (boundedly) until `count` notifications have been posted.
  bool PostsReach(int count, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (posts_.load() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  // What the window does with a notification: read what waits, then signal the event.
  void Handle() {
    ByteString data;
    WideText message;
    CommRead(port_, data, message);
    read_done_.Set();
  }

  void Create() { threads_.CreateReceiveThread(port_, GetParam()); }

  test::RawPty pty_;
  PortHandle port_ = 0;
  ManualResetEvent read_done_{true};
  std::atomic<int> posts_{0};
  ReceiveThreads threads_{read_done_, [this] { ++posts_; }};
};

TEST_P(ReceiveThreadTest, PostsOnceBytesArriveAndNotBefore) {
  Create();
  threads_.ResumeReceiveThread();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(posts_.load(), 0);
  pty_.Write("ACT=0");
  ASSERT_TRUE(PostsReach(1));
  EXPECT_FALSE(read_done_.IsSet());  // reset before the post
}

TEST_P(ReceiveThreadTest, CreatedHaltedUntilResumed) {
  Create();
  pty_.Write("x");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(posts_.load(), 0);
  threads_.ResumeReceiveThread();
  EXPECT_TRUE(PostsReach(1));
}

TEST_P(ReceiveThreadTest, AtMostOneNotificationInFlight) {
  Create();
  threads_.ResumeReceiveThread();
  pty_.Write("abc");
  ASSERT_TRUE(PostsReach(1));
  pty_.Write("more");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(posts_.load(), 1);  // the window has not handled the first one
  Handle();
  pty_.Write("next");
  EXPECT_TRUE(PostsReach(2));
}

TEST_P(ReceiveThreadTest, UnreadBytesBringTheNextNotification) {
  Create();
  threads_.ResumeReceiveThread();
  pty_.Write("abc");
  ASSERT_TRUE(PostsReach(1));
  read_done_.Set();  // handled without reading: the bytes still wait
  EXPECT_TRUE(PostsReach(2));
}

TEST_P(ReceiveThreadTest, NoNotificationOnceSuspendReturns) {
  Create();
  threads_.ResumeReceiveThread();
  pty_.Write("abc");
  ASSERT_TRUE(PostsReach(1));
  threads_.SuspendReceiveThread();
  const int seen = posts_.load();
  Handle();
  pty_.Write("after");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(posts_.load(), seen);
  EXPECT_TRUE(read_done_.IsSet());  // a halted thread leaves the event for the next one
  threads_.ResumeReceiveThread();
  EXPECT_TRUE(PostsReach(seen + 1));
}

TEST_P(ReceiveThreadTest, KillEndsAThreadThatWaitsForTheWindow) {
  Create();
  threads_.ResumeReceiveThread();
  pty_.Write("abc");
  ASSERT_TRUE(PostsReach(1));
  pty_.Write("def");  // the thread now waits for ReadDoneEvent
  const auto start = std::chrono::steady_clock::now();
  threads_.KillReceiveThread();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(threads_.HasThread());
}

TEST_P(ReceiveThreadTest, ClosedPortPostsNothingAndEndsCleanly) {
  Create();
  threads_.ResumeReceiveThread();
  threads_.SuspendReceiveThread();
  CommClose(port_);
  port_ = 0;
  threads_.ResumeReceiveThread();
  pty_.Write("abc");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(posts_.load(), 0);
  threads_.KillReceiveThread();
}

TEST_P(ReceiveThreadTest, CreatingANewThreadEndsThePrevious) {
  Create();
  threads_.ResumeReceiveThread();
  Create();  // the first is ended; the new one starts halted
  pty_.Write("abc");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(posts_.load(), 0);
  threads_.ResumeReceiveThread();
  EXPECT_TRUE(PostsReach(1));
}

// A frame that stays incomplete is handed on all the same (fast mode waits at most 50 ms for
// its rest; the default mode does not wait for it at all).
TEST_P(ReceiveThreadTest, AnIncompleteFrameIsHandedOnAllTheSame) {
  Create();
  threads_.SetBytesWanted(16);
  threads_.ResumeReceiveThread();
  pty_.Write("ACT=0,L");
  EXPECT_TRUE(PostsReach(1));
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceiveThreadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Fast" : "Default";
                         });

}  // namespace
}  // namespace vistrel
