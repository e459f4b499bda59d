#pragma once
// --trace FILE: the line trace (support/LineTrace.h) written to a text file, one line an entry,
// for as long as the object lives. The file is made anew, for its owner alone and never through a
// link (support/PrivateFile.h); each line is written as it comes, so the file holds everything up
// to an interruption, and a write, flush or close that fails is reported when the trace ends.
//
// A trace never holds up the job it traces: the lines go through a buffer of kTraceBufferBytes
// written without waiting, so a reader that stops reading (a FIFO, a pipe to a pager left in the
// background) costs the job nothing. When the buffer is full lines are dropped, and the trace
// says how many in a line of its own as soon as the reader takes bytes again; the end of the trace
// waits at most kTraceDrainMs for the reader to take what is left.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "support/LineTrace.h"
#include "support/PrivateFile.h"

namespace vistrel::cli {

inline constexpr size_t kTraceBufferBytes = 1 << 20;
inline constexpr int kTraceDrainMs = 500;

class TraceFile final : public LineTraceSink {
 public:
  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Makes the file and attaches the trace to it; false with the reason when it cannot be made.
  bool Open(const std::string& utf8_path, std::string& error);
  // Detaches the trace, lets the reader take what is left for at most kTraceDrainMs and closes the
  // file; false with the reason when a line could not be written, lines were dropped, or the file
  // could not be flushed and closed. True when no file was opened.
  bool Finish(std::string& error);
  void OnLineTrace(const LineTraceEntry& entry) override;

 private:
  void Flush();        // with mutex_ held
  void NoteDropped();  // with mutex_ held
  std::mutex mutex_;
  std::string path_;
  PrivateFile file_;
  bool attached_ = false;
  std::string pending_;         // lines the reader has not taken yet
  uint64_t dropped_ = 0;        // lines dropped since the last note of it
  uint64_t dropped_total_ = 0;  // lines dropped in all
  std::string failure_;         // the first write's failure
};

}  // namespace vistrel::cli
