// The handshake over a raw pty on virtual time; the test plays the display, deciphering the
// challenge it is sent and answering as told.

#include "protocol/DeviceHandshake.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "LinkFixture.h"
#include "support/AES.h"
#include "support/DebugTrace.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel::test {
namespace {

// Drives DeviceHandshake while the test holds the far end of the line. The fixture puts two keys
// and a vector into the environment, loads them, and scripts a peer that acts whenever the code
// under test sleeps. The peer builds its answer from the request it has just read, so the cases
// differ in the key used, the length, or how the answer is cut up. Results are read from the
// returned flag, the exact message, the trace and LinkPort, where 0 means the port is closed.
constexpr char kKeyA[] = "TestKeyA-0123456";
constexpr char kKeyB[] = "TestKeyB-6543210";
constexpr char kIv[] = "TestVector-ABCDE";
// Three header bytes plus 32 cipher bytes: the 16-character challenge fills one AES block, so its
// padding adds a whole second block.
constexpr size_t kRequestSize = 35;

// The challenge inside a request, deciphered as the display does under key A.
ByteString ChallengeOf(const ByteString& request) {
  // Skips the three header bytes and deciphers the next 32. The bytes become hex first because the
  // AES helper reads hex; unpadding then drops 16 bytes and leaves the 16-character challenge.
  return Pkcs7Unpad(AesDecryptFromHex(BytesToHex(request.substr(3, 32)), kKeyA, kIv, kAes128));
}

ByteString Encipher(const ByteString& challenge, const char* key) {
  return HexToBytes(AesEncryptToHex(Pkcs7Pad(challenge), key, kIv, kAes128));
}

class HandshakeTest : public LinkOnPty {
 protected:
  // The ScopedEnv members are constructed before SetUp runs, so the reload finds the test keys
  // already in the environment.
  void SetUp() override {
    LinkOnPty::SetUp();
    ReloadConfig();
  }
  void TearDown() override {
    LinkOnPty::TearDown();
    // The sink outlives a single test. Without this reset the throwing sink of one test would
    // still be installed for the next.
    SetTraceSink({});
  }

  // After the tool's first pause the display reads the request and answers: the answer's first
  // `first_piece` bytes at once, the rest after the next pause.
  void AnswerWith(ScriptedClock& clock, std::function<ByteString(const ByteString&)> make,
                  size_t first_piece = SIZE_MAX) {
    // The lambda is mutable because it carries the sleep count and the unsent rest from one sleep
    // to the next.
    clock.AfterEachSleep([this, make, first_piece, sleeps = 0, rest = ByteString()]() mutable {
      ++sleeps;
      if (sleeps == 1) {
        request_ = peer_.Take(kRequestSize);
        const ByteString answer = make(request_);
        // The default SIZE_MAX is clamped to the answer's length, so everything goes at once and
        // later sleeps send nothing. With 20, a 35-byte answer goes as 20 and then 15 bytes.
        const size_t cut = std::min(first_piece, answer.size());
        peer_.Send(answer.substr(0, cut));
        rest = answer.substr(cut);
      } else if (!rest.empty()) {
        peer_.Send(rest);
        rest.clear();
      }
    });
  }

  ScopedEnv key_a_{"VISTREL_KEY_A", kKeyA};
  ScopedEnv key_b_{"VISTREL_KEY_B", kKeyB};
  ScopedEnv iv_{"VISTREL_IV", kIv};
  ByteString request_;
};

// What may vary around the 32 cipher bytes without the answer being refused.
struct AnswerShape {
  const char* name;
  ByteString head;  // bytes 1 to 3
  ByteString tail;  // after byte 35
  size_t first_piece;
};

void PrintTo(const AnswerShape& c, std::ostream* os) { *os << c.name; }

class HandshakeAnswerTest : public HandshakeTest,
                            public ::testing::WithParamInterface<AnswerShape> {};

TEST_P(HandshakeAnswerTest, AcceptsTheChallengeEncipheredUnderKeyB) {
  const AnswerShape& shape = GetParam();
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  AnswerWith(
      clock,
      [&](const ByteString& request) {
        return shape.head + Encipher(ChallengeOf(request), kKeyB) + shape.tail;
      },
      shape.first_piece);
  TraceCapture trace;
  WideText message;
  EXPECT_TRUE(DeviceHandshake(message));
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(LinkPort, 0);
  // One line for the request and one for the answer. The answer's line is checked by its arrow
  // only, since its bytes differ from shape to shape.
  ASSERT_EQ(trace.Lines().size(), 2u);
  EXPECT_EQ(trace.Lines()[0], "----> " + Hex(request_));
  EXPECT_EQ(trace.Lines()[1].substr(0, 6), "<---- ");
}

// Pieces of 20 and 34 bytes check that reading goes on until 35 have arrived; the 34-byte one
// leaves a single byte for the next pause. The trailing text checks that bytes after the 35th do
// not spoil the match.
INSTANTIATE_TEST_SUITE_P(
    Shapes, HandshakeAnswerTest,
    ::testing::Values(AnswerShape{"Whole", Bytes({0x02, 0x07, 0x13}), "", SIZE_MAX},
                      AnswerShape{"AnyFirstBytes", Bytes({0xFF, 0x00, 0x5A}), "", SIZE_MAX},
                      AnswerShape{"ExtraBytesIgnored", "abc", "trailing bytes", SIZE_MAX},
                      AnswerShape{"TwoPieces", "abc", "", 20},
                      AnswerShape{"FirstPieceOneShort", "abc", "", 34}),
    [](const auto& info) { return std::string(info.param.name); });

// The challenge is right but the key is the request's own, so the cipher bytes equal those just
// sent. Merely echoing the request must therefore not pass.
TEST_F(HandshakeTest, RejectsTheChallengeEncipheredUnderKeyA) {
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  AnswerWith(clock, [](const ByteString& request) {
    return "abc" + Encipher(ChallengeOf(request), kKeyA);
  });
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed !");
  EXPECT_EQ(LinkPort, 0);
}

TEST_F(HandshakeTest, RejectsAnAnswerThatIsNotACipherOfTheChallenge) {
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  // Full length, so the answer is examined and refused as a mismatch, not reported as a timeout.
  AnswerWith(clock, [](const ByteString&) { return ByteString(35, 'Q'); });
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed !");
}

TEST_F(HandshakeTest, SilenceTimesOutAfterThePauseAndTheAnswerWait) {
  VirtualClock clock;
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed : Time out !");
  // 300 ms, then 100 ms steps until more than 2.592 s have passed.
  EXPECT_EQ(clock.TotalSleptMs(), 300 + 2600);
  EXPECT_EQ(LinkPort, 0);
}

// The 34 bytes are the start of a correct answer, yet the result is the same timeout as for
// silence: a short answer is not judged by its content.
TEST_F(HandshakeTest, ThirtyFourBytesAreNeverExamined) {
  ScriptedClock clock(peer_);
  ScopedClock use(clock);
  AnswerWith(clock, [](const ByteString& request) {
    return ("abc" + Encipher(ChallengeOf(request), kKeyB)).substr(0, 34);
  });
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u"Check failed : Time out !");
}

