#pragma once
// The display's byte log written out as it grows, one entry a line: the command it was decoded as
// (or what became of the bytes), a tab, the bytes in hex. A program on the other side of the line
// (the Windows window under Wine, say) reads it to see exactly what reached the display.

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "DisplayState.h"

namespace vistrel::vdisplay {

class ByteLogFile {
 public:
  // Creates or empties the file; false with a reason when it cannot be written.
  bool Open(const std::string& path, std::string& problem);
  bool IsOpen() const { return out_.is_open(); }
  // Appends the entries not written yet and flushes them.
  void WriteNew(const std::vector<LogEntry>& log);
  size_t Written() const { return written_; }

 private:
  std::ofstream out_;
  size_t written_ = 0;
};

// One entry as a line of the file, without its line end.
std::string ByteLogLine(const LogEntry& entry);

}  // namespace vistrel::vdisplay
