#pragma once
// A file of the program's own making that only its owner may read: a trace (the command-line
// tool's --trace file, the trace pane's Save). It is made anew with rights for its owner alone
// (0600 on Linux; on Windows an access list that grants its owner alone), never through a link at
// its name. On Linux an existing file or FIFO is used only when it is the running user's own
// (another user's, made in a shared folder before the trace was asked for, would be read by
// them), an existing file's rights are narrowed to 0600 and its bytes emptied only then; a device
// (a terminal, /dev/null) takes the trace as it is. Every write, the flush and the close are
// checked, so a full disk is reported rather than taken for a saved file. A platform seam
// (PrivateFile_posix.cpp, PrivateFile_win.cpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

class PrivateFile {
 public:
  PrivateFile() = default;
  ~PrivateFile();  // closes a file still open; a failure then goes unreported
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // Makes the file; false with the reason ("Too many levels of symbolic links" for a link,
  // "Permission denied (the file belongs to another user, uid 1001)").
  bool Create(const std::string& utf8_path, std::string& reason);
  // Writes every byte; false with the reason. After a failure the file takes nothing more.
  bool Write(std::string_view bytes, std::string& reason);
  // Writes what the file takes now, without waiting for a reader (a FIFO whose reader has stopped
  // takes nothing); `written` gets the bytes taken. False with the reason when the write fails.
  // From the first call on, the file's writes never wait.
  bool WriteSome(std::string_view bytes, size_t& written, std::string& reason);
  // Waits at most timeout_ms until the file takes bytes again; false when it did not.
  bool WaitWritable(int timeout_ms);
  // Flushes the bytes to the disk and closes the file; false with the reason when either fails
  // (or a write failed before).
  bool Close(std::string& reason);
  bool is_open() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
  std::string failure_;  // the first write's failure
  bool nonblocking_ = false;
};

}  // namespace vistrel
