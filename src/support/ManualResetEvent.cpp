#include <chrono>

#include "support/ManualResetEvent.h"

namespace vistrel {

ManualResetEvent::ManualResetEvent(bool signalled) : signalled_(signalled) {}

void ManualResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

bool ManualResetEvent::Wait(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A thread's wait on another thread is a real wait, bounded; the time seam is for protocol
  // time-outs, which a virtual clock may run at once.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0),
                           [this] { return signalled_; });
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signalled_;
}

}  // namespace vistrel
