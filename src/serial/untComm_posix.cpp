// The serial unit on Linux: a port is a terminal device opened non-blocking, locked for this
// program alone, set to raw 8N1 at the requested rate with reads that return at once.
//
// A handle is the file descriptor plus one, so that an open port is never 0 (0 means closed).
//
// CommWrite's messages carry errno where Windows would give its error code:
//   "1: e"    the first write failed at once with errno e (for a pulled adapter: 5 EIO, 6 ENXIO)
//   "2: 997"  the device took only part of the bytes, so the rest is written as the line accepts
//             them (the "I/O pending" path); that ends in "OK", or in
//   "3: e"    a later write failed with errno e, or 110 (ETIMEDOUT) when the device did not take
//             every byte within 100 ms per byte plus 1000 ms.

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "serial/PortArrivals.h"
#include "serial/PortDirectory.h"
#include "serial/PortTrace.h"
#include "serial/TermiosRates.h"
#include "serial/untComm.h"
#include "support/DebugTrace.h"
#include "support/LineTrace.h"
#include "support/clock.h"

namespace vistrel {
namespace {

thread_local int last_open_errno = 0;

constexpr int kPendingCode = 997;
constexpr int kWriteMsPerByte = 100;
constexpr int kWriteMsConstant = 1000;
constexpr int kWritePollSliceMs = 100;
const char16_t kReadFailed[] = u"Failed to read data";

int ToFd(PortHandle handle) { return static_cast<int>(handle - 1); }
PortHandle ToHandle(int fd) { return static_cast<PortHandle>(fd) + 1; }

WideText NumberedMessage(int step, int code) {
  return Utf8ToWide(std::to_string(step) + ": " + std::to_string(code));
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Raw 8N1 at the rate, reads that return at once. Only what that needs is changed; hardware flow
// control, modem lines and parity checking stay as the driver reports them. A rate the driver
// refuses leaves the port open at its old rate (or the nearest it can make): true only when the
// port reads back the rate asked for.
bool ApplyLineSettings(int fd, int baud_rate) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  settings.c_cflag |= CS8 | CREAD;
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
  // A Linux terminal starts with XON/XOFF on, where a Windows port has it off: left on, the
  // display's bytes 11 and 13 (in enciphered answers, addresses, CRCs) would be swallowed and
  // would stop our output, and we would put 11/13 into the display's input.
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  speed_t speed = B0;
  const bool named = RateToSpeed(baud_rate, speed);
  if (named) {
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0 || !named) return false;
  // tcsetattr succeeds when the driver took any of the settings; a serial driver that cannot make
  // the rate keeps another, which only reading back shows.
  termios now{};
  return tcgetattr(fd, &now) == 0 && cfgetospeed(&now) == speed;
}

// One write; EINTR is retried (a signal before any byte went out is not a failure).
ssize_t WriteSome(int fd, const char* data, size_t size) {
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The rest of a write the device did not take at once: waits for room with poll() and writes on,
// until every byte is out or the write's time allowance is spent. Each poll is bounded, and the
// real time spent polling is capped at the allowance too, whatever clock is installed.
bool WriteRemaining(int fd, const ByteString& data, size_t done, WideText& message) {
  const int64_t allowance_ms =
      static_cast<int64_t>(kWriteMsPerByte) * static_cast<int64_t>(data.size()) + kWriteMsConstant;
  const auto deadline = CurrentClock().Now() + std::chrono::milliseconds(allowance_ms);
  int64_t polled_ms = 0;
  while (done < data.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CurrentClock().Now());
    if (left.count() <= 0 || polled_ms >= allowance_ms) {
      message = NumberedMessage(3, ETIMEDOUT);
      return false;
    }
    const int slice = static_cast<int>(
        std::min<int64_t>({left.count(), allowance_ms - polled_ms, kWritePollSliceMs}));
    pollfd entry{fd, POLLOUT, 0};
    poll(&entry, 1, slice);  // EINTR or a time-out: the loop checks the deadline again
    polled_ms += slice;
    if (entry.revents == 0) continue;
    const ssize_t n = WriteSome(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno != EAGAIN) {
      message = NumberedMessage(3, errno);
      return false;
    }
    if (n > 0) done += static_cast<size_t>(n);
  }
  message = u"OK";
  return true;
}

// The operator's text stays "Failed to read data"; the system's reason goes to the trace.
void TraceReadError(int error) {
  DebugTrace(Utf8ToWide("CommRead: errno " + std::to_string(error)));
}

}  // namespace

int CommLastOpenError() { return last_open_errno; }

OpenFailure ClassifyOpenError(int system_error) {
  switch (system_error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return OpenFailure::kAbsent;
    case EBUSY:
    case EWOULDBLOCK:  // another opener holds the lock
      return OpenFailure::kBusy;
    case EACCES:
    case EPERM:
      return OpenFailure::kNotPermitted;
    default:
      return OpenFailure::kOther;
  }
}

bool CommBaudRateSupported(int baud_rate) {
  speed_t ignored = B0;
  return RateToSpeed(baud_rate, ignored);
}

std::vector<int> CommSupportedBaudRates() {
  std::vector<int> rates;
  for (const auto& [rate, speed] : kTermiosRates) rates.push_back(rate);
  return rates;
}

uint8_t CommOpen(PortHandle& handle, const WideText& port_name, int baud_rate) {
  if (handle != 0) return kCommAlreadyOpen;
  const ResolvedPort port = ResolvePortPath(WideToUtf8(port_name));
  if (port.path.empty()) {
    last_open_errno = ENOENT;
    return kCommOpenFailed;
  }
  // Only a character device can be a serial port; anything else is refused before it is opened,
  // since opening some files has an effect of its own (a FIFO's writer wakes, a tape rewinds).
  struct stat named {};
  if (stat(port.path.c_str(), &named) != 0) {
    last_open_errno = errno;  // ENOENT absent, EACCES a folder on the way is closed to this user
    return kCommOpenFailed;
  }
  if (!S_ISCHR(named.st_mode)) {
    last_open_errno = ENOTTY;
    return kCommBufferFailed;
  }
  UniqueFd fd(open(port.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    last_open_errno = errno;  // ENOENT absent, EBUSY held exclusively, EACCES no permission
    return kCommOpenFailed;
  }
  // The display may have ended between the look-up and the open, and its pty number gone to
  // another program's terminal: only a name still held by its owner after the open is our port.
  if (!port.advertised_name.empty() && AdvertisedPortPath(port.advertised_name) != port.path) {
    last_open_errno = ENOENT;
    return kCommOpenFailed;
  }
  // TIOCEXCL alone does not keep out a second opener with CAP_SYS_ADMIN (root), so the advisory
  // lock is what makes the port ours; every opener of this program takes it.
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    last_open_errno = errno;
    return kCommOpenFailed;
  }
  // Not a terminal: there is no line to set up (where Windows refuses the queue sizes).
  if (!isatty(fd.get())) {
    last_open_errno = ENOTTY;
    return kCommBufferFailed;
  }
  ioctl(fd.get(), TIOCEXCL);  // other programs' opens now fail with EBUSY
  ApplyLineSettings(fd.get(), baud_rate);
  // A port starts with an empty input queue, as a Windows port and a real UART do; a pty keeps
  // what its other side wrote while it was closed (a display's late block request), which the
  // next exchange would take for its answer.
  tcflush(fd.get(), TCIFLUSH);
  last_open_errno = 0;
  handle = ToHandle(fd.release());
  TracePortOpened(handle, port_name, baud_rate);
  return kCommOpened;
}

void CommClose(PortHandle handle) {
  if (handle == 0) return;
  ReleaseHeldTraceLines();  // the port's bytes end here: nothing more will complete a secret
  TracePortClosed(handle);
  const int fd = ToFd(handle);
  // The exclusive mode outlives this descriptor when another one keeps the device open (the
  // virtual display holds its pty side open), so it is ended before closing.
  ioctl(fd, TIOCNXCL);
  close(fd);  // not retried on EINTR: the descriptor is gone either way
}

void CommSetBaudRate(PortHandle handle, int baud_rate) { CommTrySetBaudRate(handle, baud_rate); }

bool CommTrySetBaudRate(PortHandle handle, int baud_rate) {
  if (handle == 0) return false;
  const bool taken = ApplyLineSettings(ToFd(handle), baud_rate);
  TracePortRate(handle, baud_rate);
  return taken;
}

// A port is always a terminal (CommOpen refuses anything else), and a write to a terminal never
// raises SIGPIPE: a vanished device fails the write with EIO instead.
namespace {

bool WriteAll(PortHandle handle, const ByteString& data, WideText& message) {
  const int fd = ToFd(handle);
  const ssize_t n = WriteSome(fd, data.data(), data.size());
  if (n >= 0 && static_cast<size_t>(n) == data.size()) {
    message = u"OK";
    return true;
  }
  if (n < 0 && errno != EAGAIN) {
    message = NumberedMessage(1, errno);
    return false;
  }
  message = NumberedMessage(2, kPendingCode);
  return WriteRemaining(fd, data, n > 0 ? static_cast<size_t>(n) : 0, message);
}

}  // namespace

bool CommWrite(PortHandle handle, const ByteString& data, WideText& message) {
  const bool ok = WriteAll(handle, data, message);
  TraceLineWrite(ok, data, message);
  return ok;
}

bool CommRead(PortHandle handle, ByteString& data, WideText& message) {
  data.clear();
  message = kReadFailed;
  const int waiting = CommBytesWaiting(handle);
  if (waiting < 0) {
    TraceReadError(errno);
    return false;
  }
  if (waiting == 0) return false;
  char buffer[kReadBufferSize];
  const size_t wanted = std::min<size_t>(static_cast<size_t>(waiting), sizeof buffer);
  ssize_t n;
  do {
    n = read(ToFd(handle), buffer, wanted);  // a signal during the read is not a failure
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    TraceReadError(errno);
    return false;
  }
  if (n == 0) return false;
  data.assign(buffer, static_cast<size_t>(n));
  TraceLineBytes(LineTraceKind::kReceived, data);
  message = u"OK";
  return true;
}

int CommBytesWaiting(PortHandle handle) {
  int waiting = 0;
  if (handle == 0) {
    errno = EBADF;
    return -1;
  }
  if (ioctl(ToFd(handle), FIONREAD, &waiting) != 0) return -1;
  return waiting;
}

bool CommWaitReceive(PortHandle handle, int timeout_ms) {
  pollfd entry{ToFd(handle), POLLIN, 0};
  const int ready = poll(&entry, 1, std::max(timeout_ms, 0));
  if (ready <= 0) return false;
  // A hung-up device reports at once and forever; wait out the time-out so the caller's loop does
  // not spin while it notices.
  if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    CurrentClock().SleepMs(timeout_ms);
    return false;
  }
  return (entry.revents & POLLIN) != 0;
}

