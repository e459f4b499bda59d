#pragma once
// The virtual display's line: a pseudo-terminal pair. The display keeps the master; the tool opens
// the slave by its path. The display also keeps a descriptor of the slave open, so the master does
// not see a hang-up between two opens by the tool, and so the display can read the line settings
// (the baud rate) the tool has set on its side.

#include <string>

namespace vistrel::vdisplay {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

class Pty {
 public:
  // Opens a pair in raw mode at the rate; false with a reason.
  bool Open(int baud_rate, std::string& error);
  void Close();

  int Master() const { return master_.Get(); }
  const std::string& SlavePath() const { return slave_path_; }
  // The rate the tool's side of the line is set to (0 when it cannot be read).
  int PeerBaudRate() const;

 private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string slave_path_;
};

}  // namespace vistrel::vdisplay
