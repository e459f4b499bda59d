// The virtual display's framed decoder on its own: what it takes, what it waits for and what it
// leaves for the one-shot commands, with a recording link in place of the line.

#include "FramedProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayState.h"
#include "LinkFixture.h"
#include "protocol/TransferFrames.h"
#include "support/AES.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

using vdisplay::Decoded;
using vdisplay::DisplayState;
using vdisplay::FramedProtocolHandler;
using vdisplay::HandshakeKeys;

// Hands byte strings straight to the decoder and checks its verdict: Consumed with a length,
// NeedMore, or NoMatch. The decoder reports a length and leaves the bytes alone, so trailing bytes
// in a case show where a command ends. Its effects land in two objects the test passes in: the
// display state, which also carries the faults to simulate, and a link that records what was sent
// and which rates were set. Calls on one handler and state build on each other, so a transfer
// needs its setup before its start. Both keys and the vector are 16 characters, as AES-128 needs.
const HandshakeKeys kKeys{"DecoderKeyA-0001", "DecoderKeyB-0002", "DecoderVector-03"};

// Keeps one entry per Send call, so a test can count answers as well as compare their bytes.
class RecordingLink : public vdisplay::DisplayLink {
 public:
  void Send(const ByteString& bytes) override { sent.push_back(bytes); }
  void SetBaudRate(int baud) override { rates.push_back(baud); }
  bool LineIdle() const override { return idle; }

  std::vector<ByteString> sent;
  std::vector<int> rates;
  // Set by the test in place of real timing: false means more bytes may still follow, true that
  // the line has gone quiet.
  bool idle = false;
};

