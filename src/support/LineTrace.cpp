#include "support/LineTrace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/DebugTraceOutput.h"
#include "support/TraceMasking.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

constexpr char kMaskedHex[] = "**";
constexpr char kMaskedText = '*';
constexpr char kHexDigits[] = "0123456789ABCDEF";  // as BytesToHex writes them

// How long a line whose last bytes may begin a secret waits for the rest of its stream: the
// display answers a block frame within this, and the second read of a split answer comes at
// once. After it the line is written as it stands (a secret completed later is still masked in
// the line that completes it).
constexpr std::chrono::milliseconds kHoldBound{500};

// The streams a secret may run on in: the bytes each way on the line, and the protocol's frames
// each way.
enum class Stream { kBytesSent, kBytesReceived, kFramesSent, kFramesReceived };
constexpr size_t kStreamCount = 4;

enum class Form {
  kBytes,  // "02 07 ...  |..|", after a prefix (a failed write's note)
  kFrame,  // the prefix (the protocol's arrow) and the hex without blanks
  kText,   // a protocol note, masked when it was made
};

struct Line {
  uint64_t id = 0;
  std::chrono::system_clock::time_point when;
  LineTraceKind kind = LineTraceKind::kProtocol;
  Form form = Form::kText;
  std::optional<Stream> stream;
  std::string prefix;
  ByteString bytes;          // kBytes, kFrame
  std::vector<bool> secret;  // one per byte
  std::string text;          // kText
  bool for_sink = false;     // the line trace's sink takes it
  bool for_debug = false;    // DebugTrace's outputs take it
  bool held = false;
  std::chrono::steady_clock::time_point hold_until;
};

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

std::string FrameHex(const ByteString& bytes, const std::vector<bool>& secret) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (secret[i]) {
      hex += kMaskedHex;
      continue;
    }
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  return hex;
}

// What a line says, without the time and the direction mark.
std::string Body(const Line& line) {
  switch (line.form) {
    case Form::kBytes:
      return line.prefix + BytesLine(line.bytes, line.secret);
    case Form::kFrame:
      return line.prefix + FrameHex(line.bytes, line.secret);
    case Form::kText:
      break;
  }
  return line.text;
}

const char* Mark(LineTraceKind kind) {
  return kind == LineTraceKind::kSent       ? " --> "
         : kind == LineTraceKind::kReceived ? " <-- "
                                            : "  #  ";
}

