/*
 * Creates a pseudo-terminal pair and moves bytes through its master end, holding both descriptors
 * until destruction. If the master cannot be set up, master_ stays -1, so check Ok() before using
 * Write or Read.
 */
#include "RawPty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace vistrel::test {

RawPty::RawPty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return;
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr) {
    close(master_);
    master_ = -1;
    return;
  }
  slave_path_ = ptsname(master_);
  slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios settings{};
  if (slave_ >= 0 && tcgetattr(slave_, &settings) == 0) {
    // Raw mode stops the terminal layer from echoing, translating or line-buffering the binary
    // bytes.
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);
  }
}

RawPty::~RawPty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void RawPty::Write(const ByteString& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

ByteString RawPty::Read(size_t expected, int timeout_ms) {
  ByteString got;
  int left = timeout_ms;
  // Each round costs 10 ms of the budget whether or not bytes came, so 2000 ms means at most 200
  // rounds. The result can be shorter or longer than expected.
  while (got.size() < expected && left > 0) {
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, 10) > 0 && (entry.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    left -= 10;
  }
  return got;
}

}  // namespace vistrel::test
