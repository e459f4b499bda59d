#pragma once
// Exit while a download runs: the display is at the transfer rate, so closing the window asks
// first. The question's default is No (stopping a flash write is the risky answer). Yes stops the
// job quietly through its failure exit (the display switched back to the operator's rate, the
// port closed, the stop logged and traced; no further box, the operator asked for exactly this)
// and lets the window close. No keeps both.
//
// A question left open while the job ends closes itself: what it asked about is over, so the Exit
// goes on as an Exit with no job running (the job's own summary is shown first). Asking again
// would only repeat the Exit the operator already chose.

#include <memory>

class QMessageBox;
class QWidget;

namespace vistrel {

class DownloadJob;

// The question's object name, for whoever looks for the open box.
inline constexpr char kExitQuestionName[] = "msg_ExitQuestion";

// The question, not yet shown (the screenshots show it too): Yes and No, No the default.
std::unique_ptr<QMessageBox> MakeExitQuestion(QWidget* parent);

// True when the window may close: no job runs, the job ended while the question was up, or the
// operator chose to stop it and it stopped.
bool StopDownloadForExit(DownloadJob& job, QWidget* parent);

}  // namespace vistrel
