// The framed protocol against the virtual display over its pty, on the real clock: the tool's
// operations on one side, the display's decoder, answers and state on the other.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FramedProtocol.h"
#include "LinkFixture.h"
#include "ProtocolHandlers.h"
#include "VirtualDisplay.h"
#include "VirtualDisplayFixture.h"
#include "catalogue/FlashCatalogue.h"
#include "protocol/CRC16.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/TransferFrames.h"
#include "protocol/untLCD.h"
#include "support/LanguageIds.h"
#include "support/VistrelConfig.h"
#include "support/clock.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using std::chrono::milliseconds;
using vdisplay::DisplayState;
using vdisplay::Faults;
using vdisplay::VirtualDisplay;
using vdisplay::VirtualDisplayOptions;

constexpr milliseconds kDisplayWait{3000};

class VirtualDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ReloadConfig(); }

  void TearDown() override {
    // The tool's port is closed while the display still exists, and the port name is cleared so
    // that the next test can't pick up the port of a display that is gone.
    CloseLinkPort();
    CurrentPortName.clear();
    display_.reset();
  }

  void StartDisplay(Faults faults = {}, int baud = 9600, std::string model = "") {
    VirtualDisplayOptions options;
    options.baud_rate = baud;
    options.model = std::move(model);
    options.faults = std::move(faults);
    display_ = std::make_unique<vistrel::testing::TestDisplay>(options);
    ASSERT_TRUE(display_->started()) << display_->error();
    display_->UseAsCurrentPort();
    UiLanguageId = kLanguageIdEnglishUnitedStates;
  }

  // The first star goes through the unique_ptr, the second through TestDisplay to the display it
  // wraps. The pointer is null until StartDisplay has run.
  VirtualDisplay& Display() { return **display_; }

  void OpenLink() {
    WideText message;
    ASSERT_EQ(OpenLinkPort(CurrentPortName, CurrentBaudRate, message), kPortOpened)
        << WideToUtf8(message);
  }

  // Searches the whole log, so a command logged earlier in the test satisfies it at once. To wait
  // for a repeat, wait on a counter in the state instead.
  bool WaitForLogged(const std::string& command) {
    return Display().WaitFor(
        [&](const DisplayState& s) {
          for (const auto& entry : s.log) {
            if (entry.command == command) return true;
          }
          return false;
        },
        kDisplayWait);
  }

  // Waits until the display has nothing more to send.
  void WaitUntilSent() {
    // A logged command may still have its answer on the way out, so tests that need the answer on
    // the line call this after WaitForLogged. It gives up quietly after the 3 s limit.
    Clock& clock = CurrentClock();
    const auto start = clock.Now();
    while (Display().Sending() && clock.Now() - start < kDisplayWait) clock.SleepMs(5);
  }

  // Reads from LinkPort until the next 16-byte display frame has come, dropping bytes before
  // "ACT"; nothing when none comes within the limit.
  std::optional<ByteString> NextDisplayFrame(milliseconds limit) {
    // Bytes read beyond one frame stay in received_ and begin the next one. Resynchronising drops
    // one byte at a time: with 55 AA 41 before "ACT=0", the stray 41 goes too, because "AAC" is
    // not "ACT", and the real frame is then at the front.
    Clock& clock = CurrentClock();
    const auto start = clock.Now();
    for (;;) {
      while (received_.size() >= 3 && received_.compare(0, 3, "ACT") != 0) received_.erase(0, 1);
      if (received_.size() >= kShortFrameSize) {
        ByteString frame = received_.substr(0, kShortFrameSize);
        received_.erase(0, kShortFrameSize);
        return frame;
      }
      // Checked after the buffer has been searched, so a frame already received is returned even
      // when the limit has passed.
      if (clock.Now() - start > limit) return std::nullopt;
      ByteString chunk;
      WideText message;
      if (CommRead(LinkPort, chunk, message)) {
        received_ += chunk;
      } else {
        // A read that fails or brings nothing is tried again after a short pause, until the limit
        // ends the wait.
        clock.SleepMs(5);
      }
    }
  }

  struct Served {
    // Block indexes in order of arrival, with repeats kept, so a retried block shows up more than
    // once.
    std::vector<uint32_t> requests;
    // The whole completion frame, or nothing if the display fell silent first.
    std::optional<ByteString> completion;
  };

  // Plays the tool's side of a transfer: answers each block request from the file (through
  // `answer`, SendBlockFrame by default) until the display reports completion or falls silent.
  using Answer = std::function<void(const ByteString& index, const ByteString& data, int nth)>;
  // The silence limit starts afresh for each frame, so it bounds the gap between frames and not
  // the length of the transfer.
  Served Serve(const ByteString& file, Answer answer = {}, milliseconds silence = kDisplayWait) {
    Served served;
    while (auto frame = NextDisplayFrame(silence)) {
      // Offset 4 is the digit after "ACT=": 9 reports completion and 0 asks for a block. Frames
      // with another digit are skipped and not recorded.
      if ((*frame)[4] == '9') {
        served.completion = *frame;
        break;
      }
      if ((*frame)[4] != '0') continue;
      const ByteString index = frame->substr(12, 4);
      served.requests.push_back(BytesToUint32(index));
      // Clamped to the file size because substr throws when it starts past the end. For a 600-byte
      // file, index 2 starts at 512 and yields 88 bytes, while index 3 would start at 768, is
      // clamped to 600 and yields none. The frame builder fills the rest with zeros.
      const size_t from = std::min<size_t>(size_t{BytesToUint32(index)} * kBlockSize, file.size());
      const ByteString data = file.substr(from, kBlockSize);
      if (answer) {
        // The request has already been recorded, so nth starts at 1, and a repeated request raises
        // it as well.
        answer(index, data, static_cast<int>(served.requests.size()));
      } else {
        WideText message;
        SendBlockFrame(index, data, message);
      }
    }
    return served;
  }

  std::unique_ptr<vistrel::testing::TestDisplay> display_;
  ByteString received_;
};

