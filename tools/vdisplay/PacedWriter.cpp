#include "PacedWriter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vistrel::vdisplay {
namespace {

constexpr int kWaitMs = 50;  // bound of every wait of the writer

}  // namespace

void PacedWriter::Start(int fd, Clock& clock, LinePacer& line, RateGetter rate,
                        RateSetter set_rate) {
  fd_ = fd;
  clock_ = &clock;
  line_ = &line;
  rate_ = std::move(rate);
  set_rate_ = std::move(set_rate);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void PacedWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
    later_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PacedWriter::Queue(const ByteString& bytes) { Queue(bytes, clock_->Now()); }

void PacedWriter::Queue(const ByteString& bytes, std::chrono::nanoseconds ready) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({bytes, 0, 0, ready});
  }
  wake_.notify_all();
}

void PacedWriter::QueueRateChange(int baud) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({ByteString(), baud, 0});
  }
  wake_.notify_all();
}

void PacedWriter::QueuePause(int ms) {
  if (ms <= 0) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({ByteString(), 0, ms});
  }
  wake_.notify_all();
}

void PacedWriter::QueueLater(const ByteString& bytes, int delay_ms) {
  if (bytes.empty()) return;
  const std::chrono::nanoseconds due = clock_->Now() + std::chrono::milliseconds(delay_ms);
  std::lock_guard lock(mutex_);
  later_.push_back({due, bytes});
}

void PacedWriter::QueueWhatIsDue() {
  if (later_.empty()) return;
  const std::chrono::nanoseconds now = clock_->Now();
  for (auto it = later_.begin(); it != later_.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    queue_.push_back({std::move(it->bytes), 0, 0, it->due});
    it = later_.erase(it);
  }
}

bool PacedWriter::Busy() const {
  std::lock_guard lock(mutex_);
  return writing_ || !queue_.empty();
}

// Each chunk goes to the tool once the line has carried it (LinePacer.h), so the tool reads the
// display's bytes no sooner than a real line would bring them.
void PacedWriter::Run() {
  PaceFinely();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    QueueWhatIsDue();
    if (queue_.empty()) {
      writing_ = false;
      wake_.wait_for(lock, std::chrono::milliseconds(kWaitMs));
      continue;
    }
    writing_ = true;
    Item& front = queue_.front();
    if (front.bytes.empty()) {
      const Item item = front;
      queue_.pop_front();
      lock.unlock();
      if (item.pause_ms > 0) {
        clock_->SleepMs(item.pause_ms);
        quiet_until_ = clock_->Now();
      } else {
        set_rate_(item.new_rate);
      }
      lock.lock();
      continue;
    }
    lock.unlock();
    const int rate = rate_();
    lock.lock();
    if (stop_ || queue_.empty()) continue;
    // The line starts on the bytes once they were queued (and any pause before them is over),
    // not when this thread came round to them.
    const std::chrono::nanoseconds ready = std::max(queue_.front().ready, quiet_until_);
    const size_t n = std::min(SliceBytes(rate), queue_.front().bytes.size());
    ByteString chunk = queue_.front().bytes.substr(0, n);
    queue_.front().bytes.erase(0, n);
    if (queue_.front().bytes.empty()) queue_.pop_front();
    lock.unlock();
    line_->Pass(chunk.size(), rate, ready);
    WriteAll(chunk);
    lock.lock();
  }
  writing_ = false;
}

// Writes the chunk to the line, waiting (bounded, and only while running) when the tool's side
// has not taken what was sent before. Bytes the line cannot take are lost, as on a real line.
bool PacedWriter::WriteAll(const ByteString& chunk) {
  size_t done = 0;
  while (done < chunk.size()) {
    const ssize_t n = write(fd_, chunk.data() + done, chunk.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return false;
    }
    pollfd entry{fd_, POLLOUT, 0};
    poll(&entry, 1, kWaitMs);
  }
  return true;
}

}  // namespace vistrel::vdisplay