struct DecodeCase {
  const char* name;
  ByteString pending;
  bool idle;
  Decoded::Kind kind;
  size_t length;  // Consumed only
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class FramedDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Handler, state and link are new for each case, so no verdict depends on an earlier command. The
// idle flag can decide alone: a lone 0x02 gives NeedMore on a busy line and NoMatch on a quiet
// one.
TEST_P(FramedDecodeTest, TakesItsOwnCommandsAndLeavesTheRest) {
  const DecodeCase& c = GetParam();
  FramedProtocolHandler handler(kKeys);
  DisplayState state;
  RecordingLink link;
  link.idle = c.idle;
  const Decoded decoded = handler.Decode(c.pending, state, link);
  EXPECT_EQ(decoded.kind, c.kind);
  if (c.kind == Decoded::Consumed) {
    EXPECT_EQ(decoded.length, c.length);
  }
}

// Exactly four bells make a wake-up. Two wait for more, five leave the last one over, and one
// followed by a letter is passed on.
const ByteString kWake = Bytes({7, 7, 7, 7});

// Lengths count only the command's own bytes. A command mode of -1 followed by H takes 4: two lead
// bytes, the minus sign and the digit. The welcome text takes its closing zero too, so 6 of its 7
// bytes go and B stays. The speed switch takes 7 and leaves 0x55. Once a frame of known length is
// recognised, a quiet line no longer gives it up: the handshake, the setup and the block frame
// still wait, while a bare ACT= is let go.
INSTANTIATE_TEST_SUITE_P(
    Fronts, FramedDecodeTest,
    ::testing::Values(
        // One-shot commands and text pass on.
        DecodeCase{"Restart", Bytes({0x02, 0x1D, 0xAA, 0x55}), false, Decoded::NoMatch, 0},
        DecodeCase{"CodePage", Bytes({0x02, 0x06, 0x05}), false, Decoded::NoMatch, 0},
        DecodeCase{"InterChar", Bytes({0x02, 0x05, 0x01}), false, Decoded::NoMatch, 0},
        DecodeCase{"Brightness", Bytes({0x1F, 0x58, 0x02}), false, Decoded::NoMatch, 0},
        DecodeCase{"Text", "Hello", false, Decoded::NoMatch, 0},
        DecodeCase{"TextStartingWithA", "AB", false, Decoded::NoMatch, 0},
        DecodeCase{"LoneBell", Bytes({0x07, 0x41}), false, Decoded::NoMatch, 0},
        // A start that may still become ours waits, unless the line has gone quiet.
        DecodeCase{"LoneStxWaits", Bytes({0x02}), false, Decoded::NeedMore, 0},
        DecodeCase{"LoneStxOnQuietLine", Bytes({0x02}), true, Decoded::NoMatch, 0},
        DecodeCase{"LetterAWaits", "A", false, Decoded::NeedMore, 0},
        DecodeCase{"LetterAOnQuietLine", "ACT=", true, Decoded::NoMatch, 0},
        DecodeCase{"HalfWakeUp", Bytes({7, 7}), false, Decoded::NeedMore, 0},
        // Decimal settings end at the first other byte or a quiet line.
        DecodeCase{"CommandModeDigitsWait", Bytes({0x02, 0x43, 0x31}), false, Decoded::NeedMore, 0},
        DecodeCase{"CommandModeQuiet", Bytes({0x02, 0x43, 0x31, 0x34}), true, Decoded::Consumed, 4},
        DecodeCase{"CommandModeThenText", Bytes({0x02, 0x43, 0x2D, 0x31, 'H'}), false,
                   Decoded::Consumed, 4},
        DecodeCase{"BaudThenNextCommand", Bytes({0x02, 0x42, 0x34, 0x02, 0x07}), false,
                   Decoded::Consumed, 3},
        // Fixed and terminated frames.
        DecodeCase{"ModelQuery", Bytes({0x02, 0x07, 0x16, 0x01, 'x'}), false, Decoded::Consumed, 4},
        DecodeCase{"WelcomeWaitsForItsEnd", Bytes({0x02, 0x07, 0x16, 0x06, 'A'}), false,
                   Decoded::NeedMore, 0},
        DecodeCase{"WelcomeEnds", Bytes({0x02, 0x07, 0x16, 0x06, 'A', 0x00, 'B'}), false,
                   Decoded::Consumed, 6},
        DecodeCase{"HandshakeWaitsFor35", Bytes({0x02, 0x07, 0x13, 0x00}), true, Decoded::NeedMore,
                   0},
        DecodeCase{"SetupWaitsFor10", Bytes({0x02, 0x10, 0, 0, 0}), true, Decoded::NeedMore, 0},
        DecodeCase{"SpeedSwitch", Bytes({0x02, 0x07, 0x04, 0, 0, 0x25, 0x80, 0x55}), false,
                   Decoded::Consumed, 7},
        DecodeCase{"StartDownload", Bytes({0x02, 0x07, 0x27, 0x27, 0x27}), false, Decoded::Consumed,
                   5},
        DecodeCase{"NotQuiteStart", Bytes({0x02, 0x07, 0x27, 0x28}), false, Decoded::NoMatch, 0},
        DecodeCase{"WakeUp", Bytes({7, 7, 7, 7, 7}), false, Decoded::Consumed, 4},
        DecodeCase{"BlockFrameWaitsForAll", "ACT=0,L=100,", true, Decoded::NeedMore, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramedProtocolHandler, AnswersTheHandshakeUnderKeyB) {
  FramedProtocolHandler handler(kKeys);
  DisplayState state;
  RecordingLink link;
  // 16 characters, padded to 32 and put behind three header bytes, give the 35 bytes consumed
  // below.
  const ByteString challenge = "Ab3Cd4Ef5Gh6Ij7K";
  const ByteString request =
      Bytes({0x02, 0x07, 0x13}) +
      HexToBytes(AesEncryptToHex(Pkcs7Pad(challenge), kKeys.key_a, kKeys.iv, kAes128));
  const Decoded decoded = handler.Decode(request, state, link);
  ASSERT_EQ(decoded.kind, Decoded::Consumed);
  EXPECT_EQ(decoded.length, 35u);
  ASSERT_EQ(link.sent.size(), 1u);
  ASSERT_EQ(link.sent[0].size(), 35u);
  // The answer has the request's layout, so the cipher starts after three bytes; only the key
  // differs.
  const ByteString answered =
      AesDecryptFromHex(BytesToHex(link.sent[0].substr(3)), kKeys.key_b, kKeys.iv, kAes128);
  EXPECT_EQ(Pkcs7Unpad(answered), challenge);
  EXPECT_EQ(state.handshakes, 1);

  // Faults are read from the state at each call, so the same handler now answers the same request
  // differently: the right challenge, but under key A.
  state.faults.wrong_key = true;
  handler.Decode(request, state, link);
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(Pkcs7Unpad(AesDecryptFromHex(BytesToHex(link.sent[1].substr(3)), kKeys.key_a, kKeys.iv,
                                         kAes128)),
            challenge);
}

TEST(FramedProtocolHandler, SilentDisplayKeepsSettingsButSendsNothing) {
  FramedProtocolHandler handler(kKeys);
  DisplayState state;
  state.faults.silent = true;
  RecordingLink link;
  // The command mode below ends in a digit with nothing after it. Only a quiet line completes it;
  // otherwise it would wait and the mode would not become 7.
  link.idle = true;
  handler.Decode(Bytes({0x02, 0x07, 0x16, 0x01}), state, link);
  handler.Decode(Bytes({0x02, 0x10, 0, 0, 0, 0, 0, 0, 0, 4}), state, link);
  handler.Decode(kWake, state, link);
  handler.Decode(Bytes({0x02, 0x43, 0x37}), state, link);
  EXPECT_TRUE(link.sent.empty());
  // The counter and the mode show that the commands were carried out and only the answers held
  // back.
  EXPECT_EQ(state.model_queries, 1);
  EXPECT_EQ(state.command_mode, 7);
}

// The speed switch names its rate in four bytes: taken up to the display's highest rate, a higher
// one ignored; a display that knows no rate above 115200 takes it as 115200, and one that goes
// deaf at a faster rate switches and then hears nothing.
struct SpeedSwitchCase {
  const char* name;
  ByteString command;
  int max_link_rate;
  vdisplay::Faults faults;
  std::vector<int> rates;  // the rates the line was set to
  bool deaf;
};

void PrintTo(const SpeedSwitchCase& c, std::ostream* os) { *os << c.name; }

class SpeedSwitchTest : public ::testing::TestWithParam<SpeedSwitchCase> {};

TEST_P(SpeedSwitchTest, SetsTheLineAsTheDisplayTakesTheRate) {
  const SpeedSwitchCase& c = GetParam();
  // The highest rate belongs to the handler, while the faults are part of the state.
  FramedProtocolHandler handler(kKeys, 0, c.max_link_rate);
  DisplayState state;
  state.faults = c.faults;
  RecordingLink link;
  const Decoded decoded = handler.Decode(c.command, state, link);
  // Consumed in full even when the rate is ignored, so a refused switch does not stay in front of
  // the commands that follow it.
  EXPECT_EQ(decoded.kind, Decoded::Consumed);
  EXPECT_EQ(decoded.length, 7u);
  // An ignored switch leaves this list empty: the line is not set again, not even to its old rate.
  EXPECT_EQ(link.rates, c.rates);
  EXPECT_EQ(state.deaf, c.deaf);
  EXPECT_TRUE(link.sent.empty());
}

// Faults with the one switch set.
vdisplay::Faults With(bool vdisplay::Faults::*fault) {
  vdisplay::Faults f;
  // The pointer to member lets a table row name its fault; the other fields keep their defaults.
  f.*fault = true;
  return f;
}

// The rate is in the last four bytes, highest first: 0x0001C200 is 65536 + 49664 = 115200.
const ByteString kSwitchTo115200 = Bytes({0x02, 0x07, 0x04, 0x00, 0x01, 0xC2, 0x00});
// 0x000E1000 is 917504 + 4096 = 921600.
const ByteString kSwitchTo921600 = Bytes({0x02, 0x07, 0x04, 0x00, 0x0E, 0x10, 0x00});

// The same 921600 command is taken, ignored, or taken as 115200, depending on the limit and the
// fault. Deafness needs a rate above 115200: with the same fault set, a switch to 115200 leaves
// the display hearing.
INSTANTIATE_TEST_SUITE_P(
    FramedProtocolHandler, SpeedSwitchTest,
    ::testing::Values(SpeedSwitchCase{"To115200", kSwitchTo115200, 921600, {}, {115200}, false},
                      SpeedSwitchCase{"To921600", kSwitchTo921600, 921600, {}, {921600}, false},
                      SpeedSwitchCase{
                          "AboveTheHighestRateIgnored", kSwitchTo921600, 460800, {}, {}, false},
                      SpeedSwitchCase{"KnowsNoRateAbove115200",
                                      kSwitchTo921600,
                                      921600,
                                      With(&vdisplay::Faults::ignore_link_rate),
                                      {115200},
                                      false},
                      SpeedSwitchCase{"DeafAt921600",
                                      kSwitchTo921600,
                                      921600,
                                      With(&vdisplay::Faults::deaf_at_link_rate),
                                      {921600},
                                      true},
                      SpeedSwitchCase{"NotDeafAt115200",
                                      kSwitchTo115200,
                                      921600,
                                      With(&vdisplay::Faults::deaf_at_link_rate),
                                      {115200},
                                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// The start command is still consumed, so it does not block the line, but without a setup there is
// no transfer whose first block could be asked for.
TEST(FramedProtocolHandler, StartWithoutASetupAsksForNothing) {
  FramedProtocolHandler handler(kKeys);
  DisplayState state;
  RecordingLink link;
  const Decoded decoded = handler.Decode(Bytes({0x02, 0x07, 0x27, 0x27, 0x27}), state, link);
  EXPECT_EQ(decoded.kind, Decoded::Consumed);
  EXPECT_TRUE(link.sent.empty());
}

TEST(FramedProtocolHandler, NoiseGoesBeforeTransferFramesOnly) {
  FramedProtocolHandler handler(kKeys);
  DisplayState state;
  state.faults.noise = "~~";
  RecordingLink link;
  // Must come before the start command, which otherwise sends nothing, as the test above shows;
  // the count of three answers would then fail.
  const ByteString setup = Bytes({0x02, 0x10, 0, 0x10, 0, 0, 0, 0, 0x01, 0x00});
  handler.Decode(setup, state, link);
  handler.Decode(Bytes({0x02, 0x07, 0x27, 0x27, 0x27}), state, link);
  handler.Decode(kWake, state, link);
  ASSERT_EQ(link.sent.size(), 3u);
  // The setup is echoed byte for byte with no noise in front.
  EXPECT_EQ(link.sent[0], setup);
  // Noise goes directly before the request for block 0, in the same send, so a reader has to find
  // the frame behind it.
  EXPECT_EQ(link.sent[1], "~~" + BuildBlockRequest(0));
  // The wake-up's answer is a single A, and it gets the noise as well.
  EXPECT_EQ(link.sent[2], "~~A");
}

}  // namespace
}  // namespace vistrel::test
