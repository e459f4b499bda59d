#include "support/LineTrace.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

// Shorter settings are not masked: a secret of one or two characters would blank out half of
// every line, and no secret of the program is that short.
constexpr size_t kShortestMaskedSecret = 4;
constexpr char kMaskedHex[] = "**";
constexpr char kMaskedText = '*';
constexpr char kHexDigits[] = "0123456789ABCDEF";  // as BytesToHex writes them

struct TraceState {
  std::mutex mutex;  // one call into the sink at a time; attach waits for a running call
  LineTraceSink* sink = nullptr;
  std::vector<ByteString> secrets;  // as bytes; their hex is masked in protocol lines too
};

TraceState& State() {
  static TraceState state;
  return state;
}

std::atomic<bool> attached{false};

std::vector<ByteString> SecretsOfTheSettings() {
  const VistrelConfig& config = Config();
  std::vector<ByteString> secrets;
  for (const ByteString& secret :
       {config.key_a, config.key_b, config.iv, WideToUtf8(config.service_code)}) {
    if (secret.size() >= kShortestMaskedSecret) secrets.push_back(secret);
  }
  return secrets;
}

ByteString LowerCase(ByteString text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Marks every occurrence of `part` in `text`.
void MarkOccurrences(const std::string& text, const ByteString& part, std::vector<bool>& marks) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    for (size_t i = 0; i < part.size(); ++i) marks[at + i] = true;
  }
}

std::vector<bool> SecretBytes(const ByteString& bytes, const std::vector<ByteString>& secrets) {
  std::vector<bool> marks(bytes.size(), false);
  for (const ByteString& secret : secrets) MarkOccurrences(bytes, secret, marks);
  return marks;
}

// A protocol line with the secrets, and their hex in either case, masked.
std::string MaskedLine(const std::string& line, const std::vector<ByteString>& secrets) {
  std::vector<bool> marks(line.size(), false);
  for (const ByteString& secret : secrets) {
    MarkOccurrences(line, secret, marks);
    const ByteString hex = BytesToHex(secret);
    MarkOccurrences(line, hex, marks);
    MarkOccurrences(line, LowerCase(hex), marks);
  }
  std::string masked = line;
  for (size_t i = 0; i < masked.size(); ++i) {
    if (marks[i]) masked[i] = kMaskedText;
  }
  return masked;
}

std::string BytesLine(const ByteString& bytes, const std::vector<bool>& secret) {
  std::string hex;
  std::string text;
  hex.reserve(bytes.size() * 3);
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!hex.empty()) hex += ' ';
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (secret[i]) {
      hex += kMaskedHex;
      text += kMaskedText;
      continue;
    }
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
    text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
  }
  return hex + "  |" + text + "|";
}

void Deliver(LineTraceKind kind, std::chrono::system_clock::time_point when,
             const std::string& body, LineTraceSink& sink) {
  const char* mark = kind == LineTraceKind::kSent       ? " --> "
                     : kind == LineTraceKind::kReceived ? " <-- "
                                                        : "  #  ";
  sink.OnLineTrace({when, kind, TraceTimeText(when) + mark + body});
}

}  // namespace

void AttachLineTraceSink(LineTraceSink* sink) {
  std::vector<ByteString> secrets =
      sink != nullptr ? SecretsOfTheSettings() : std::vector<ByteString>{};
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = sink;
  state.secrets = std::move(secrets);
  attached.store(sink != nullptr, std::memory_order_release);
}

void DetachLineTraceSink(LineTraceSink* sink) {
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sink != sink) return;
  state.sink = nullptr;
  state.secrets.clear();
  attached.store(false, std::memory_order_release);
}

bool LineTraceAttached() { return attached.load(std::memory_order_acquire); }

void TraceLineBytes(LineTraceKind direction, const ByteString& bytes) {
  if (!LineTraceAttached() || bytes.empty()) return;
  const auto when = std::chrono::system_clock::now();
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sink == nullptr) return;
  Deliver(direction, when, BytesLine(bytes, SecretBytes(bytes, state.secrets)), *state.sink);
}

void TraceLineWrite(bool ok, const ByteString& data, const WideText& message) {
  if (!LineTraceAttached()) return;
  if (ok) {
    TraceLineBytes(LineTraceKind::kSent, data);
    return;
  }
  const auto when = std::chrono::system_clock::now();
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sink == nullptr) return;
  Deliver(LineTraceKind::kProtocol, when,
          "write failed (" + WideToUtf8(message) +
              "): " + BytesLine(data, SecretBytes(data, state.secrets)),
          *state.sink);
}

void TraceProtocolLine(const WideText& line) {
  if (!LineTraceAttached() || line.empty()) return;
  const auto when = std::chrono::system_clock::now();
  TraceState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sink == nullptr) return;
  Deliver(LineTraceKind::kProtocol, when, MaskedLine(WideToUtf8(line), state.secrets), *state.sink);
}

std::string TraceTimeText(std::chrono::system_clock::time_point when) {
  // The time of day changes once a second, and the C library's local time looks at the time zone
  // each time it is asked (a few microseconds, more than the rest of a line): it is asked once per
  // second, under a lock since std::localtime shares one result between threads.
  static std::mutex mutex;
  static std::time_t cached_second = -1;
  static char cached_text[16] = {};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) %
                  std::chrono::seconds(1);
  std::string text;
  {
    std::lock_guard lock(mutex);
    if (seconds != cached_second) {
      const std::tm* local = std::localtime(&seconds);
      cached_text[0] = '\0';
      if (local != nullptr) std::strftime(cached_text, sizeof cached_text, "%H:%M:%S", local);
      cached_second = seconds;
    }
    text = cached_text;
  }
  char millis[8] = {};
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms.count()));
  return text + millis;
}

}  // namespace vistrel
