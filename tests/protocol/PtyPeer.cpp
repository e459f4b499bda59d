/*
 * Plays the far end of a serial line for tests over a pty pair. Send counts what waits at the
 * slave before it returns, so a reader finds the bytes there, and Take polls the master until
 * enough has come back. The scripted clock ties sending to virtual time: each advance sends the
 * answers then due, while the waiting inside Send runs on the system clock.
 */
#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "support/DebugTrace.h"

namespace vistrel::test {

namespace {

constexpr int kDeliveryLimitMs = 2000;
constexpr int kPollSliceMs = 1;

// Real time for the test's own waits on the kernel, whatever clock the tool runs on.
void RealPause() {
  SystemClock real;
  real.SleepMs(kPollSliceMs);
}

}  // namespace

PtyPeer::PtyPeer() {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);  // no XON/XOFF: 0x11 and 0x13 occur in frames
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  // Without this the inner loop of Take would block once the master is empty.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  slave_path_ = name;
}

PtyPeer::~PtyPeer() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

int PtyPeer::WaitingAtSlave() const {
  int waiting = 0;
  return ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : 0;
}

void PtyPeer::Send(const ByteString& bytes) {
  // Bytes still unread count too: with 3 waiting and 5 to send, delivery is complete at 8. This
  // holds while nobody reads the slave during the wait.
  const int target = WaitingAtSlave() + static_cast<int>(bytes.size());
  size_t done = 0;
  for (int waited = 0; waited < kDeliveryLimitMs; ++waited) {
    if (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
    }
    if (done == bytes.size() && WaitingAtSlave() >= target) return;
    RealPause();
  }
}

ByteString PtyPeer::Take(size_t expected) {
  ByteString all;
  char buffer[4096];
  for (int waited = 0; waited < kDeliveryLimitMs; ++waited) {
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      all.append(buffer, static_cast<size_t>(n));
    if (all.size() >= expected) break;
    RealPause();
  }
  return all;
}

std::chrono::nanoseconds ScriptedClock::Now() {
  now_ += step_;
  Deliver();
  return now_;
}

void ScriptedClock::SleepMs(int64_t ms) {
  now_ += std::chrono::milliseconds(ms);
  slept_ms_ += ms;
  Deliver();
  if (after_sleep_) after_sleep_();
}

void ScriptedClock::Deliver() {
  auto due = [this](const Arrival& a) { return a.at <= now_; };
  // Answers due together go out in the order they were added, not by their times.
  for (const auto& arrival : script_) {
    if (due(arrival)) peer_.Send(arrival.bytes);
  }
  std::erase_if(script_, due);
}

size_t CountOf(const ByteString& written, const ByteString& command) {
  size_t count = 0;
  for (size_t at = written.find(command); at != ByteString::npos;
       at = written.find(command, at + command.size())) {
    ++count;
  }
  return count;
}

TraceCapture::TraceCapture() {
  SetTraceSink([this](const WideText& line) { lines_.push_back(WideToUtf8(line)); });
}

// The sink holds a pointer to this object, so it is cleared before lines_ is destroyed.
TraceCapture::~TraceCapture() { SetTraceSink({}); }

}  // namespace vistrel::test
