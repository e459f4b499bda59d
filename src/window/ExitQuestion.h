#pragma once
// Exit while a download runs: the display is at the transfer rate, so closing the window asks
// first. Yes stops the job through its failure exit (the display switched back to the operator's
// rate, the port closed) and lets the window close; No keeps both.

namespace vistrel {

class DownloadJob;

// True when the window may close: no job runs, or the operator chose to stop it and it stopped.
bool StopDownloadForExit(DownloadJob& job);

}  // namespace vistrel
