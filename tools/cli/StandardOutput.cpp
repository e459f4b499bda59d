#include "StandardOutput.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <utility>

#include "CliCommand.h"

namespace vistrel::cli {
namespace {

// std::cout's buffer: collects what the commands print and hands it to stdout at each flush and
// whenever it is full, checking every write and flush.
class CheckedOutputBuffer final : public std::streambuf {
 public:
  explicit CheckedOutputBuffer(std::function<void()> on_failure)
      : on_failure_(std::move(on_failure)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  int Error() const { return error_.load(); }

 protected:
  int_type overflow(int_type ch) override {
    if (!Emit()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }

  int sync() override { return Emit() ? 0 : -1; }

 private:
  // Writes what is collected and flushes stdout; false once anything has failed.
  bool Emit() {
    const size_t size = static_cast<size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (error_.load() != 0) return false;  // nothing more goes out after a failure
    errno = 0;
    if (size > 0 && std::fwrite(buffer_.data(), 1, size, stdout) != size) return Failed(errno);
    if (std::fflush(stdout) != 0) return Failed(errno);
    return true;
  }

  bool Failed(int error) {
    error_.store(error != 0 ? error : EIO);
    if (on_failure_) on_failure_();
    return false;
  }

  std::array<char, 4096> buffer_{};
  std::atomic<int> error_{0};
  std::function<void()> on_failure_;
};

// Made once and never destroyed: std::cout flushes through it at the very end of the program.
CheckedOutputBuffer* checked_buffer = nullptr;

}  // namespace

void CheckStandardOutput(std::function<void()> on_failure) {
  if (checked_buffer != nullptr) return;
  checked_buffer = new CheckedOutputBuffer(std::move(on_failure));
  std::cout.rdbuf(checked_buffer);
}

bool StandardOutputFailed() { return checked_buffer != nullptr && checked_buffer->Error() != 0; }

int FinishStandardOutput(int exit_code) {
  std::cout.flush();
  if (!StandardOutputFailed()) return exit_code;
  const int error = checked_buffer->Error();
  std::cerr << "vistrel-cli: cannot write to standard output: " << std::strerror(error) << "\n";
  return error == EPIPE ? kExitClosedOutput : kExitFailed;
}

}  // namespace vistrel::cli
