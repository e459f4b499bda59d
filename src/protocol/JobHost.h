#pragma once
// What a download job needs from the program that hosts it (the window, the command-line tool,
// a test): the progress bar and status panels, the log pane, the question box, the two timers, the
// controls, and the delivery of the receive thread's notification. The job runs on the host's
// thread; only PostCommNotify is called from another thread.

#include <cstdint>
#include <optional>

#include "protocol/TimeLeft.h"
#include "support/types.h"

namespace vistrel {

// What became of one file the job sent: the bytes announced and their CRC-16, what the display
// reported at the file's end, and the blocks sent of it.
struct FileReport {
  int position = 0;
  uint64_t bytes = 0;
  uint16_t crc = 0;
  std::optional<uint16_t> display_crc;  // none when the file ended without the display's report
  bool confirmed = false;               // the display's CRC is the file's
  uint64_t last_block = 0;              // the number, from 1, of the block sent last (0: none)
  uint64_t block_count = 0;
};

class JobHost {
 public:
  virtual ~JobHost() = default;

  // Status panel 1 := status, panels 2 and 3 emptied; progress bar at 0 of maximum and shown; the
  // log pane cleared when mode is 1.
  virtual void BeginProgress(const ByteString& status, int maximum, int mode) = 0;
  // Status panels 1 to 3 emptied; progress bar at 0 and hidden.
  virtual void EndProgress() = 0;
  virtual void SetProgress(int position) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  // Status panel 1 := first, panel 2 := second.
  virtual void ShowStatus(const ByteString& first, const ByteString& second) = 0;
  // Once a second, the job's figures as the job works them out (TimeLeft.h): the seconds it has
  // run (the window's status panel 3), the time it still needs and its rate. Every host shows
  // them as they are; one that shows none ignores them.
  virtual void ShowFigures(const JobFigures& figures) { (void)figures; }
  // One line at the end of the log pane; an error line in red.
  virtual void ShowLogOnRichEdit(const WideText& text, bool error) = 0;
  // A line that says what became of the display, shown where it stays after the job's end (the
  // window's status bar until the next job begins; the command-line tool's standard error): what
  // a failed file left in the flash, a display brought back to the operator's rate. `logged`: the
  // job has put the line into the log already; otherwise the host puts it there too (the window)
  // or prints it (the command-line tool).
  virtual void ShowNotice(const WideText& text, bool logged) = 0;
  // Each file that ended, confirmed or not (the command-line tool's result line and JSON).
  virtual void FileEnded(const FileReport& report) = 0;
  // A box owned by the window with its own caption (the Format question); returns kAnswerYes,
  // kAnswerNo...
  virtual int AskQuestion(const WideText& text, const WideText& caption, unsigned flags) = 0;

  // The watchdog timOut: off, interval set, on. Its tick calls DownloadJob::timOutTimer.
  virtual void ArmWatchdog(int interval_ms) = 0;
  virtual void DisarmWatchdog() = 0;
  // The elapsed-seconds ticker tmr1 (1000 ms); its tick calls DownloadJob::tmr1Timer.
  virtual void StartSecondsTicker() = 0;
  virtual void StopSecondsTicker() = 0;

  // actBtnDisableExecute / actBtnEnableExecute: every control that could start another exchange.
  virtual void DisableControls() = 0;
  virtual void EnableControls() = 0;

  // WM_COMMNOTIFY: called on the receive thread. Must only queue the notification; the host then
  // calls DownloadJob::OnCommNotify on its own thread.
  virtual void PostCommNotify() = 0;
};

}  // namespace vistrel
