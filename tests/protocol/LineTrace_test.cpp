// The line trace against the virtual display over its pty, on the real clock: what went out and
// came in, with the framed protocol's own lines, and never a secret of the settings.

#include "support/LineTrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PtyPeer.h"
#include "VirtualDisplayFixture.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/ScopedEnv.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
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

  // Sends the bytes as a test text and gives back the trace's line of them.
  std::string SentLine(const ByteString& text) {
    WideText message;
    EXPECT_TRUE(DisplayText(text, message)) << WideToUtf8(message);
    display_.WaitForBytes(text.size());
    const std::vector<LineTraceEntry> entries = sink_.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->kind == LineTraceKind::kSent) return it->line;
    }
    return std::string();
  }
  void UseServiceCode(const char* code) {
    env_.Set("VISTREL_SERVICE_CODE", code);
    ReloadConfig();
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
  for (const std::string_view view : {config.key_a.view(), config.key_b.view(), config.iv.view()}) {
    const ByteString secret(view);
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

// A service code with a character above 0x7F goes out in the bytes of the code page the test
// text is sent in: it is masked in each display code page's bytes, and in UTF-8.
TEST_F(LineTraceTest, ANonAsciiServiceCodeIsMaskedInEachCodePage) {
  UseServiceCode(
      "K\xC3\xA9"
      "12");  // "Ké12"
  AttachLineTraceSink(&sink_);
  const struct {
    const char* form;
    ByteString text;
    const char* line;
  } cases[] = {
      {"CP437",
       "AK\x82"
       "12B",
       "41 ** ** ** ** 42  |A****B|"},
      {"1252",
       "AK\xE9"
       "12B",
       "41 ** ** ** ** 42  |A****B|"},
      {"UTF-8",
       "AK\xC3\xA9"
       "12B",
       "41 ** ** ** ** ** 42  |A*****B|"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(SentLine(c.text), EndsWith(c.line)) << c.form;
  }
}

// A code of three characters turns up in ordinary bytes too often to be masked everywhere (the
// settings warn of it); it is masked where it stands alone, as when it is typed as the test text.
TEST_F(LineTraceTest, AThreeCharacterCodeIsMaskedWhereItStandsAlone) {
  UseServiceCode("527");
  AttachLineTraceSink(&sink_);
  // The line is one stream across commands: what stands before a text is the last one's end.
  EXPECT_THAT(SentLine("A 527."), EndsWith("41 20 ** ** ** 2E  |A ***.|"));
  EXPECT_THAT(SentLine("527"), EndsWith("** ** **  |***|"));
  EXPECT_THAT(SentLine(" X5271"), EndsWith("20 58 35 32 37 31  | X5271|"));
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

// The tool's side of a raw pty, the line trace attached: reads as the display's bytes happen to
// arrive.
class LineTraceOnPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReloadConfig();
    key_ = ByteString(Config().key_a.view());
    ASSERT_EQ(key_.size(), 16u);
    ASSERT_TRUE(peer_.Ok());
    ASSERT_EQ(CommOpen(handle_, Utf8ToWide(peer_.SlavePath()), 9600), kCommOpened);
    AttachLineTraceSink(&sink_);
  }
  void TearDown() override {
    AttachLineTraceSink(nullptr);
    CommClose(handle_);
  }
  ByteString Read() {
    ByteString data;
    WideText message;
    CommRead(handle_, data, message);
    return data;
  }
  std::vector<std::string> Received() {
    std::vector<std::string> lines;
    for (const auto& entry : sink_.Entries()) {
      if (entry.kind == LineTraceKind::kReceived) lines.push_back(entry.line);
    }
    return lines;
  }

  PtyPeer peer_;
  PortHandle handle_ = 0;
  RecordingSink sink_;
  ByteString key_;
};

std::string Masked(size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) hex += " **";
  return hex;
}

std::string SpacedHex(const ByteString& bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) hex += " " + BytesToHex(bytes.substr(i, 1));
  return hex;
}

// A key that arrives in two reads: the first read's line waits until the second shows whether
// its last bytes begin a key; then both are masked.
TEST_F(LineTraceOnPtyTest, AKeyAcrossTwoReadsIsMaskedInBoth) {
  peer_.Send("AB" + key_.substr(0, 15));
  ASSERT_EQ(Read(), "AB" + key_.substr(0, 15));
  EXPECT_TRUE(Received().empty());
  peer_.Send(key_.substr(15) + "CD");
  ASSERT_EQ(Read(), key_.substr(15) + "CD");
  EXPECT_THAT(Received(), ElementsAre(EndsWith(" <-- 41 42" + Masked(15) + "  |AB" +
                                               std::string(15, '*') + "|"),
                                      EndsWith(" <--" + Masked(1) + " 43 44  |*CD|")));
}

// The port's close ends its stream: a line held back goes out as it stands.
TEST_F(LineTraceOnPtyTest, AHeldLineGoesOutWhenThePortCloses) {
  peer_.Send("AB" + key_.substr(0, 15));
  ASSERT_EQ(Read(), "AB" + key_.substr(0, 15));
  EXPECT_TRUE(Received().empty());
  CommClose(std::exchange(handle_, 0));
  EXPECT_THAT(Received(), ElementsAre(EndsWith(" <-- 41 42" + SpacedHex(key_.substr(0, 15)) +
                                               "  |AB" + key_.substr(0, 15) + "|")));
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
