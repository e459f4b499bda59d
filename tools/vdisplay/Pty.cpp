/*
 * Opens a pseudo-terminal pair, sets its slave side raw and holds both ends in owning descriptors
 * that close themselves. Open works on local owners and fills the members only at the end, so a
 * failed call leaves an earlier pair in place. PeerBaudRate then reads the line settings back
 * through the kept slave.
 */
#include "Pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "serial/TermiosRates.h"

namespace vistrel::vdisplay {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // Without the test for a self-move this would close the very descriptor being kept.
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() { return std::exchange(fd_, -1); }

void UniqueFd::Reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool Pty::Open(int baud_rate, std::string& error) {
  UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (master.Get() < 0) {
    error = SystemError("posix_openpt");
    return false;
  }
  // The slave cannot be opened before it is unlocked.
  if (grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0) {
    error = SystemError("grantpt/unlockpt");
    return false;
  }
  char name[128];
  if (ptsname_r(master.Get(), name, sizeof name) != 0) {
    error = SystemError("ptsname");
    return false;
  }
  UniqueFd slave(open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (slave.Get() < 0) {
    error = SystemError(std::string("open ") + name);
    return false;
  }
  // A serial line carries bytes unchanged: no echo, no line editing, no flow control characters.
  termios settings{};
  // Best effort: when the settings cannot be read, or the rate has no matching speed, Open still
  // succeeds.
  if (tcgetattr(slave.Get(), &settings) == 0) {
    cfmakeraw(&settings);
    speed_t speed = B0;
    if (RateToSpeed(baud_rate, speed)) {
      cfsetispeed(&settings, speed);
      cfsetospeed(&settings, speed);
    }
    tcsetattr(slave.Get(), TCSANOW, &settings);
  }
  master_ = std::move(master);
  slave_ = std::move(slave);
  slave_path_ = name;
  return true;
}

void Pty::Close() {
  master_.Reset();
  slave_.Reset();
}

// Gives 0 after Close too, since the slave is then -1.
int Pty::PeerBaudRate() const {
  termios settings{};
  if (slave_.Get() < 0 || tcgetattr(slave_.Get(), &settings) != 0) return 0;
  return SpeedToRate(cfgetospeed(&settings));
}

}  // namespace vistrel::vdisplay
