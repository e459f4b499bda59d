#include "ByteLogFile.h"

#include "support/EscapedText.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {

bool ByteLogFile::Open(const std::string& path, std::string& problem) {
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    problem = "cannot write the byte log " + EscapeControls(path);
    return false;
  }
  written_ = 0;
  return true;
}

void ByteLogFile::WriteNew(const std::vector<LogEntry>& log) {
  if (!out_.is_open() || written_ >= log.size()) return;
  for (; written_ < log.size(); ++written_) out_ << ByteLogLine(log[written_]) << '\n';
  out_.flush();
}

std::string ByteLogLine(const LogEntry& entry) {
  return entry.command + "\t" + BytesToHex(entry.bytes);
}

}  // namespace vistrel::vdisplay
