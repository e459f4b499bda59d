#include "protocol/TransmitThread.h"

#include <chrono>

#include "support/clock.h"

namespace vistrel {

namespace {

// Every wait is cut into slices of this length so that a halt or an end is seen soon.
constexpr int kWaitSliceMs = 100;

}  // namespace

TTransmitThread::TTransmitThread(PortHandle port, ManualResetEvent& read_done,
                                 CommNotifyPoster post)
    : port_(port), read_done_(read_done), post_(std::move(post)) {
  thread_ = std::thread([this] { Execute(); });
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

void ReceiveThreads::CreateReceiveThread(PortHandle port) {
  current_.reset();
  current_ = std::make_unique<TTransmitThread>(port, read_done_, post_);
}

void ReceiveThreads::ResumeReceiveThread() {
  if (current_) current_->Resume();
}

void ReceiveThreads::SuspendReceiveThread() {
  if (current_) current_->Suspend();
}

void ReceiveThreads::KillReceiveThread() { current_.reset(); }

}  // namespace vistrel
