// The framed commands and device queries over a raw pty, the test playing the display. Waits and
// time-outs run on virtual time.

#include "protocol/untLCD.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "LinkFixture.h"
#include "catalogue/FlashCatalogue.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using std::chrono::milliseconds;

// The whole of what QueryDeviceModel writes. Tests count its occurrences in the display's input to
// learn how many attempts FindDevice made.
const ByteString kModelQuery = Bytes({0x02, 0x07, 0x16, 0x01});
// Written by WakeFirmwareLoader once per round, so the number of these groups at the display
// equals the number of rounds.
const ByteString kWakeUp = Bytes({0x07, 0x07, 0x07, 0x07});

// ---- Setting commands: their bytes, and LinkPort closed afterwards however it was found.

struct SettingCase {
  // Becomes part of the generated test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::function<bool(WideText&)> send;
  ByteString expected;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

// The command mode and the baud code travel as decimal text: -1 becomes 2D 31 and 14 becomes 31
// 34. Welcome lines travel as their bytes and end with 00, even when empty, and E9 passes through
// unchanged. The scroll value is one raw byte, tried at 0xFF to catch a sign or range error.
const SettingCase kSettingCases[] = {
    {"CommandModeNone", [](WideText& m) { return SetCommandMode(-1, m); },
     Bytes({0x02, 0x43, 0x2D, 0x31})},
    {"CommandModeAuto", [](WideText& m) { return SetCommandMode(14, m); },
     Bytes({0x02, 0x43, 0x31, 0x34})},
    {"CommandModeZero", [](WideText& m) { return SetCommandMode(0, m); },
     Bytes({0x02, 0x43, 0x30})},
    {"BaudCode115200", [](WideText& m) { return SetDisplayBaudRate(4, m); },
     Bytes({0x02, 0x42, 0x34})},
    {"WelcomeLine1Empty", [](WideText& m) { return SetWelcomeLine1("", m); },
     Bytes({0x02, 0x07, 0x16, 0x06, 0x00})},
    {"WelcomeLine1Text", [](WideText& m) { return SetWelcomeLine1("Hi\xE9", m); },
     Bytes({0x02, 0x07, 0x16, 0x06, 'H', 'i', 0xE9, 0x00})},
    {"WelcomeLine2Text", [](WideText& m) { return SetWelcomeLine2("AB", m); },
     Bytes({0x02, 0x07, 0x16, 0x07, 'A', 'B', 0x00})},
    {"WelcomeScroll", [](WideText& m) { return SetWelcomeScroll(0x05, m); },
     Bytes({0x02, 0x07, 0x16, 0x09, 0x05})},
    {"WelcomeScrollHighBit", [](WideText& m) { return SetWelcomeScroll(0xFF, m); },
     Bytes({0x02, 0x07, 0x16, 0x09, 0xFF})},
    {"Format", [](WideText& m) { return FormatFlash(m); }, Bytes({0x02, 0x07, 0x05, 0x00})},
};

// The bool says whether LinkPort is already open when the command starts.
class SettingCommandTest : public LinkOnPty,
                           public ::testing::WithParamInterface<std::tuple<SettingCase, bool>> {};

TEST_P(SettingCommandTest, WritesItsBytesOnceAndLeavesLinkPortClosed) {
  const auto& [setting, open_on_entry] = GetParam();
  // Without this call the command has to open the port itself. Both ways must send the same bytes
  // and end with LinkPort at 0, so a caller cannot go on using a link it had open before a setting
  // command.
  if (open_on_entry) OpenLink();
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(setting.send(message));
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(Hex(peer_.Take(setting.expected.size())), Hex(setting.expected));
  EXPECT_TRUE(trace.Lines().empty());
}

// Crosses the ten settings with both port states, giving 20 tests named like Format_PortOpen.
INSTANTIATE_TEST_SUITE_P(Commands, SettingCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kSettingCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_PortOpen" : "_PortClosed");
                         });

// The failure text is compared exactly, including its leading space. LinkPort must stay 0 after a
// failed open, since other code takes a nonzero value to mean an open link.
TEST_F(LinkOnPty, SettingCommandReportsTheOpenFailure) {
  for (const char* port : {"/nonexistent/vistrel-port", ""}) {
    SCOPED_TRACE(port);
    CurrentPortName = Utf8ToWide(port);
    WideText message;
    EXPECT_FALSE(SetCommandMode(3, message));
    EXPECT_EQ(message, u" Error opening serial port!");
    EXPECT_EQ(LinkPort, 0);
  }
}

TEST_F(LinkOnPty, StartCommandIsConstant) { EXPECT_EQ(Hex(CmdStartDownload), "0207272727"); }

// ---- SwitchLinkBaudRate