PortArrivals::PortArrivals(PortHandle port) : port_(port) {
  const int set = epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) return;  // Wait falls back to CommWaitReceive
  // Edge-triggered: the terminal layer wakes the set each time it takes in new bytes.
  epoll_event entry{};
  entry.events = EPOLLIN | EPOLLET;
  if (port == 0 || epoll_ctl(set, EPOLL_CTL_ADD, ToFd(port), &entry) != 0) {
    close(set);
    return;
  }
  watch_ = set;
}

PortArrivals::~PortArrivals() {
  if (watch_ >= 0) close(static_cast<int>(watch_));
}

bool PortArrivals::Wait(int timeout_ms) {
  timeout_ms = std::max(timeout_ms, 0);
  if (watch_ < 0) return CommWaitReceive(port_, timeout_ms);
  epoll_event event{};
  const int ready = epoll_wait(static_cast<int>(watch_), &event, 1, timeout_ms);
  if (ready <= 0) return false;  // the time-out, or a signal: the caller's loop looks again
  // A hung-up device: wait out the time-out so the caller's loop does not spin while it notices.
  if ((event.events & (EPOLLHUP | EPOLLERR)) != 0) {
    CurrentClock().SleepMs(timeout_ms);
    return false;
  }
  return (event.events & EPOLLIN) != 0;
}

}  // namespace vistrel
