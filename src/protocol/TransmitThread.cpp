#include "protocol/TransmitThread.h"

#include <chrono>

#include "protocol/TransferFrames.h"
#include "support/clock.h"

namespace vistrel {

namespace {

// Every wait is cut into slices of this length so that a halt or an end is seen soon.
constexpr int kWaitSliceMs = 100;
// Fast mode's look at the input queue while the rest of a frame arrives.
constexpr int kRestOfFrameSliceMs = 1;

}  // namespace

TTransmitThread::TTransmitThread(PortHandle port, ManualResetEvent& read_done,
                                 CommNotifyPoster post, bool fast)
    : port_(port),
      read_done_(read_done),
      post_(std::move(post)),
      fast_(fast),
      bytes_wanted_(kShortFrameSize) {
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

// The same waits in another order: the last notification handled first, so the bytes it reads are
// not waited for again, then the received bytes, without the pause.
void TTransmitThread::ExecuteFast() {
  LowerCurrentThreadPriority();
  while (WaitUntilRunning()) {
    if (!WaitForReadDone()) continue;
    if (!WaitForReceivedCharacter()) continue;
    WaitForTheRestOfAFrame();
    read_done_.Reset();
    PostUnlessHalted();
  }
}

// Until the bytes waiting complete the frame being collected, at most the default mode's pause.
void TTransmitThread::WaitForTheRestOfAFrame() {
  Clock& clock = CurrentClock();
  const auto give_up = clock.Now() + std::chrono::milliseconds(kPauseMs);
  while (IsRunning() && clock.Now() < give_up) {
    const int waiting = CommBytesWaiting(port_);
    if (waiting < 0 || static_cast<size_t>(waiting) >= bytes_wanted_.load()) return;
    clock.SleepMs(kRestOfFrameSliceMs);
  }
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
