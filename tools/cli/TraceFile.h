#pragma once
// --trace FILE: the line trace (support/LineTrace.h) written to a text file, one line an entry,
// for as long as the object lives. The file is made anew, for its owner alone and never through a
// link (support/PrivateFile.h); each line is written as it comes, so the file holds everything up
// to an interruption, and a write, flush or close that fails is reported when the trace ends.

#include <mutex>
#include <string>

#include "support/LineTrace.h"
#include "support/PrivateFile.h"

namespace vistrel::cli {

class TraceFile final : public LineTraceSink {
 public:
  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Makes the file and attaches the trace to it; false with the reason when it cannot be made.
  bool Open(const std::string& utf8_path, std::string& error);
  // Detaches the trace and closes the file; false with the reason when a line could not be
  // written or the file not flushed and closed. True when no file was opened.
  bool Finish(std::string& error);
  void OnLineTrace(const LineTraceEntry& entry) override;

 private:
  std::mutex mutex_;
  std::string path_;
  PrivateFile file_;
  bool attached_ = false;
};

}  // namespace vistrel::cli
