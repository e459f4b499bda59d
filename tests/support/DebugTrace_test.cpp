#include "support/DebugTrace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScopedEnv.h"
#include "protocol/TransferFrames.h"
#include "support/LineTrace.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

// Collects the traced lines for one test and removes itself afterwards.
class TraceRecorder {
 public:
  TraceRecorder() {
    SetTraceSink([this](const WideText& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~TraceRecorder() {
    ReleaseHeldTraceLines();
    SetTraceSink({});
  }
  std::vector<WideText> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines once there are `count` of them, waiting at most five seconds.
  std::vector<WideText> WaitForLines(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lines().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines();
  }

 private:
  std::mutex mutex_;
  std::vector<WideText> lines_;
};

TEST(DebugTraceTest, SinkSeesEachLineAndNothingForEmptyText) {
  TraceRecorder recorder;
  DebugTrace(u"----> 020713");
  DebugTrace(u"");
  DebugTrace(u"<---- 0A0B");
  EXPECT_EQ(recorder.lines(), (std::vector<WideText>{u"----> 020713", u"<---- 0A0B"}));
}

TEST(DebugTraceTest, StandardErrorOnlyWhenAskedFor) {
  struct Case {
    std::optional<std::string> setting;
    bool written;
  };
  for (const Case& c :
       {Case{std::nullopt, false}, Case{"0", false}, Case{"yes", false}, Case{"1", true}}) {
    ScopedEnv env;
    env.Set("VISTREL_TRACE", c.setting);
    ReloadTraceSwitch();
    EXPECT_EQ(DebugTraceEnabled(), c.written);
    ::testing::internal::CaptureStderr();
    DebugTrace(u"----> 0207");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written == "----> 0207\n", c.written) << c.setting.value_or("(unset)");
    if (!c.written) {
      EXPECT_EQ(written, "");
    }
  }
  ReloadTraceSwitch();  // the environment as it was
}

TEST(DebugTraceTest, LinesFromTwoThreadsArriveWhole) {
  TraceRecorder recorder;
  const WideText a(200, u'a');
  const WideText b(200, u'b');
  std::thread ta([&] {
    for (int i = 0; i < 500; ++i) DebugTrace(a);
  });
  std::thread tb([&] {
    for (int i = 0; i < 500; ++i) DebugTrace(b);
  });
  ta.join();
  tb.join();
  const auto lines = recorder.lines();
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) EXPECT_TRUE(line == a || line == b);
}

TEST(DebugTraceTest, RemovedSinkSeesNothingMore) {
  std::vector<WideText> seen;
  SetTraceSink([&](const WideText& line) { seen.push_back(line); });
  DebugTrace(u"one");
  SetTraceSink({});
  DebugTrace(u"two");
  EXPECT_EQ(seen, std::vector<WideText>{u"one"});
}

// ---- Masking --------------------------------------------------------------------------------

// A firmware file with key A in it, across the boundary of its blocks 0 and 1: the last 8 bytes of
// block 0 and the first 8 of block 1. The other bytes are zeros, which begin no secret.
struct KeyInAFile {
  ByteString key;
  ByteString frame0;
  ByteString frame1;
  KeyInAFile() {
    ReloadConfig();
    key = ByteString(Config().key_a.view());
    ByteString file(512, '\0');
    file.replace(248, key.size(), key);
    frame0 = BuildBlockFrame(ByteString(4, '\0'), file.substr(0, 256));
    frame1 = BuildBlockFrame(ByteString("\0\0\0\1", 4), file.substr(256));
  }
};

WideText Line(const char* arrow, const std::string& hex) { return Utf8ToWide(arrow + hex); }

const std::string kEightMaskedBytes(16, '*');

// The protocol trace masks by bytes, and a secret in pieces across two frames in both of them:
// the first frame's line waits for the next frame of its direction (the other direction's lines
// wait behind it, so the order stays), then both go out masked.
TEST(DebugTraceMaskingTest, AKeyAcrossTwoBlockFramesIsMaskedInBoth) {
  const KeyInAFile file;
  ASSERT_EQ(file.key.size(), 16u);
  TraceRecorder recorder;
  const ByteString request = BuildBlockRequest(1);
  DebugTraceFrame("----> ", true, file.frame0);
  DebugTraceFrame("<---- ", false, request);
  EXPECT_TRUE(recorder.lines().empty());
  DebugTraceFrame("----> ", true, file.frame1);
  EXPECT_EQ(recorder.lines(),
            (std::vector<WideText>{
                Line("----> ", BytesToHex(file.frame0.substr(0, 16 + 248)) + kEightMaskedBytes +
                                   BytesToHex(file.frame0.substr(16 + 256))),
                Line("<---- ", BytesToHex(request)),
                Line("----> ", BytesToHex(file.frame1.substr(0, 16)) + kEightMaskedBytes +
                                   BytesToHex(file.frame1.substr(16 + 8)))}));
}

// Held no longer than its time: a line whose end only may begin a secret goes out as it stands
// when nothing follows, and the rest, coming later, is masked where it completes the secret.
TEST(DebugTraceMaskingTest, AHeldLineGoesOutAfterItsTime) {
  const KeyInAFile file;
  TraceRecorder recorder;
  DebugTraceFrame("----> ", true, file.frame0);
  const std::vector<WideText> first = recorder.WaitForLines(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], Line("----> ", BytesToHex(file.frame0)));
  DebugTraceFrame("----> ", true, file.frame1);
  EXPECT_EQ(recorder.lines().back(),
            Line("----> ", BytesToHex(file.frame1.substr(0, 16)) + kEightMaskedBytes +
                               BytesToHex(file.frame1.substr(16 + 8))));
}

// Hex is never masked as text: a frame that holds the service code's digits as bytes (73 91 55
// 62 for the code 73915562) is traced as it is, where masking its hex text would blank out those
// digits and so show which they are; a frame with the code's own bytes is masked byte by byte.
TEST(DebugTraceMaskingTest, TheServiceCodeIsMaskedByItsBytesNeverInHex) {
  {
    ScopedEnv env;
    env.Set("VISTREL_SERVICE_CODE", "73915562");
    ReloadConfig();
    TraceRecorder recorder;
    DebugTraceFrame("----> ", true, ByteString("\x02\x73\x91\x55\x62\x03"));
    DebugTraceFrame("----> ", true,
                    ByteString("\x02"
                               "73915562\x03"));
    DebugTrace(u"note: 73915562 and 1739155620");
    EXPECT_EQ(recorder.lines(),
              (std::vector<WideText>{u"----> 027391556203", u"----> 02****************03",
                                     u"note: ******** and 1********0"}));
  }
  ReloadConfig();
}

}  // namespace
}  // namespace vistrel
