#pragma once
// A raw pseudo-terminal pair for the receive thread's tests: the test writes the display's bytes to
// the master; the tool's side opens the slave with CommOpen.

#include <string>

#include "support/types.h"

namespace vistrel::test {

class RawPty {
 public:
  RawPty();
  ~RawPty();
  RawPty(const RawPty&) = delete;
  RawPty& operator=(const RawPty&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slave_path_; }
  void Write(const ByteString& bytes);
  // What the tool has written, waiting (boundedly, real time) until at least `expected` bytes.
  ByteString Read(size_t expected, int timeout_ms = 2000);

 private:
  int master_ = -1;
  int slave_ = -1;  // held open so the line survives the tool's opens and closes
  std::string slave_path_;
};

}  // namespace vistrel::test
