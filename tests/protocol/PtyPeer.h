#pragma once
// The display's end of a raw pty pair, played by a test: it writes the display's answers to the
// master and reads what the tool wrote. The tool opens the slave by its path with CommOpen.
//
// A pty moves bytes to the other side asynchronously, so Send waits (boundedly, in real time)
// until the tool's side can read them, and Take waits until the expected bytes have come.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/clock.h"
#include "support/types.h"

namespace vistrel::test {

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slave_path_; }
  // Writes to the master; returns once the slave holds the bytes to be read (or after 2 s).
  void Send(const ByteString& bytes);
  // What the tool has written so far, waiting up to 2 s for at least `expected` bytes.
  ByteString Take(size_t expected = 0);

 private:
  int WaitingAtSlave() const;
  int master_ = -1;
  int slave_ = -1;  // held open so the line survives the tool's opens and closes
  std::string slave_path_;
};

// Virtual time on which the display's answers arrive at set moments: each reading of the time
// first advances by the step, each sleep by its length, and then the answers that are due are
// sent.
class ScriptedClock final : public Clock {
 public:
  explicit ScriptedClock(PtyPeer& peer,
                         std::chrono::nanoseconds step_per_reading = std::chrono::nanoseconds{0})
      : peer_(peer), step_(step_per_reading) {}
  // The bytes arrive once the virtual time has reached `at` (counted from the clock's start).
  void At(std::chrono::milliseconds at, ByteString bytes) {
    script_.push_back({at, std::move(bytes)});
  }
  // An action run after every sleep, for a display that answers what the tool sent.
  void AfterEachSleep(std::function<void()> action) { after_sleep_ = std::move(action); }
  std::chrono::nanoseconds Now() override;
  void SleepMs(int64_t ms) override;
  int64_t TotalSleptMs() const { return slept_ms_; }

 private:
  struct Arrival {
    std::chrono::nanoseconds at;
    ByteString bytes;
  };
  void Deliver();

  PtyPeer& peer_;
  std::chrono::nanoseconds step_;
  std::chrono::nanoseconds now_{0};
  int64_t slept_ms_ = 0;
  std::vector<Arrival> script_;
  std::function<void()> after_sleep_;
};

// Counts the non-overlapping occurrences of a command in what the tool wrote.
size_t CountOf(const ByteString& written, const ByteString& command);

// Collects the trace lines while alive.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace vistrel::test