// The lines on their way to the sink and to DebugTrace's outputs, in the order they were made.
// A held line keeps those after it back from the consumers that take it, so each consumer sees
// the lines in order.
class TracePipeline {
 public:
  ~TracePipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
  }

  void Attach(LineTraceSink* sink) {
    std::lock_guard lock(mutex_);
    ReleaseAll();
    Emit();  // the lines of the sink that goes: to it, before it goes
    sink_ = sink;
    attached.store(sink != nullptr, std::memory_order_release);
  }

  void Detach(LineTraceSink* sink) {
    std::lock_guard lock(mutex_);
    if (sink_ != sink) return;
    ReleaseAll();
    Emit();
    sink_ = nullptr;
    attached.store(false, std::memory_order_release);
  }

  void Bytes(LineTraceKind kind, Stream stream, std::string prefix, const ByteString& bytes) {
    Line line;
    line.when = std::chrono::system_clock::now();
    line.kind = kind;
    line.form = Form::kBytes;
    line.stream = stream;
    line.prefix = std::move(prefix);
    line.bytes = bytes;
    std::lock_guard lock(mutex_);
    if (sink_ == nullptr) return;
    line.for_sink = true;
    Submit(std::move(line));
  }

  void Frame(Stream stream, std::string arrow, const ByteString& bytes) {
    Line line;
    line.when = std::chrono::system_clock::now();
    line.form = Form::kFrame;
    line.stream = stream;
    line.prefix = std::move(arrow);
    line.bytes = bytes;
    std::lock_guard lock(mutex_);
    line.for_sink = sink_ != nullptr;
    line.for_debug = DebugTraceOutputsWanted();
    if (!line.for_sink && !line.for_debug) return;
    Submit(std::move(line));
  }

  void Text(const std::string& utf8) {
    Line line;
    line.when = std::chrono::system_clock::now();
    std::lock_guard lock(mutex_);
    line.for_sink = sink_ != nullptr;
    line.for_debug = DebugTraceOutputsWanted();
    if (!line.for_sink && !line.for_debug) return;
    line.text = MaskText(utf8, Secrets());
    Submit(std::move(line));
  }

  // A line for the sink alone: DebugTrace's outputs keep the protocol's own lines.
  void Note(const std::string& utf8) {
    Line line;
    line.when = std::chrono::system_clock::now();
    std::lock_guard lock(mutex_);
    if (sink_ == nullptr) return;
    line.for_sink = true;
    line.for_debug = false;
    line.text = MaskText(utf8, Secrets());
    Submit(std::move(line));
  }

  // From a port's close, which must not fail: a consumer's failure stays here.
  void Release() {
    std::lock_guard lock(mutex_);
    ReleaseAll();
    EmitWhateverConsumersDo();
  }

  static std::atomic<bool> attached;

 private:
  // The secrets of the settings now in force (read again when the settings are).
  const TraceSecrets& Secrets() {
    const VistrelConfig& config = Config();
    if (&config != secrets_of_) {
      secrets_ = TraceSecrets::OfSettings(config);
      secrets_of_ = &config;
    }
    return secrets_;
  }

  Line* Find(uint64_t id) {
    if (lines_.empty() || id < lines_.front().id) return nullptr;
    const uint64_t index = id - lines_.front().id;
    return index < lines_.size() ? &lines_[index] : nullptr;
  }

  void Submit(Line line) {
    line.id = next_id_++;
    line.secret.assign(line.bytes.size(), false);
    if (line.stream) Mask(line);
    lines_.push_back(std::move(line));
    Emit();
    if (lines_.empty() || !AnyHeld()) return;
    if (!flusher_running_) StartFlusher();
    wake_.notify_all();
  }

  // Masks the line's secrets, those that began in earlier lines of its stream too, and decides
  // which lines of the stream wait for more of it.
  void Mask(Line& line) {
    const TraceSecrets& secrets = Secrets();
    const TraceContent content = ContentOf(line.bytes);
    // A protocol frame is a whole message: only a transfer frame's data goes on in the next frame
    // of its direction (a file's contents). Any other frame is masked on its own.
    const bool frame = line.stream == Stream::kFramesSent || line.stream == Stream::kFramesReceived;
    if (frame && content.length == line.bytes.size()) {
      MarkSecrets(line.bytes, secrets.bytes(), line.secret);
      return;
    }
    MaskingStream& stream = streams_[static_cast<size_t>(*line.stream)];
    std::vector<bool> marks(content.length, false);
    std::vector<MaskingStream::Place> earlier;
    stream.Feed(secrets, std::string_view(line.bytes).substr(content.offset, content.length),
                line.id, content.offset, marks, earlier);
    for (size_t i = 0; i < marks.size(); ++i) {
      if (marks[i]) line.secret[content.offset + i] = true;
    }
    for (const MaskingStream::Place& place : earlier) {
      if (Line* held = Find(place.line)) held->secret[place.position] = true;
    }

    const std::vector<uint64_t> unsettled = stream.UnsettledLines(secrets);
    const auto is_unsettled = [&unsettled](uint64_t id) {
      return std::find(unsettled.begin(), unsettled.end(), id) != unsettled.end();
    };
    for (Line& waiting : lines_) {
      if (waiting.held && waiting.stream == line.stream && !is_unsettled(waiting.id)) {
        waiting.held = false;
      }
    }
    if (is_unsettled(line.id)) {
      line.held = true;
      line.hold_until = std::chrono::steady_clock::now() + kHoldBound;
    }
  }

  bool AnyHeld() const {
    for (const Line& line : lines_) {
      if (line.held) return true;
    }
    return false;
  }

  void ReleaseAll() {
    for (Line& line : lines_) line.held = false;
  }

  // Hands the lines that are ready to each consumer, in order: a held line stops the lines after
  // it for the consumers that take it. A line is marked as handed on before the consumer is
  // called, so a consumer that throws (a test's sink) leaves everything in order.
  void Emit() {
    for (Line& line : lines_) {
      if (!line.for_sink) continue;
      if (line.held) break;
      line.for_sink = false;
      sink_->OnLineTrace(
          {line.when, line.kind, TraceTimeText(line.when) + Mark(line.kind) + Body(line)});
    }
    for (Line& line : lines_) {
      if (!line.for_debug) continue;
      if (line.held) break;
      line.for_debug = false;
      WriteDebugTraceOutputs(Utf8ToWide(Body(line)));
    }
    while (!lines_.empty() && !lines_.front().held && !lines_.front().for_sink &&
           !lines_.front().for_debug) {
      lines_.pop_front();
    }
  }

  // Emits every line that is ready, past a consumer that throws (a test's sink): each call hands
  // on at least the line that failed.
  void EmitWhateverConsumersDo() {
    for (;;) {
      try {
        Emit();
        return;
      } catch (...) {
      }
    }
  }

  // The time bound: a thread that lets each held line go at its time, and ends when none is held.
  void StartFlusher() {
    if (flusher_.joinable()) flusher_.join();  // the one before has ended (it set the flag)
    flusher_running_ = true;
    flusher_ = std::thread([this] { FlushAtTheirTime(); });
  }

  void FlushAtTheirTime() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      std::optional<std::chrono::steady_clock::time_point> next;
      for (const Line& line : lines_) {
        if (line.held && (!next || line.hold_until < *next)) next = line.hold_until;
      }
      if (!next) break;
      // A real wait, bounded by the hold's own time; it is no protocol time-out.
      wake_.wait_until(lock, *next);
      const auto now = std::chrono::steady_clock::now();
      for (Line& line : lines_) {
        if (line.held && line.hold_until <= now) line.held = false;
      }
      EmitWhateverConsumersDo();  // this thread has no caller to see a consumer's failure
    }
    flusher_running_ = false;
  }

  std::mutex mutex_;  // one call into the consumers at a time; attach waits for a running call
  std::condition_variable wake_;
  LineTraceSink* sink_ = nullptr;
  const VistrelConfig* secrets_of_ = nullptr;
  TraceSecrets secrets_;
  std::array<MaskingStream, kStreamCount> streams_;
  std::deque<Line> lines_;
  uint64_t next_id_ = 1;
  std::thread flusher_;
  bool flusher_running_ = false;
  bool stopping_ = false;
};

