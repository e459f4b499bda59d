#include "support/DebugTrace.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "ScopedEnv.h"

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
  ~TraceRecorder() { SetTraceSink({}); }
  std::vector<WideText> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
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

}  // namespace
}  // namespace vistrel
