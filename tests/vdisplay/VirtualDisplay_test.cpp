// The virtual display on a real pty: the handler chain, the idle line, line garbage, answers and
// the advertised link.

#include "VirtualDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "VirtualDisplayFixture.h"
#include "serial/PortDirectory.h"
#include "serial/untComm.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {
namespace {

using std::chrono::milliseconds;
using testing::TestDisplay;

// 'Q' and the decimal digits after it, complete when the line falls idle (as 02 43 n is).
class DigitsHandler : public CommandHandler {
 public:
  // Claims 'Q' and its digits. pending[0] is read without a check, so Decode must be called with
  // at least one byte waiting.
  Decoded Decode(const ByteString& pending, DisplayState& state, DisplayLink& link) override {
    if (pending[0] != 'Q') return Decoded::No();
    size_t end = 1;
    while (end < pending.size() && pending[end] >= '0' && pending[end] <= '9') ++end;
    // Digits that reach the end of pending may have more behind them, so the handler asks for more
    // until the line is idle. "Q31" waits for that, while "Q31X" stops at the X and is taken at
    // once as three bytes.
    if (end == pending.size() && !link.LineIdle()) return Decoded::More();
    // The leading "0" keeps std::stoi from throwing on a bare "Q", which gives mode 0. It does not
    // change a number: "Q31" is converted as "031", which is decimal 31.
    state.command_mode = std::stoi("0" + pending.substr(1, end - 1));
    return Decoded::Took(end, "digits");
  }
};

// 'P' n: answers n bytes, then moves the display to 19200 baud.
class AnswerHandler : public CommandHandler {
 public:
  Decoded Decode(const ByteString& pending, DisplayState&, DisplayLink& link) override {
    if (pending[0] != 'P') return Decoded::No();
    // The count byte may arrive after the 'P', so nothing is sent or changed until both bytes are
    // there.
    if (pending.size() < 2) return Decoded::More();
    // The cast to unsigned char keeps counts from 128 to 255 positive. A negative char converted
    // to a string length would become a huge number.
    link.Send(ByteString(static_cast<unsigned char>(pending[1]), 'a'));
    // The rate changes after the answer is queued, because the tool still reads at 9600.
    // AnswersReachTheToolAndARateChangeFollowsThem depends on this order.
    link.SetBaudRate(19200);
    return Decoded::Took(2, "answer");
  }
};

class VirtualDisplayTest : public ::testing::Test {
 protected:
  // Leaves the framed protocol out, so these tests see the basic handlers and those they add
  // themselves. LogKindTest builds its own display with the protocol.
  VirtualDisplayTest() : display_(VirtualDisplayOptions{}, /*with_protocol=*/false) {}
  // A failed ASSERT here keeps the test body from running. The port opens at 9600, the rate that
  // the tests on line garbage and on the rate change start from.
  void SetUp() override {
    ASSERT_TRUE(display_.started()) << display_.error();
    ASSERT_EQ(CommOpen(port_, Utf8ToWide(display_->Name()), 9600), kCommOpened);
  }
  // GoogleTest also runs this after a failed SetUp, and port_ may then still be 0.
  void TearDown() override { CommClose(port_); }
  // The ASSERT leaves this helper and not the calling test, so a test goes on after a failed write
  // and stops at its own next wait.
  void Write(const ByteString& bytes) {
    WideText message;
    ASSERT_TRUE(CommWrite(port_, bytes, message)) << WideToUtf8(message);
  }
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    for (const auto& entry : display_->State().log) commands.push_back(entry.command);
    return commands;
  }
  // Waits up to three seconds for n entries and returns false if they do not come. The comparison
  // is >= because several entries may be added between two looks at the state.
  bool WaitForLogSize(size_t n) {
    return display_->WaitFor([n](const DisplayState& s) { return s.log.size() >= n; },
                             milliseconds(3000));
  }

  TestDisplay display_;
  PortHandle port_ = 0;
};

TEST_F(VirtualDisplayTest, UnknownControlBytesAreLoggedAndTextShown) {
  // Must come before the write: the strict display otherwise fails a test whose bytes it could not
  // decode.
  display_.ExpectUndecodedBytes();
  // The literal is split because a hex escape takes every hex digit that follows it: "\x01A" would
  // be the single byte 1A.
  Write(
      ByteString("\x01"
                 "A\x07",
                 3));
  ASSERT_TRUE(WaitForLogSize(3));
  const auto state = display_->State();
  EXPECT_THAT(Commands(), ::testing::ElementsAre("unknown", "DisplayText", "unknown"));
  EXPECT_EQ(state.log[0].bytes, "\x01");
  EXPECT_EQ(state.log[2].bytes, "\x07");
  // The blank after the A shows that neither control byte took a cell on the screen.
  EXPECT_EQ(state.screen[0].substr(0, 2), "A ");
}

