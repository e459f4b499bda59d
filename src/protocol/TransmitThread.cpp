#include "protocol/TransmitThread.h"

#include <chrono>

#include "protocol/TransferFrames.h"
#include "support/clock.h"

namespace vistrel {

namespace {

// Every wait is cut into slices of this length so that a halt or an end is seen soon.
constexpr int kWaitSliceMs = 100;

}  // namespace

TTransmitThread::TTransmitThread(PortHandle port, ManualResetEvent& read_done,
                                 CommNotifyPoster post, bool fast)
    : port_(port),
      read_done_(read_done),
      post_(std::move(post)),
      fast_(fast),
      bytes_wanted_(kShortFrameSize) {
  if (fast_) arrivals_ = std::make_unique<PortArrivals>(port_);
  thread_ = std::thread([this] { fast_ ? ExecuteFast() : Execute(); });
}

TTransmitThread::~TTransmitThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
    running_ = false;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TTransmitThread::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  changed_.notify_all();
}

void TTransmitThread::Suspend() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

void TTransmitThread::Execute() {
  LowerCurrentThreadPriority();
  while (WaitUntilRunning()) {
    CurrentClock().SleepMs(kPauseMs);
    if (!WaitForReceivedCharacter()) continue;
    if (!WaitForReadDone()) continue;
    read_done_.Reset();
    PostUnlessHalted();
  }
}

// The same waits in another order, without the pause: the next bytes first, then the last
// notification handled, then the rest of the frame.
void TTransmitThread::ExecuteFast() {
  LowerCurrentThreadPriority();
  while (WaitUntilRunning()) {
    if (!WaitForArrival()) continue;
    if (!WaitForReadDone()) continue;
    if (!WaitForTheRestOfAFrame()) continue;
    read_done_.Reset();
    PostUnlessHalted();
  }
}

// True when bytes arrived. The window reads at most one buffer a notification, and what it leaves
// raises no new arrival: so after a quiet slice, bytes still waiting once the window is done count
// as well.
bool TTransmitThread::WaitForArrival() {
  while (IsRunning()) {
    if (arrivals_->Wait(kWaitSliceMs)) return true;
    const int waiting = CommBytesWaiting(port_);
    if (waiting < 0) return false;  // the port is gone: the wait has taken its time-out
    if (waiting > 0 && read_done_.IsSet()) return true;
  }
  return false;
}

// With the last notification handled: true once the bytes waiting complete the frame being
// collected, or some are waiting and 50 ms have passed since the look that found them. False when
// none are waiting (the window has read those that arrived) or the thread is halted.
bool TTransmitThread::WaitForTheRestOfAFrame() {
  int waiting = CommBytesWaiting(port_);
  if (waiting <= 0) return false;
  Clock& clock = CurrentClock();
  const auto give_up = clock.Now() + std::chrono::milliseconds(kPauseMs);
  while (static_cast<size_t>(waiting) < bytes_wanted_.load()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - clock.Now());
    // A wait that sees no more bytes has used up the time: post what has come.
    if (left.count() <= 0 || !arrivals_->Wait(static_cast<int>(left.count()))) break;
    waiting = CommBytesWaiting(port_);
    if (waiting < 0) return false;
  }
  return IsRunning();
}

// False when the thread is to end.
bool TTransmitThread::WaitUntilRunning() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!running_ && !terminated_) {
    changed_.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs));
  }
  return !terminated_;
}

bool TTransmitThread::IsRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

// The port's wait for a received character; a failed wait (a closed port) also ends in false,
// after the wait's own time-out, so the loop never spins.
bool TTransmitThread::WaitForReceivedCharacter() {
  while (IsRunning()) {
    if (CommWaitReceive(port_, kWaitSliceMs)) return true;
    if (CommBytesWaiting(port_) < 0) return false;  // the port is gone: back to the pause
  }
  return false;
}

bool TTransmitThread::WaitForReadDone() {
  while (IsRunning()) {
    if (read_done_.Wait(kWaitSliceMs)) return true;
  }
  return false;
}

// Posts under the lock that Suspend takes, so no notification follows a returned Suspend. A halt
// that came after the reset gives the event back, or no later thread could ever post.
void TTransmitThread::PostUnlessHalted() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) {
    read_done_.Set();
    return;
  }
  post_();
}

ReceiveThreads::ReceiveThreads(ManualResetEvent& read_done, CommNotifyPoster post)
    : read_done_(read_done), post_(std::move(post)) {}

void ReceiveThreads::CreateReceiveThread(PortHandle port, bool fast) {
  current_.reset();
  current_ = std::make_unique<TTransmitThread>(port, read_done_, post_, fast);
}

void ReceiveThreads::SetBytesWanted(size_t bytes) {
  if (current_) current_->SetBytesWanted(bytes);
}

void ReceiveThreads::ResumeReceiveThread() {
  if (current_) current_->Resume();
}

void ReceiveThreads::SuspendReceiveThread() {
  if (current_) current_->Suspend();
}

void ReceiveThreads::KillReceiveThread() { current_.reset(); }

}  // namespace vistrel