TEST_F(HandshakeTest, RequestCarriesAFreshPaddedChallengeUnderKeyA) {
  VirtualClock clock;
  ScopedClock use(clock);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  ByteString challenges[2];
  for (ByteString& challenge : challenges) {
    WideText message;
    // Nobody answers, so the result is ignored; the request still waits at the peer to be read
    // afterwards.
    DeviceHandshake(message);
    const ByteString request = peer_.Take(kRequestSize);
    ASSERT_EQ(request.size(), kRequestSize);
    EXPECT_EQ(Hex(request.substr(0, 3)), "020713");
    // Left padded on purpose, so that the padding itself can be checked: 16 bytes, each of value
    // 16.
    const ByteString padded = AesDecryptFromHex(BytesToHex(request.substr(3)), kKeyA, kIv, kAes128);
    ASSERT_EQ(padded.size(), 32u);
    EXPECT_EQ(padded.substr(16), ByteString(16, '\x10'));
    challenge = padded.substr(0, 16);
    EXPECT_EQ(challenge.find_first_not_of(alphabet), ByteString::npos) << challenge;
  }
  EXPECT_NE(challenges[0], challenges[1]);
}

TEST_F(HandshakeTest, ClosesAPortThatWasOpenOnEntry) {
  VirtualClock clock;
  ScopedClock use(clock);
  // The 35 bytes read at the end show that a port already open does not stop the request from
  // going out.
  OpenLink();
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(peer_.Take(kRequestSize).size(), kRequestSize);
}

TEST_F(HandshakeTest, ReportsTheOpenFailure) {
  CurrentPortName = u"/nonexistent/vistrel-port";
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_EQ(message, u" Error opening serial port!");
  EXPECT_EQ(LinkPort, 0);
}

TEST_F(HandshakeTest, AnErrorRaisedMidwayStillClosesThePort) {
  // The trace is the one step between writing the request and reading the answer that can
  // raise here: a sink that throws stands for any error on that path.
  VirtualClock clock;
  ScopedClock use(clock);
  SetTraceSink([](const WideText&) { throw std::runtime_error("trace sink failed"); });
  WideText message;
  // The error must reach the caller as it is, not as a message, with the port closed on the way
  // out.
  EXPECT_THROW(DeviceHandshake(message), std::runtime_error);
  EXPECT_EQ(LinkPort, 0);
}

struct BadSetting {
  const char* variable;
  const char* setting;
  const char* value;
  const char* named;  // how the message names the setting
};

void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.variable; }

class HandshakeSettingTest : public HandshakeTest,
                             public ::testing::WithParamInterface<BadSetting> {};

TEST_P(HandshakeSettingTest, AMalformedKeySettingFailsBeforeAnythingIsSent) {
  const BadSetting& bad = GetParam();
  ScopedEnv broken(bad.variable, bad.value);
  // SetUp has already loaded the good keys, so the broken value counts only after another reload.
  ReloadConfig();
  OpenLink();
  WideText message;
  EXPECT_FALSE(DeviceHandshake(message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message, CheckKeySetting(bad.setting, bad.value));
  EXPECT_EQ(WideToUtf8(message).rfind(bad.named, 0), 0u) << WideToUtf8(message);
  // The message names the setting but must not show its value, which is key material.
  EXPECT_EQ(WideToUtf8(message).find(bad.value), std::string::npos);
  EXPECT_EQ(LinkPort, 0);
  EXPECT_TRUE(peer_.Take().empty());
}

// Each value breaks one rule: 8 characters is too short, 17 is one too many, and the vector has
// the right 16 but one is the control character 0x01.
INSTANTIATE_TEST_SUITE_P(
    Settings, HandshakeSettingTest,
    ::testing::Values(BadSetting{"VISTREL_KEY_A", "key_a", "Zq9short", "Handshake key A"},
                      BadSetting{"VISTREL_KEY_B", "key_b", "Zq9-seventeen-chr", "Handshake key B"},
                      BadSetting{"VISTREL_IV", "iv", "Zq9\x01vector-12345", "Handshake vector"}),
    [](const auto& info) { return std::string(info.param.variable); });

}  // namespace
}  // namespace vistrel::test