// The log must hold the eleven characters as one entry. A display that logged each read from the
// pty by itself could leave a part of them in front.
TEST_F(VirtualDisplayTest, ATextSentInOneWriteIsOneCommand) {
  Write("HELLO WORLD");
  ASSERT_TRUE(WaitForLogSize(1));
  EXPECT_EQ(display_->State().log.front().bytes, "HELLO WORLD");
}

// "Q31" is also printable text, so it would appear on the screen if the text handler were asked
// first. The digits reach the end of the input, so the entry comes once the line is idle.
TEST_F(VirtualDisplayTest, AddedHandlersComeFirstAndCompleteOnAnIdleLine) {
  display_->AddHandler(std::make_shared<DigitsHandler>());
  Write("Q31");
  ASSERT_TRUE(WaitForLogSize(1));
  const auto state = display_->State();
  EXPECT_EQ(state.log.front().bytes, "Q31");
  EXPECT_EQ(state.log.front().command, "digits");
  EXPECT_EQ(state.command_mode, 31);
  EXPECT_EQ(state.screen[0], ByteString(20, ' ')) << "the one-shot handler saw no text";
}

TEST_F(VirtualDisplayTest, BytesAHandlerWaitsOnForeverAreDroppedAsIncomplete) {
  display_.ExpectUndecodedBytes();
  // 1F 24 takes a column and a row, and here just the column is sent.
  Write(ByteString("\x1F\x24\x05", 3));
  ASSERT_TRUE(WaitForLogSize(1));
  EXPECT_THAT(Commands(), ::testing::ElementsAre("incomplete"));
  Write("OK");
  // "OK" must start in the first cell. Had the unfinished command stayed pending, the O would have
  // been taken as its missing row.
  ASSERT_TRUE(display_->WaitFor([](const auto& s) { return s.screen[0].starts_with("OK"); },
                                milliseconds(3000)));
}

TEST_F(VirtualDisplayTest, BytesAtAnotherRateAreLineGarbage) {
  display_.ExpectUndecodedBytes();
  // Changes the tool's side alone. The display stays at 9600, so what arrives next is at the wrong
  // rate.
  CommSetBaudRate(port_, 115200);
  Write("HELLO");
  ASSERT_TRUE(WaitForLogSize(1));
  auto state = display_->State();
  EXPECT_EQ(state.log.front().kind, LogKind::kLineGarbage);
  EXPECT_EQ(state.log.front().bytes, "HELLO");
  EXPECT_EQ(state.screen[0], ByteString(20, ' '));
  EXPECT_EQ(ReceivedBytes(state), "") << "garbage is not counted as received";
}

TEST_F(VirtualDisplayTest, AnswersReachTheToolAndARateChangeFollowsThem) {
  display_->AddHandler(std::make_shared<AnswerHandler>());
  Write("P\x40");
  ByteString answer;
  // The answer may come in pieces, so they are collected until 64 bytes are there. Fifty waits of
  // 100 ms limit this to about five seconds, and a wait without data adds nothing.
  for (int i = 0; i < 50 && answer.size() < 64; ++i) {
    ByteString data;
    WideText message;
    if (CommWaitReceive(port_, 100) && CommRead(port_, data, message)) answer += data;
  }
  EXPECT_EQ(answer, ByteString(64, 'a'));
  EXPECT_TRUE(
      display_->WaitFor([](const auto& s) { return s.baud_rate == 19200; }, milliseconds(3000)));
}

