// The line trace against the virtual display over its pty, on the real clock: what went out and
// came in, with the framed protocol's own lines, and never a secret of the settings.

#include "support/LineTrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/ScopedEnv.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RecordingSink final : public LineTraceSink {
 public:
  void OnLineTrace(const LineTraceEntry& entry) override {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<LineTraceEntry> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::string All() {
    std::string all;
    for (const auto& entry : Entries()) all += entry.line + "\n";
    return all;
  }

 private:
  std::mutex mutex_;
  std::vector<LineTraceEntry> entries_;
};

class LineTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("VISTREL_SERVICE_CODE", "73915562");
    ReloadConfig();
    ASSERT_TRUE(display_.started()) << display_.error();
    display_.UseAsCurrentPort();
  }
  void TearDown() override {
    AttachLineTraceSink(nullptr);
    CloseCommandPort();
    CloseLinkPort();
    env_.Set("VISTREL_SERVICE_CODE", std::nullopt);
    ReloadConfig();
  }

  bool HasLine(LineTraceKind kind, const std::string& part) {
    for (const auto& entry : sink_.Entries()) {
      if (entry.kind == kind && entry.line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  ScopedEnv env_;
  testing::TestDisplay display_;
  RecordingSink sink_;
};

TEST_F(LineTraceTest, HoldsTheWelcomeSettingAndTheHandshakeButNoSecret) {
  AttachLineTraceSink(&sink_);
  WideText message;
  ASSERT_TRUE(DeviceHandshake(message)) << WideToUtf8(message);
  ASSERT_TRUE(SetWelcomeLine1("HELLO" + std::string(15, ' '), message));

  // The setting's bytes, in hex and as text, and the handshake both ways.
  EXPECT_TRUE(HasLine(LineTraceKind::kSent, "02 07 16 06 48 45 4C 4C 4F 20"));
  EXPECT_TRUE(HasLine(LineTraceKind::kSent, "|....HELLO    "));
  EXPECT_TRUE(HasLine(LineTraceKind::kSent, "02 07 13 "));
  EXPECT_FALSE(sink_.Entries().empty());
  bool answer_received = false;
  for (const auto& entry : sink_.Entries()) {
    answer_received = answer_received || entry.kind == LineTraceKind::kReceived;
  }
  EXPECT_TRUE(answer_received);
  // The framed protocol's own lines come along.
  EXPECT_TRUE(HasLine(LineTraceKind::kProtocol, "----> 020713"));
  EXPECT_TRUE(HasLine(LineTraceKind::kProtocol, "<---- "));

  const std::string all = sink_.All();
  const VistrelConfig& config = Config();
  for (const ByteString& secret : {config.key_a, config.key_b, config.iv}) {
    ASSERT_FALSE(secret.empty());
    EXPECT_THAT(all, Not(HasSubstr(secret)));
    EXPECT_THAT(all, Not(HasSubstr(BytesToHex(secret))));
  }
}

TEST_F(LineTraceTest, TheServiceCodeIsMaskedEvenWhenItGoesOut) {
  AttachLineTraceSink(&sink_);
  WideText message;
  ASSERT_TRUE(DisplayText("A73915562B", message));
  display_.WaitForBytes(10);
  const std::string all = sink_.All();
  EXPECT_THAT(all, Not(HasSubstr("73915562")));
  EXPECT_THAT(all, Not(HasSubstr("37 33 39 31 35 35 36 32")));
  EXPECT_THAT(all, HasSubstr("41 ** ** ** ** ** ** ** ** 42  |A********B|"));
}

TEST_F(LineTraceTest, ADetachedSinkHearsNothingMore) {
  AttachLineTraceSink(&sink_);
  WideText message;
  ASSERT_TRUE(DisplayText("ONE", message));
  AttachLineTraceSink(nullptr);
  ASSERT_TRUE(DisplayText("TWO", message));
  display_.WaitForBytes(6);
  const std::string all = sink_.All();
  EXPECT_THAT(all, HasSubstr("|ONE|"));
  EXPECT_THAT(all, Not(HasSubstr("TWO")));
}

// The time of day is worked out once a second: lines within one second keep their milliseconds,
// and a line of another second, earlier or later, gets its own time.
TEST(LineTraceTimeTest, EachLineHasItsOwnTimeOfDay) {
  ScopedEnv env;
  env.Set("TZ", "UTC");
  tzset();
  using std::chrono::milliseconds;
  const std::chrono::system_clock::time_point base{std::chrono::seconds(1700000000)};
  const struct {
    milliseconds after;
    const char* text;
  } cases[] = {
      {milliseconds(0), "22:13:20.000"},        {milliseconds(250), "22:13:20.250"},
      {milliseconds(1007), "22:13:21.007"},     {milliseconds(-3599001), "21:13:20.999"},
      {milliseconds(86399999), "22:13:19.999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TraceTimeText(base + c.after), c.text) << c.after.count() << " ms";
  }
}

}  // namespace
}  // namespace vistrel::test