// The bytes start 03 0A 11. As 7 is odd, a run of 256 holds each byte value once, so a full block
// also carries zeros and the flow control characters 0x11 and 0x13 over the line.
ByteString TestFile(size_t size) {
  ByteString file(size, '\0');
  for (size_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return file;
}

// ---- Setting commands: the bytes the display receives and what it keeps.

struct FrameCase {
  // Becomes part of the test's name, so it has to be made of letters and digits.
  const char* name;
  std::function<bool(WideText&)> send;
  // The complete stream the display must receive, with nothing before or after it.
  ByteString bytes;
  // The name the display logs for the command, which the test waits for before it looks at the
  // state.
  const char* command;
  // Checks the setting in the display's state, so a frame that arrived correctly but was decoded
  // wrongly still fails.
  std::function<bool(const DisplayState&)> kept;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Command mode numbers travel as text: -1 is 2D 31 and 14 is 31 34. Welcome lines end with a zero
// byte, added through ByteString(1, '\0') because a plain literal would lose it. An empty line is
// therefore the four command bytes and the zero alone.
const FrameCase kFrameCases[] = {
    {"CommandModeNone", [](WideText& m) { return SetCommandMode(-1, m); },
     Bytes({0x02, 0x43, 0x2D, 0x31}), "SetCommandMode",
     [](const DisplayState& s) { return s.command_mode == -1; }},
    {"CommandModeAuto", [](WideText& m) { return SetCommandMode(14, m); },
     Bytes({0x02, 0x43, 0x31, 0x34}), "SetCommandMode",
     [](const DisplayState& s) { return s.command_mode == 14; }},
    {"BaudCode", [](WideText& m) { return SetDisplayBaudRate(4, m); }, Bytes({0x02, 0x42, 0x34}),
     "SetDisplayBaudRate", [](const DisplayState& s) { return s.baud_code == 4; }},
    {"WelcomeLine1", [](WideText& m) { return SetWelcomeLine1("*** LCM DISPLAY *** ", m); },
     Bytes({0x02, 0x07, 0x16, 0x06}) + "*** LCM DISPLAY *** " + ByteString(1, '\0'),
     "SetWelcomeLine1",
     [](const DisplayState& s) { return s.welcome_line1 == "*** LCM DISPLAY *** "; }},
    {"WelcomeLine1Empty", [](WideText& m) { return SetWelcomeLine1("", m); },
     Bytes({0x02, 0x07, 0x16, 0x06, 0x00}), "SetWelcomeLine1",
     [](const DisplayState& s) { return s.welcome_line1.empty(); }},
    {"WelcomeLine2", [](WideText& m) { return SetWelcomeLine2("THANK YOU", m); },
     Bytes({0x02, 0x07, 0x16, 0x07}) + "THANK YOU" + ByteString(1, '\0'), "SetWelcomeLine2",
     [](const DisplayState& s) { return s.welcome_line2 == "THANK YOU"; }},
    {"WelcomeScroll", [](WideText& m) { return SetWelcomeScroll(0x05, m); },
     Bytes({0x02, 0x07, 0x16, 0x09, 0x05}), "SetWelcomeScroll",
     [](const DisplayState& s) { return s.welcome_scroll == 0x05; }},
    {"Format", [](WideText& m) { return FormatFlash(m); }, Bytes({0x02, 0x07, 0x05, 0x00}),
     "FormatFlash", [](const DisplayState& s) { return s.formats == 1; }},
};

class SettingFrameTest : public VirtualDisplayTest,
                         public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SettingFrameTest, DisplayReceivesTheFrameAndKeepsTheSetting) {
  const FrameCase& c = GetParam();
  StartDisplay();
  WideText message;
  ASSERT_TRUE(c.send(message)) << WideToUtf8(message);
  // Nothing opened the link beforehand, so the command opened the port itself and must have closed
  // it again.
  EXPECT_EQ(LinkPort, 0);
  // The send returns without waiting for the display to decode the frame, so reading the state
  // before this could show the old setting.
  ASSERT_TRUE(WaitForLogged(c.command));
  const DisplayState state = Display().State();
  EXPECT_EQ(Hex(vdisplay::ReceivedBytes(state)), Hex(c.bytes));
  // Fatal on failure, because the next line reads the first entry.
  ASSERT_EQ(state.log.size(), 1u);
  EXPECT_EQ(state.log[0].command, c.command);
  EXPECT_TRUE(c.kept(state));
}

INSTANTIATE_TEST_SUITE_P(Frames, SettingFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualDisplayTest, WelcomeMessageSequenceArrivesWhole) {
  StartDisplay();
  WideText message;
  ASSERT_TRUE(SetWelcomeLine1("LINE ONE", message));
  ASSERT_TRUE(SetWelcomeLine2("LINE TWO", message));
  ASSERT_TRUE(SetWelcomeScroll(0x06, message));
  // The three commands share one line and arrive in order, so once the last is logged the first
  // two have been decoded.
  ASSERT_TRUE(WaitForLogged("SetWelcomeScroll"));
  const DisplayState state = Display().State();
  EXPECT_EQ(state.welcome_line1, "LINE ONE");
  EXPECT_EQ(state.welcome_line2, "LINE TWO");
  EXPECT_EQ(state.welcome_scroll, 0x06);
}

// ---- Handshake

TEST_F(VirtualDisplayTest, HandshakeSucceedsWithTheConfiguredKeys) {
  StartDisplay();
  WideText message;
  EXPECT_TRUE(DeviceHandshake(message));
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(LinkPort, 0);
  const DisplayState state = Display().State();
  EXPECT_EQ(state.handshakes, 1);
  const ByteString received = vdisplay::ReceivedBytes(state);
  // Three fixed bytes come first and 32 more follow. The content of those 32 is not compared here.
  ASSERT_EQ(received.size(), 35u);
  EXPECT_EQ(Hex(received.substr(0, 3)), "020713");
}

TEST_F(VirtualDisplayTest, HandshakeAnswerInPiecesOnASlowLine) {
  // At 300 baud the 35-byte answer takes over a second, so it comes over several reads.
  StartDisplay({}, 300);
  WideText message;
  EXPECT_TRUE(DeviceHandshake(message)) << WideToUtf8(message);
  EXPECT_EQ(LinkPort, 0);
}

TEST_F(VirtualDisplayTest, HandshakeFailsWhenTheDisplayAnswersUnderKeyA) {
  Faults faults;
  // The display still answers, so the failure must come from checking the answer and not from
  // waiting for it. The message tells it apart from the time-out below.
  faults.wrong_key = true;
  StartDisplay(faults);
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed !");
  EXPECT_EQ(LinkPort, 0);
}

TEST_F(VirtualDisplayTest, HandshakeTimesOutOnASilentDisplay) {
  Faults faults;
  faults.silent = true;
  StartDisplay(faults);
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed : Time out !");
  EXPECT_EQ(LinkPort, 0);
  // The silent display did receive the handshake, so the time-out comes from the withheld answer
  // and not from a lost request.
  EXPECT_EQ(Display().State().handshakes, 1);
}

// ---- Model query and link speed

TEST_F(VirtualDisplayTest, ModelQueryNamesTheDisplaysModel) {
  StartDisplay({}, 9600, "VT-G480A1");
  OpenLink();
  WideText message;
  ByteString model;
  EXPECT_TRUE(QueryDeviceModel(message, model));
  EXPECT_EQ(model, "VT-G480A1");
  Display().SetModel("");
  EXPECT_TRUE(FindDevice(true, message, model));
  EXPECT_EQ(model, DeviceModels[0]);
  Display().SetModel("VT-Z999");
  EXPECT_FALSE(QueryDeviceModel(message, model));
  EXPECT_EQ(message, u"Unknown model !");
  // FindDevice sends one query of its own, and the query that ended in an unknown model counts
  // too, which makes three.
  EXPECT_EQ(Display().State().model_queries, 3);
}

TEST_F(VirtualDisplayTest, LinkSpeedSwitchMovesTheDisplayToTheNewRate) {
  StartDisplay();
  OpenLink();
  WideText message;
  ASSERT_TRUE(SwitchLinkBaudRate(115200, message));
  // The command itself crosses the line at the old rate. The tool's port changes speed only after
  // the display has, or the two ends would disagree about the rate, and the FindDevice that
  // follows shows that they can talk again.
  ASSERT_TRUE(
      Display().WaitFor([](const DisplayState& s) { return s.baud_rate == 115200; }, kDisplayWait));
  CommSetBaudRate(LinkPort, 115200);
  EXPECT_TRUE(FindDevice(true, message)) << WideToUtf8(message);
  // 115200 is 0x0001C200, sent after 02 07 04. Only the first seven bytes are compared, because
  // the query from FindDevice follows them in the stream.
  EXPECT_EQ(Hex(vdisplay::ReceivedBytes(Display().State()).substr(0, 7)), "0207040001C200");
}

// ---- Download service set-up

TEST_F(VirtualDisplayTest, SetupEchoIsAccepted) {
  StartDisplay();
  OpenLink();
  WideText message;
  EXPECT_TRUE(SetupDownloadService("004C9000", "00000800", message)) << WideToUtf8(message);
  // Each eight-digit text becomes four bytes, most significant first, so the frame is 02 10, then
  // 00 4C 90 00 for the address and 00 00 08 00 for the length.
  EXPECT_EQ(Hex(vdisplay::ReceivedBytes(Display().State())), "0210004C900000000800");
}

TEST_F(VirtualDisplayTest, SetupFailsOnAChangedEcho) {
  Faults faults;
  faults.wrong_setup_echo = true;
  StartDisplay(faults);
  OpenLink();
  WideText message;
  EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(message, u"Download service setup failed !");
}

TEST_F(VirtualDisplayTest, SetupFailsOnAnEchoWithAnExtraByte) {
  // A loader's "A" still waiting on the line arrives in the same read as the echo.
  StartDisplay();
  OpenLink();
  WideText message;
  ASSERT_TRUE(WriteFrame(LinkPort, Bytes({0x07, 0x07, 0x07, 0x07}), message));
  ASSERT_TRUE(WaitForLogged("WakeFirmwareLoader"));
  // The log entry shows only that the wake-up was decoded. Its answer has to be on the line before
  // the set-up goes out, or the echo could be read without the extra byte.
  WaitUntilSent();
  EXPECT_FALSE(SetupDownloadService("004C9000", "00000800", message));
  EXPECT_EQ(message, u"Download service setup failed !");
}

// ---- Firmware loader

TEST_F(VirtualDisplayTest, LoaderAnswersAfterNoise) {
  Faults faults;
  // None of these is the 0x41 of the loader's "A", so the wake-up must look past them to find its
  // answer.
  faults.noise = "\x55\xAA\x13";
  StartDisplay(faults);
  OpenLink();
  WideText message;
  EXPECT_TRUE(WakeFirmwareLoader(message));
}

// ---- Waiting for answers: the fixed pauses, or on arrival (fast mode)
//
// The tool runs on virtual time and the display on the real clock, so the tool's clock moves only
// where the tool sleeps: an answer waited for on arrival takes none of the fixed wait (the fixed
// wait would take it all, and on virtual time it would not even give the display time to answer),
// and a display that never answers ends the wait at the same point of the tool's time, with the
// same failure, whichever the pace.

struct AnswerCase {
  const char* name;
  std::function<bool(AnswerPace, WideText&)> exchange;
  bool needs_open_link;  // the handshake opens (and closes) the link itself
  // When the fixed pauses first read the line. An exchange that waits on arrival must finish in
  // less.
  int64_t first_look_ms;
  int64_t silent_least_ms;  // the fixed pauses' time before they give up on a silent display
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// For the model query and the set-up, the give-up time equals the first look, 100 and 200 ms. The
// handshake goes on waiting after its first look at 300 ms, so a silent display costs it at least
// 300 + 2592 = 2892 ms.
const AnswerCase kAnswerCases[] = {
    {"ModelQuery",
     [](AnswerPace pace, WideText& m) {
       ByteString model;
       return QueryDeviceModel(m, model, pace);
     },
     true, 100, 100},
    {"SetupEcho",
     [](AnswerPace pace, WideText& m) {
       return SetupDownloadService("004C9000", "00000800", m, pace);
     },
     true, 200, 200},
    {"Handshake", [](AnswerPace pace, WideText& m) { return DeviceHandshake(m, pace); }, false, 300,
     300 + 2592},
};

class AnswerPaceTest : public VirtualDisplayTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  // Runs the exchange on virtual time; the tool's time it took.
  int64_t TimedExchange(AnswerPace pace, bool& ok, WideText& message) {
    // Opened before the virtual clock takes over, so that opening the port adds nothing to the
    // measured time. Each exchange gets a new clock, whose reading is then the time that exchange
    // took.
    if (GetParam().needs_open_link) OpenLink();
    VirtualClock clock;
    const ScopedClock use(clock);
    ok = GetParam().exchange(pace, message);
    return std::chrono::duration_cast<milliseconds>(clock.Now()).count();
  }
};

TEST_P(AnswerPaceTest, OnArrivalTheAnswerEndsTheWait) {
  StartDisplay({}, 115200);
  bool ok = false;
  WideText message;
  EXPECT_LT(TimedExchange(AnswerPace::kOnArrival, ok, message), GetParam().first_look_ms);
  EXPECT_TRUE(ok) << WideToUtf8(message);
}

TEST_P(AnswerPaceTest, ASilentDisplayFailsAsWithTheFixedPauses) {
  Faults faults;
  faults.silent = true;
  StartDisplay(faults, 115200);
  // Starts as true, the opposite of what is expected, so the check below proves that the exchange
  // set it.
  bool fixed_ok = true;
  WideText fixed_message;
  EXPECT_GE(TimedExchange(AnswerPace::kFixedPauses, fixed_ok, fixed_message),
            GetParam().silent_least_ms);
  // The second exchange opens the link again in the cases that need it, so it has to start from a
  // closed port as the first did.
  CloseLinkPort();
  bool ok = true;
  WideText message;
  EXPECT_GE(TimedExchange(AnswerPace::kOnArrival, ok, message), GetParam().silent_least_ms);
  EXPECT_FALSE(fixed_ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(WideToUtf8(message), WideToUtf8(fixed_message));
}

INSTANTIATE_TEST_SUITE_P(Exchanges, AnswerPaceTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A model answer nobody read is still waiting when the set-up goes out: waiting on arrival drops
// it first, so the echo is the display's answer to the set-up alone. The fixed pauses take it in
// (and fail), as they always have.
TEST_F(VirtualDisplayTest, AnAnswerLeftWaitingDoesNotSpoilTheEchoOnArrival) {
  StartDisplay({}, 115200);
  OpenLink();
  int queries = 0;
  for (const AnswerPace pace : {AnswerPace::kOnArrival, AnswerPace::kFixedPauses}) {
    WideText message;
    ASSERT_TRUE(WriteFrame(LinkPort, ModelQueryCommand, message));
    ++queries;
    // Waits for an exact count, because in the second round the log already holds the query from
    // the first.
    ASSERT_TRUE(Display().WaitFor(
        [queries](const DisplayState& s) { return s.model_queries == queries; }, kDisplayWait));
    WaitUntilSent();
    const bool ok = SetupDownloadService("004C9000", "00000800", message, pace);
    EXPECT_EQ(ok, pace == AnswerPace::kOnArrival) << WideToUtf8(message);
  }
}

// ---- Block transfer

struct TransferCase {
  const char* name;
  Faults faults;
  size_t file_size;
  // Whether the stored bytes equal the file, and next whether the reported CRC is the file's. A
  // corrupted block fails both, since the display reports the CRC of the altered bytes it stored.
  // A false CRC fails only the second.
  bool stored_intact;
  bool crc_matches;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

Faults WithNoise() {
  Faults f;
  f.noise = ByteString("\x55\xAA\x41", 3);  // an "A" among the noise, as the frame cutter must cope
  return f;
}
Faults WithCorruptBlock() {
  Faults f;
  f.corrupt_block = true;
  return f;
}
Faults WithWrongCrc() {
  Faults f;
  f.wrong_crc = true;
  return f;
}

class BlockTransferTest : public VirtualDisplayTest,
                          public ::testing::WithParamInterface<TransferCase> {};

TEST_P(BlockTransferTest, DisplayAsksForEveryBlockAndReportsItsCrc) {
  const TransferCase& c = GetParam();
  StartDisplay(c.faults);
  OpenLink();
  const ByteString file = TestFile(c.file_size);
  // The set-up takes its length as hexadecimal text, so 600 bytes become "00000258".
  const ByteString length_hex = BytesToHex(Uint32ToBytes(static_cast<uint32_t>(file.size())));
  WideText message;
  ASSERT_TRUE(SetupDownloadService("004C9000", length_hex, message)) << WideToUtf8(message);
  // The set-up only names the address and length. The requests that Serve answers begin after this
  // command.
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  const Served served = Serve(file);

  std::vector<uint32_t> expected_requests;
  // A block is due while its start lies inside the file: 600 bytes give 0, 1, 2 because 512 is
  // below 600, 512 bytes give 0, 1, and an empty file gives none, so its completion comes without
  // a request.
  for (uint32_t i = 0; i * kBlockSize < file.size(); ++i) expected_requests.push_back(i);
  EXPECT_EQ(served.requests, expected_requests);
  ASSERT_TRUE(served.completion.has_value());
  EXPECT_EQ(served.completion->substr(0, 12), "ACT=9,L=000,");
  const bool crc_matches = served.completion->substr(14, 2) == Crc16Bytes(ReferenceCrc16(file));
  EXPECT_EQ(crc_matches, c.crc_matches);

  const DisplayState state = Display().State();
  // The download is stored under the address from the set-up. This check is fatal because at()
  // would throw if the entry were missing.
  ASSERT_EQ(state.flash.count(0x004C9000), 1u);
  const ByteString& stored = state.flash.at(0x004C9000);
  EXPECT_EQ(stored.size(), file.size());
  EXPECT_EQ(stored == file, c.stored_intact);
  // The display always reports the CRC of what it stored, unless told to lie.
  EXPECT_EQ(served.completion->substr(14, 2) == Crc16Bytes(ReferenceCrc16(stored)),
            !c.faults.wrong_crc);
  EXPECT_EQ(state.downloads_completed, 1);
}

// The sizes sit on the edges of the block count: 512 must not cause a request for an empty third
// block, 1 needs a block that is nearly all filling, and 0 needs no block.
INSTANTIATE_TEST_SUITE_P(
    Transfers, BlockTransferTest,
    ::testing::Values(TransferCase{"ThreeBlocks", {}, 600, true, true},
                      TransferCase{"ExactBlocks", {}, 512, true, true},
                      TransferCase{"OneByte", {}, 1, true, true},
                      TransferCase{"EmptyFile", {}, 0, true, true},
                      TransferCase{"NoiseBeforeFrames", WithNoise(), 600, true, true},
                      TransferCase{"CorruptBlock", WithCorruptBlock(), 600, false, false},
                      TransferCase{"WrongCrc", WithWrongCrc(), 600, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The line both ways at 115200 baud, answered as fast as the tool can: a block request can only
// reach the tool once the block before it has crossed the line to the display (274 bytes) and the
// request has come back (16 bytes), whatever the display does in between. The tool here waits on
// the port and answers the moment a request is complete.
TEST_F(VirtualDisplayTest, EachRequestAndAnswerTakesTheirLineTimeBothWays) {
  StartDisplay({}, 115200);
  OpenLink();
  // 32 blocks of 256 bytes are 8192, the 0x2000 given to the set-up below.
  const ByteString file = TestFile(32 * kBlockSize);
  WideText message;
  ASSERT_TRUE(SetupDownloadService("00100000", "00002000", message)) << WideToUtf8(message);
  // Counts ten bits for each byte, the eight data bits plus start and stop. A block and the next
  // request are 274 + 16 = 290 bytes, or 2900 bits, about 25.2 ms at 115200 baud.
  auto line_time = [](double bytes) {
    return std::chrono::nanoseconds(static_cast<int64_t>(bytes * 10 * 1e9 / 115200));
  };
  Clock& clock = CurrentClock();
  // Taken before the write, so the measured span includes the whole crossing and can't come out
  // shorter than the line time.
  std::chrono::nanoseconds sent = clock.Now();
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  // No block precedes the first request, so its minimum is the start command and the request
  // alone.
  std::chrono::nanoseconds least = line_time(CmdStartDownload.size() + kShortFrameSize);
  ByteString pending;
  int answered = 0;
  while (answered < 32) {
    // A request may come in several pieces, so reads are gathered until 16 bytes are there, and
    // the arrival time is taken just after.
    while (pending.size() < kShortFrameSize) {
      ASSERT_TRUE(CommWaitReceive(LinkPort, 1000)) << "no request after " << answered;
      ByteString chunk;
      CommRead(LinkPort, chunk, message);
      pending += chunk;
    }
    const std::chrono::nanoseconds arrived = clock.Now();
    // This loop doesn't search for the start of a frame as NextDisplayFrame does, so the bytes
    // must line up exactly from the first request on.
    ASSERT_EQ(pending.substr(0, 5), "ACT=0") << Hex(pending);
    EXPECT_GE(arrived - sent, least) << "request " << answered;
    const ByteString index = pending.substr(12, 4);
    pending.erase(0, kShortFrameSize);
    sent = clock.Now();
    SendBlockFrame(index, file.substr(size_t{BytesToUint32(index)} * kBlockSize, kBlockSize),
                   message);
    // From here on the span holds a full block going out and a request coming back.
    least = line_time(kBlockFrameSize + kShortFrameSize);
    ++answered;
  }
  // The completion follows the last block, so none of it can be in pending, and the fixture's own
  // buffer can take over the reading.
  const auto completion = NextDisplayFrame(kDisplayWait);
  ASSERT_TRUE(completion.has_value());
  EXPECT_EQ(Display().State().flash.at(0x00100000), file);
}

TEST_F(VirtualDisplayTest, DisplayAsksAgainForABlockWhoseFrameFailsItsCheck) {
  StartDisplay();
  OpenLink();
  const ByteString file = TestFile(300);
  WideText message;
  ASSERT_TRUE(SetupDownloadService("00100000", "0000012C", message)) << WideToUtf8(message);
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  const Served served = Serve(file, [](const ByteString& index, const ByteString& data, int nth) {
    ByteString frame = BuildBlockFrame(index, data);
    // Offset 20 is the fifth data byte, after 12 header and 4 index bytes. The frame keeps its
    // shape and its index, and only the CRC gives the damage away.
    if (nth == 1) frame[20] = static_cast<char>(frame[20] ^ 0x40);  // the first one damaged
    WideText m;
    WriteFrame(LinkPort, frame, m);
  });
  // Block 0 is asked for twice, then block 1 for the last 44 of the 300 bytes. The repeat gets a
  // good frame because nth is 2 by then.
  EXPECT_EQ(served.requests, (std::vector<uint32_t>{0, 0, 1}));
  ASSERT_TRUE(served.completion.has_value());
  EXPECT_EQ(Display().State().flash.at(0x00100000), file);
}

TEST_F(VirtualDisplayTest, DisplayGivesUpABlockThatKeepsFailing) {
  StartDisplay();
  OpenLink();
  WideText message;
  ASSERT_TRUE(SetupDownloadService("00100000", "00000010", message)) << WideToUtf8(message);
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  const Served served = Serve(
      TestFile(16),
      [](const ByteString& index, const ByteString& data, int) {
        ByteString frame = BuildBlockFrame(index, data);
        // Damages the CRC in each answer, repeats included, so the block can't be accepted.
        frame.back() = static_cast<char>(frame.back() ^ 0x01);
        WideText m;
        WriteFrame(LinkPort, frame, m);
      },
      milliseconds(1000));
  // One first request plus the allowed retries, each for block 0. The parentheses matter: braces
  // would make a list of two values. Serve then ends through the 1 s silence limit.
  EXPECT_EQ(served.requests, std::vector<uint32_t>(1 + vdisplay::kMaxBlockRetries, 0));
  EXPECT_FALSE(served.completion.has_value());
  EXPECT_EQ(Display().State().downloads_completed, 0);
}

TEST_F(VirtualDisplayTest, DisplayFallsSilentAfterTheFirstRequestWhenTold) {
  Faults faults;
  faults.stop_after_first_request = true;
  StartDisplay(faults);
  OpenLink();
  WideText message;
  ASSERT_TRUE(SetupDownloadService("00100000", "00000400", message)) << WideToUtf8(message);
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  const Served served = Serve(TestFile(1024), {}, milliseconds(1000));
  // Here the braces make a list with the single index 0. The tool did answer it, yet no request
  // for the other three blocks of the 1024 bytes follows.
  EXPECT_EQ(served.requests, std::vector<uint32_t>{0});
  EXPECT_FALSE(served.completion.has_value());
  // An unfinished download leaves nothing in the flash, not even the block that was sent.
  EXPECT_TRUE(Display().State().flash.empty());
}

TEST_F(VirtualDisplayTest, FirmwareDownloadAfterTheLoaderWakes) {
  StartDisplay();
  OpenLink();
  const ByteString firmware = TestFile(700);
  WideText message;
  ASSERT_TRUE(WakeFirmwareLoader(message));
  const uint16_t crc = ReferenceCrc16(firmware);
  // The announcement takes the place of both the set-up and the start command: it carries the
  // length and the file's CRC, and the requests follow it. 700 bytes need blocks 0, 1 and 2, the
  // last with 188 bytes.
  ASSERT_TRUE(WriteFrame(LinkPort, BuildFirmwareAnnouncement(700, crc), message));
  const Served served = Serve(firmware);
  EXPECT_EQ(served.requests, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_TRUE(served.completion.has_value());
  EXPECT_EQ(served.completion->substr(14, 2), Crc16Bytes(crc));
  // Firmware has no address in its announcement, so the display keeps it under a fixed key.
  EXPECT_EQ(Display().State().flash.at(vdisplay::kFirmwareStoreKey), firmware);
}

TEST_F(VirtualDisplayTest, AnnouncementWithABadCrcStartsNothing) {
  StartDisplay();
  OpenLink();
  ByteString announcement = BuildFirmwareAnnouncement(700, 0x1234);
  // Damages the frame's own CRC at the end, not the firmware CRC 0x1234 carried inside it.
  announcement.back() = static_cast<char>(announcement.back() ^ 0x01);
  WideText message;
  ASSERT_TRUE(WriteFrame(LinkPort, announcement, message));
  // Once this entry is logged the frame has been judged, so the 300 ms of silence that follow mean
  // a refusal and not a late start.
  ASSERT_TRUE(WaitForLogged("FirmwareAnnouncement (bad CRC)"));
  EXPECT_FALSE(NextDisplayFrame(milliseconds(300)).has_value());
}

TEST_F(VirtualDisplayTest, FormatClearsTheFlash) {
  StartDisplay();
  OpenLink();
  WideText message;
  ASSERT_TRUE(SetupDownloadService("00100000", "00000003", message)) << WideToUtf8(message);
  ASSERT_TRUE(WriteFrame(LinkPort, CmdStartDownload, message));
  ASSERT_TRUE(Serve("ABC").completion.has_value());
  // Shows that there is something to clear, or the empty flash at the end would prove nothing.
  ASSERT_EQ(Display().State().flash.size(), 1u);
  ASSERT_TRUE(FormatFlash(message));
  // FormatFlash can return before the display has acted, so the flash is looked at only after the
  // command is logged.
  ASSERT_TRUE(WaitForLogged("FormatFlash"));
  EXPECT_TRUE(Display().State().flash.empty());
}

}  // namespace
}  // namespace vistrel::test