class SwitchLinkBaudRateTest : public LinkOnPty,
                               public ::testing::WithParamInterface<std::tuple<int, const char*>> {
};

// Seven bytes go out: 02 07 04, then the rate in four bytes. Unlike the setting commands, this one
// needs the port open beforehand and leaves it open, because the transfer goes on over the same
// link. The single trace line shows that no answer is read.
TEST_P(SwitchLinkBaudRateTest, SendsTheRateMostSignificantByteFirst) {
  const auto& [baud, hex] = GetParam();
  OpenLink();
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(SwitchLinkBaudRate(baud, message));
  EXPECT_EQ(Hex(peer_.Take(7)), hex);
  EXPECT_NE(LinkPort, 0);
  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Lines()[0], std::string("----> ") + hex);
}

// 9600 is 0x2580 and 115200 is 0x1C200, so both have leading zero bytes that must still be sent.
// 0x12345678 has four different bytes, which exposes any swap in their order.
INSTANTIATE_TEST_SUITE_P(Rates, SwitchLinkBaudRateTest,
                         ::testing::Values(std::make_tuple(9600, "02070400002580"),
                                           std::make_tuple(115200, "0207040001C200"),
                                           std::make_tuple(0x12345678, "02070412345678")),
                         [](const auto& info) {
                           return "Baud" + std::to_string(std::get<0>(info.param));
                         });

// These three commands never open the port themselves: they fail, leave LinkPort at 0 and write
// nothing.
TEST_F(LinkOnPty, TransferCommandsRefuseAClosedPort) {
  WideText message;
  EXPECT_FALSE(SwitchLinkBaudRate(115200, message));
  EXPECT_EQ(message, u"Serial Port Not Opened!");
  // Cleared so that the text left by the previous call cannot satisfy the next check.
  message.clear();
  EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(message, u"Serial Port Not Opened!");
  message.clear();
  EXPECT_FALSE(WakeFirmwareLoader(message));
  EXPECT_EQ(message, u"Serial Port Not Opened!");
  EXPECT_EQ(LinkPort, 0);
  EXPECT_TRUE(peer_.Take().empty());
}

// ---- QueryDeviceModel

TEST_F(LinkOnPty, ModelQueryAcceptsEveryKnownModelInOneRead) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  for (std::string_view known : DeviceModels) {
    SCOPED_TRACE(std::string(known));
    // The 00 marks the end of the answer. It appears in the trace but is not part of the returned
    // model.
    const ByteString answer = ByteString(known) + '\0';
    peer_.Send(answer);
    // Created anew in each pass, so the comparison below sees just this query's two lines.
    TraceCapture trace;
    WideText message;
    ByteString model;
    EXPECT_TRUE(QueryDeviceModel(message, model));
    EXPECT_EQ(message, u"OK");
    EXPECT_EQ(model, known);
    EXPECT_EQ(Hex(peer_.Take(4)), Hex(kModelQuery));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"----> 02071601", "<---- " + Hex(answer)}));
  }
  EXPECT_NE(LinkPort, 0);
}

// The match is exact: an unlisted name, lower case and a trailing space all fail. The received
// name is still handed back in model, so a caller must go by the return value and not by whether
// model is filled.
TEST_F(LinkOnPty, ModelQueryRejectsNamesOutsideTheList) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  for (const char* name : {"VT-X999", "vt-c220a1", "VT-C220A1 ", ""}) {
    SCOPED_TRACE(name);
    peer_.Send(ByteString(name) + '\0');
    WideText message;
    ByteString model;
    EXPECT_FALSE(QueryDeviceModel(message, model));
    EXPECT_EQ(message, u"Unknown model !");
    EXPECT_EQ(model, name);
  }
}

// The query must keep the first piece and append the second until it meets 00: "VT-G2" and "40A1"
// give "VT-G240A1". The timing matters because a read that finds nothing ends the query.
TEST_F(LinkOnPty, ModelQueryJoinsAnAnswerSplitOverTwoReads) {
  OpenLink();
  ScriptedClock clock(peer_, milliseconds(1));
  ScopedClock use(clock);
  peer_.Send("VT-G2");
  // The 100 ms pause ends at 100 ms, the start is read at 101 ms, the rest comes just after.
  clock.At(milliseconds(102), ByteString("40A1") + '\0');
  WideText message;
  ByteString model;
  EXPECT_TRUE(QueryDeviceModel(message, model));
  EXPECT_EQ(model, "VT-G240A1");
}

// The same start as in the split answer, but with nothing after it. The query gives up at the
// first empty read and does not wait for its time limit.
TEST_F(LinkOnPty, ModelQueryEndsWhenAReadFindsNothing) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  peer_.Send("VT-G2");
  WideText message;
  EXPECT_FALSE(QueryDeviceModel(message));
  EXPECT_EQ(message, u"Failed to read data");
}

