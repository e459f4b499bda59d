#include "TraceFile.h"

#include <cerrno>
#include <cstring>

#include "support/FilePaths.h"

namespace vistrel::cli {

TraceFile::~TraceFile() {
  if (attached_) DetachLineTraceSink(this);  // no call into this sink runs past here
}

bool TraceFile::Open(const std::string& utf8_path, std::string& error) {
  errno = 0;
  file_.open(PathFromUtf8(utf8_path), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_) {
    error = "cannot write the trace file " + utf8_path +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  AttachLineTraceSink(this);
  attached_ = true;
  return true;
}

void TraceFile::OnLineTrace(const LineTraceEntry& entry) {
  std::lock_guard lock(mutex_);
  file_ << entry.line << '\n' << std::flush;
}

}  // namespace vistrel::cli
