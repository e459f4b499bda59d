#include "window/ExitQuestion.h"

#include "protocol/DownloadJob.h"
#include "support/untUtils.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"

namespace vistrel {

bool StopDownloadForExit(DownloadJob& job) {
  if (!job.Active()) return true;
  const int answer =
      ShowMessageBox(ToWide(InterfaceText("txt_ExitDuringDownload")), kBoxYesNo | kBoxIconQuestion);
  if (answer != kAnswerYes) return false;
  // Nothing to stop when the job ended while the question was up.
  job.StopJob(ToWide(InterfaceText("txt_DownloadStoppedForExit")));
  return true;
}

}  // namespace vistrel