// The 18 scripted bytes, from 150 to 1000 ms, keep the reads from coming up empty. The time limit
// has to strike before they run out, or the message would be "Failed to read data" instead.
TEST_F(LinkOnPty, ModelQueryTimesOutWhileBytesKeepComingWithoutTheEnd) {
  OpenLink();
  ScriptedClock clock(peer_, milliseconds(50));
  ScopedClock use(clock);
  peer_.Send("V");
  // One byte for each reading of the clock: every read finds something, none ends with 00.
  for (int at = 150; at <= 1000; at += 50) clock.At(milliseconds(at), "x");
  WideText message;
  EXPECT_FALSE(QueryDeviceModel(message));
  EXPECT_EQ(message, u"Not found Device : Time out !");
}

// The query does not report "Serial Port Not Opened!" as the transfer commands do. The failure
// comes from the write, and only the start of its text is compared.
TEST_F(LinkOnPty, ModelQueryOnAClosedPortFailsWithTheWrite) {
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(QueryDeviceModel(message));
  EXPECT_EQ(WideToUtf8(message).substr(0, 3), "1: ");
}

// ---- FindDevice

TEST_F(LinkOnPty, FindDeviceGivesUpAfter51Attempts) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(FindDevice(true, message));
  EXPECT_EQ(message, u"Failed to read data");
  const ByteString written = peer_.Take(51 * 4);
  EXPECT_EQ(written.size(), 51u * 4);
  EXPECT_EQ(CountOf(written, kModelQuery), 51u);
  // Each attempt: 100 ms before its reads, 100 ms after.
  EXPECT_EQ(clock.TotalSleptMs(), 51 * 200);
  EXPECT_NE(LinkPort, 0);
}

// When the display answers, whether that is in time, and how many queries must have gone out by
// the end.
struct LateAnswer {
  int at_ms;
  bool found;
  size_t queries;
};

void PrintTo(const LateAnswer& c, std::ostream* os) { *os << "answer at " << c.at_ms << " ms"; }

class FindDeviceAttemptTest : public LinkOnPty, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(FindDeviceAttemptTest, StopsAtTheFirstAnswerWithinTheAttempts) {
  // Attempt k (from 1) reads at (k - 1) * 200 + 100 ms.
  const LateAnswer& c = GetParam();
  OpenLink();
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  clock.At(milliseconds(c.at_ms), ByteString("VT-G800A1") + '\0');
  WideText message;
  ByteString model;
  EXPECT_EQ(FindDevice(true, message, model), c.found);
  EXPECT_EQ(message, c.found ? u"OK" : u"Failed to read data");
  EXPECT_EQ(model, c.found ? "VT-G800A1" : "");
  EXPECT_EQ(CountOf(peer_.Take(c.queries * 4), kModelQuery), c.queries);
}

INSTANTIATE_TEST_SUITE_P(Answers, FindDeviceAttemptTest,
                         ::testing::Values(LateAnswer{0, true, 1}, LateAnswer{250, true, 2},
                                           LateAnswer{10050, true, 51},
                                           LateAnswer{10250, false, 51}),
                         [](const auto& info) {
                           return "AnswerAt" + std::to_string(info.param.at_ms) + "ms";
                         });

// OpenLink is not called here, so FindDevice(false, ...) has to open the port itself, and it must
// close it again even though the device was found.
TEST_F(LinkOnPty, FindDeviceOpensAndClosesThePortUnlessKeptOpen) {
  // The display answers once the query has gone out (during the tool's first pause).
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  clock.At(std::chrono::milliseconds(1), ByteString("VT-C240A1") + '\0');
  WideText message;
  EXPECT_TRUE(FindDevice(false, message));
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(Hex(peer_.Take(4)), Hex(kModelQuery));
}

// ---- SetupDownloadService

const ByteString kSetup = Bytes({0x02, 0x10, 0x00, 0x4C, 0x90, 0x00, 0x00, 0x00, 0x08, 0x00});

// The request is 02 10 followed by the two arguments, each turned from eight hex digits into four
// bytes: "004C9000" gives 00 4C 90 00. Success needs the same ten bytes back.
TEST_F(LinkOnPty, SetupSucceedsOnTheExactEcho) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  peer_.Send(kSetup);
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(Hex(peer_.Take(10)), Hex(kSetup));
  EXPECT_EQ(trace.Lines(),
            (std::vector<std::string>{"----> " + Hex(kSetup), "<---- " + Hex(kSetup)}));
  EXPECT_NE(LinkPort, 0);
}