std::atomic<bool> TracePipeline::attached{false};

TracePipeline& Pipeline() {
  static TracePipeline pipeline;
  return pipeline;
}

}  // namespace

void AttachLineTraceSink(LineTraceSink* sink) { Pipeline().Attach(sink); }

void DetachLineTraceSink(LineTraceSink* sink) { Pipeline().Detach(sink); }

bool LineTraceAttached() { return TracePipeline::attached.load(std::memory_order_acquire); }

void TraceLineBytes(LineTraceKind direction, const ByteString& bytes) {
  if (!LineTraceAttached() || bytes.empty()) return;
  Pipeline().Bytes(
      direction,
      direction == LineTraceKind::kReceived ? Stream::kBytesReceived : Stream::kBytesSent,
      std::string(), bytes);
}

void TraceLineWrite(bool ok, const ByteString& data, const WideText& message) {
  if (!LineTraceAttached()) return;
  if (ok) {
    TraceLineBytes(LineTraceKind::kSent, data);
    return;
  }
  // Some of the bytes may have gone out: they belong to the sent stream.
  Pipeline().Bytes(LineTraceKind::kProtocol, Stream::kBytesSent,
                   "write failed (" + WideToUtf8(message) + "): ", data);
}

void TraceProtocolText(const WideText& line) {
  if (line.empty()) return;
  Pipeline().Text(WideToUtf8(line));
}

void TraceLineNote(const WideText& line) {
  if (line.empty() || !LineTraceAttached()) return;
  Pipeline().Note(WideToUtf8(line));
}

void TraceProtocolFrame(TraceDirection direction, const std::string& arrow,
                        const ByteString& bytes) {
  Pipeline().Frame(
      direction == TraceDirection::kSent ? Stream::kFramesSent : Stream::kFramesReceived, arrow,
      bytes);
}

void ReleaseHeldTraceLines() {
  if (!LineTraceAttached() && !DebugTraceOutputsWanted()) return;
  Pipeline().Release();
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