// Every log entry says what became of its bytes; the strictness check reads that, not the text.
struct KindCase {
  // Also becomes the suffix of the test's name, so it may hold letters, digits and underscores but
  // no blanks.
  const char* name;
  ByteString bytes;
  // One kind for each log entry, in the order the bytes were sent.
  std::vector<LogKind> kinds;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw control bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class LogKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(LogKindTest, EachEntryHasTheKindOfWhatBecameOfItsBytes) {
  TestDisplay display;  // with the framed protocol
  ASSERT_TRUE(display.started()) << display.error();
  display.ExpectUndecodedBytes();
  PortHandle port = 0;
  ASSERT_EQ(CommOpen(port, Utf8ToWide(display->Name()), 9600), kCommOpened);
  WideText message;
  // An EXPECT and not an ASSERT, so that the port is still closed below when the write or the wait
  // fails.
  EXPECT_TRUE(CommWrite(port, GetParam().bytes, message)) << WideToUtf8(message);
  // Settled: every byte is in the log (an unfinished command is dropped after a quiet line).
  EXPECT_TRUE(
      display->WaitFor([&](const DisplayState& s) { return ReceivedBytes(s) == GetParam().bytes; },
                       milliseconds(3000)));
  CommClose(port);
  const DisplayState state = display->State();
  std::vector<LogKind> kinds;
  for (const LogEntry& entry : state.log) kinds.push_back(entry.kind);
  EXPECT_EQ(kinds, GetParam().kinds);
  // UndecodedEntries and the Undecoded predicate must agree on which kinds count as undecoded.
  EXPECT_EQ(UndecodedEntries(state).size(),
            static_cast<size_t>(std::count_if(kinds.begin(), kinds.end(), Undecoded)));
}

// The lengths are given by hand and must match the literals: 16 frame bytes, 0C and "HI" make 19.
// The "Dropped" case opens a welcome line but has no closing 00, so its text must not reach the
// screen as "HELLO".
INSTANTIATE_TEST_SUITE_P(
    Bytes, LogKindTest,
    ::testing::Values(
        KindCase{"ControlAndText",
                 ByteString("\x01HI\x0C", 4),
                 {LogKind::kUnknown, LogKind::kText, LogKind::kCommand}},
        // A transfer frame of a type no handler knows, all of it printable: not a text.
        KindCase{"UnclaimedFrame", "ACT=5,L=000,ABCD", {LogKind::kUnclaimed}},
        KindCase{"UnclaimedThenText",
                 ByteString("ACT=5,L=000,ABCD\x0CHI", 19),
                 {LogKind::kUnclaimed, LogKind::kCommand, LogKind::kText}},
        KindCase{"Incomplete", ByteString("\x1F\x24\x05", 3), {LogKind::kIncomplete}},
        KindCase{"Dropped", ByteString("\x02\x07\x16\x06HELLO", 9), {LogKind::kDropped}}),
    [](const auto& info) { return std::string(info.param.name); });

// The strict display of the tests fails the test that sent a printable command no handler
// claims, as it does for an unknown control byte.
TEST(StrictTestDisplay, ComplainsOfAnUnclaimedPrintableCommand) {
  std::string complaint;
  const testing::UndecodedReport kept = testing::UndecodedBytesReport();
  // Catches the report that would otherwise fail this test. The reporter is shared by the whole
  // program, so the former one is kept and put back below.
  testing::UndecodedBytesReport() = [&complaint](const std::string& text) { complaint = text; };
  {
    // The inner scope destroys the display before complaint is read, so a report made during its
    // teardown is caught as well.
    TestDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    PortHandle port = 0;
    ASSERT_EQ(CommOpen(port, Utf8ToWide(display->Name()), 9600), kCommOpened);
    WideText message;
    EXPECT_TRUE(CommWrite(port, "ACT=5,L=000,ABCD", message));
    EXPECT_TRUE(
        display->WaitFor([](const DisplayState& s) { return !s.log.empty(); }, milliseconds(3000)));
    CommClose(port);
    EXPECT_EQ(display->State().screen[0], ByteString(20, ' ')) << "not shown as a text";
  }
  testing::UndecodedBytesReport() = kept;
  EXPECT_THAT(complaint, ::testing::HasSubstr("unclaimed: " + BytesToHex("ACT=5,L=000,ABCD")));
}

TEST(VirtualDisplayLink, IsAdvertisedWhileRunningAndRemovedOnStop) {
  TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  const std::string name = display->Name();
  EXPECT_EQ(AdvertisedPortPath(name), display->PortPath());
  EXPECT_THAT(AdvertisedPortNames(), ::testing::Contains(name));

  VirtualDisplayOptions same_name;
  same_name.name = name;
  // A plain VirtualDisplay, so that Start can be called by hand and its refusal read from error.
  VirtualDisplay twin(same_name);
  std::string error;
  EXPECT_FALSE(twin.Start(error));
  EXPECT_THAT(error, ::testing::HasSubstr("running already"));

  display->Stop();
  EXPECT_EQ(AdvertisedPortPath(name), "");
  // symlink_status looks at the link itself. A plain exists() follows it and would also return
  // false for a leftover link whose pty is gone.
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::symlink_status(std::filesystem::path(AdvertisedPortsDir()) / name)));
}

TEST(VirtualDisplayLink, ANameWithASlashIsRefused) {
  // This test makes no TestDisplay, so it asks for the private directory itself before Start is
  // tried.
  testing::PrivateRuntimeDir();
  VirtualDisplayOptions options;
  // The name is joined to the directory of advertised ports, so a slash would point into a
  // subdirectory.
  options.name = "a/b";
  VirtualDisplay display(options);
  std::string error;
  EXPECT_FALSE(display.Start(error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vistrel::vdisplay