// A short echo keeps the call polling: four bytes are there at first and the other six come at 300
// ms. The lower-case "004c9000" must produce the same bytes as the upper-case form.
TEST_F(LinkOnPty, SetupAcceptsTheEchoInPieces) {
  OpenLink();
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  peer_.Send(kSetup.substr(0, 4));
  clock.At(milliseconds(300), kSetup.substr(4));  // after the first 100 ms poll pause
  WideText message;
  EXPECT_TRUE(SetupDownloadService("004c9000", "00000800", message));
}

TEST_F(LinkOnPty, SetupFailsOnAnyOtherAnswer) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  ByteString changed = kSetup;
  // Turns the last byte of the first argument from 00 to 01, so the length is right and one byte
  // is wrong.
  changed[5] = 0x01;
  // Each answer has at least ten bytes, so these fail on comparison and not by waiting for more.
  // The first shows that a correct echo with one byte too many is refused as well.
  for (const ByteString& answer : {kSetup + 'x', changed, ByteString(12, '\0')}) {
    SCOPED_TRACE(Hex(answer));
    peer_.Send(answer);
    WideText message;
    EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
    EXPECT_EQ(message, u"Download service setup failed !");
  }
}

TEST_F(LinkOnPty, SetupEndsWhenAReadFindsNothing) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(message, u"Failed to read data");
}

TEST_F(LinkOnPty, SetupTimesOutWhenThePollPausesOverrun) {
  // Every read finds bytes, so only a machine whose pauses overrun (here 5 s per reading of the
  // clock) reaches the 4.32 s limit with the echo still short.
  OpenLink();
  VirtualClock clock(std::chrono::seconds(5));
  ScopedClock use(clock);
  // Half of the ten bytes: enough that the call does not end with "Failed to read data", too few
  // to be compared as an echo.
  peer_.Send(kSetup.substr(0, 5));
  WideText message;
  EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(message, u"Download service setup failed : Time out !");
}

// Bad digits raise HexError instead of returning false, so callers need to handle both. The digits
// are converted before anything is written, so the display never receives part of a request.
TEST_F(LinkOnPty, SetupRaisesOnDigitsThatAreNotHex) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_THROW(SetupDownloadService("004C90G0", "00000800", message), HexError);
  EXPECT_TRUE(peer_.Take().empty());
}

// ---- WakeFirmwareLoader

TEST_F(LinkOnPty, LoaderSkipsBytesBeforeTheA) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  peer_.Send("xyzA");
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(WakeFirmwareLoader(message));
  // One wake-up per round, and a byte dropped per round without a pause: x, y, z, then "A".
  const ByteString written = peer_.Take(16);
  EXPECT_EQ(written, kWakeUp + kWakeUp + kWakeUp + kWakeUp);
  EXPECT_EQ(clock.TotalSleptMs(), 0);
  EXPECT_TRUE(trace.Lines().empty());
}

// The rounds look for the "A" at 0, 100, 200, 300 and 400 ms. One arriving at 350 is found by the
// fifth, after four pauses.
TEST_F(LinkOnPty, LoaderWaitsForALateA) {
  OpenLink();
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  clock.At(milliseconds(350), "A");
  WideText message;
  EXPECT_TRUE(WakeFirmwareLoader(message));
  EXPECT_EQ(clock.TotalSleptMs(), 400);
  // Twenty bytes of 07 must count as five wake-ups, so CountOf has to step past each match and not
  // move on by one byte.
  EXPECT_EQ(CountOf(peer_.Take(20), kWakeUp), 5u);
}

TEST_F(LinkOnPty, LoaderTimesOutWithoutAnA) {
  OpenLink();
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(WakeFirmwareLoader(message));
  EXPECT_EQ(message, u"Upgrade Failed: Time out 1!");
  // 100 ms pauses until more than 8.64 s have passed.
  EXPECT_EQ(clock.TotalSleptMs(), 8700);
  EXPECT_EQ(CountOf(peer_.Take(87 * 4), kWakeUp), 87u);
  EXPECT_NE(LinkPort, 0);
}

TEST_F(LinkOnPty, LoaderTimesOutWhileOtherBytesKeepComing) {
  OpenLink();
  // Every reading of the time moves it on by 10 ms, so the limit comes after some 865 rounds,
  // long before the 4000 waiting bytes are used up.
  VirtualClock clock(milliseconds(10));
  ScopedClock use(clock);
  peer_.Send(ByteString(4000, 'x'));
  WideText message;
  EXPECT_FALSE(WakeFirmwareLoader(message));
  EXPECT_EQ(message, u"Upgrade Failed: Time out 1!");
  EXPECT_EQ(clock.TotalSleptMs(), 0);
}

}  // namespace
}  // namespace vistrel::test
