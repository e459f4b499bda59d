#pragma once
// The display's transmitter: bytes queued by the handlers go out on the line no faster than the
// display's baud rate allows (10 bits per byte), from a thread of their own, so a handler never
// waits for the line. A change of the display's own rate is queued behind what is already waiting.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "LinePacer.h"
#include "support/clock.h"
#include "support/types.h"

namespace vistrel::vdisplay {

class PacedWriter {
 public:
  using RateGetter = std::function<int()>;
  using RateSetter = std::function<void(int)>;

  PacedWriter() = default;
  ~PacedWriter() { Stop(); }
  PacedWriter(const PacedWriter&) = delete;
  PacedWriter& operator=(const PacedWriter&) = delete;

  // The writer paces its bytes on `line`, the display's direction of the line.
  void Start(int fd, Clock& clock, LinePacer& line, RateGetter rate, RateSetter set_rate);
  // Ends the thread; what is still queued is dropped.
  void Stop();
  void Queue(const ByteString& bytes);
  // The same for bytes that were ready at `ready` (clock time, not later than now).
  void Queue(const ByteString& bytes, std::chrono::nanoseconds ready);
  void QueueRateChange(int baud);
  // The line stays quiet for ms once what is queued before has gone out.
  void QueuePause(int ms);
  // Bytes that join the queue once delay_ms have passed (within the writer's 50 ms wait); the
  // line is not held meanwhile, so what is queued later may go out before them.
  void QueueLater(const ByteString& bytes, int delay_ms);
  // True while bytes are queued or being written.
  bool Busy() const;

 private:
  struct Item {
    ByteString bytes;
    int new_rate = 0;                   // a rate change when bytes is empty
    int pause_ms = 0;                   // a quiet line when bytes is empty and pause_ms is set
    std::chrono::nanoseconds ready{0};  // when the bytes were queued (clock time)
  };

  struct LaterItem {
    std::chrono::nanoseconds due;
    ByteString bytes;
  };

  void Run();
  void QueueWhatIsDue();  // with mutex_ held
  bool WriteAll(const ByteString& chunk);

  int fd_ = -1;
  Clock* clock_ = nullptr;
  LinePacer* line_ = nullptr;
  RateGetter rate_;
  RateSetter set_rate_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  std::vector<LaterItem> later_;
  bool writing_ = false;
  bool stop_ = false;
  std::chrono::nanoseconds quiet_until_{0};  // the end of the last pause (writer's thread only)
  std::thread thread_;
};

}  // namespace vistrel::vdisplay
