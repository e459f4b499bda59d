#pragma once
// --trace FILE: the line trace (support/LineTrace.h) written to a text file, one line an entry,
// for as long as the object lives. The file is made anew; each line is flushed as it comes, so
// the file holds everything up to an interruption.

#include <fstream>
#include <mutex>
#include <string>

#include "support/LineTrace.h"

namespace vistrel::cli {

class TraceFile final : public LineTraceSink {
 public:
  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Makes the file and attaches the trace to it; false with the reason when it cannot be made.
  bool Open(const std::string& utf8_path, std::string& error);
  void OnLineTrace(const LineTraceEntry& entry) override;

 private:
  std::mutex mutex_;
  std::ofstream file_;
  bool attached_ = false;
};

}  // namespace vistrel::cli
