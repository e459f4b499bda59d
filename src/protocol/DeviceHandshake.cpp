// The handshake: a fresh 16-character challenge, padded and enciphered under key A, goes out after
// 02 07 13; the display must send it back enciphered under key B in bytes 4 to 35 of its answer.
// The keys and the vector are settings (VistrelConfig); they are never traced or shown.

#include "protocol/DeviceHandshake.h"

#include "protocol/AnswerRead.h"
#include "protocol/FrameTrace.h"
#include "serial/PortHandles.h"
#include "support/AES.h"
#include "support/VistrelConfig.h"
#include "support/clock.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

const ByteString kHandshakePrefix("\x02\x07\x13", 3);
constexpr int kChallengeLength = 16;
constexpr size_t kAnswerSize = 35;
constexpr size_t kAnswerCipherOffset = 3;  // bytes 1 to 3 are the display's own
constexpr size_t kAnswerCipherSize = 32;
constexpr int kAnswerPauseMs = 300;
constexpr int kPollPauseMs = 100;

// Closes LinkPort when the handshake leaves, by any path, also by an exception.
class LinkPortCloser {
 public:
  LinkPortCloser() = default;
  ~LinkPortCloser() { CloseLinkPort(); }
  LinkPortCloser(const LinkPortCloser&) = delete;
  LinkPortCloser& operator=(const LinkPortCloser&) = delete;
};

// Empty when all three settings are well formed, otherwise the first complaint.
WideText CheckKeys(const VistrelConfig& config) {
  for (const auto& [name, value] :
       {std::pair<const char*, const SecretBytes*>{"key_a", &config.key_a},
        {"key_b", &config.key_b},
        {"iv", &config.iv}}) {
    WideText problem = CheckKeySetting(name, value->view());
    if (!problem.empty()) return problem;
  }
  return {};
}

// Collects the answer until 35 bytes have come or the wait is over; false on the time-out.
bool AwaitAnswer(ByteString& answer, AnswerPace pace) {
  WideText unused;  // nothing waiting adds nothing
  return ReadAnswer(
             answer, [](const ByteString& bytes) { return bytes.size() >= kAnswerSize; },
             {kAnswerPauseMs, DayFraction::HandshakeAnswer, kPollPauseMs, false, pace},
             unused) == AnswerEnd::kComplete;
}

}  // namespace

bool DeviceHandshake(WideText& message, AnswerPace pace) {
  const LinkPortCloser closer;
  const VistrelConfig& config = Config();
  if (WideText problem = CheckKeys(config); !problem.empty()) {
    message = problem;
    return false;
  }
  if (LinkPort == 0 && OpenLinkPort(CurrentPortName, CurrentBaudRate, message) != kPortOpened) {
    return false;
  }
  const ByteString challenge = RandomText(kChallengeLength, true, true, true);
  const ByteString cipher_hex =
      AesEncryptToHex(Pkcs7Pad(challenge), config.key_a.view(), config.iv.view(), kAes128);
  const ByteString request = kHandshakePrefix + HexToBytes(cipher_hex);
  WriteFrame(LinkPort, request, message);  // a failed write shows up as a missing answer
  TraceSent(request);

  ByteString answer;
  if (!AwaitAnswer(answer, pace)) {
    message = kHandshakeTimeOut;
    return false;
  }
  TraceReceived(answer);
  const ByteString answer_hex = BytesToHex(answer.substr(kAnswerCipherOffset, kAnswerCipherSize));
  const ByteString echoed =
      Pkcs7Unpad(AesDecryptFromHex(answer_hex, config.key_b.view(), config.iv.view(), kAes128));
  if (echoed != challenge) {
    message = u"Check failed !";
    return false;
  }
  message = u"OK";
  return true;
}

}  // namespace vistrel
