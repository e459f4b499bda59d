/*
 * Stops an exit while a job is active until the operator has answered a modal box or the job has
 * ended by itself. The end listener closes the box with a result of its own, so the code after
 * exec() can tell that case from a click.
 */
#include "window/ExitQuestion.h"

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "protocol/DownloadJob.h"
#include "support/untUtils.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {

namespace {

// The question's result when the job's end closed it.
constexpr int kClosedByJobEnd = -1;

}  // namespace

std::unique_ptr<QMessageBox> MakeExitQuestion(QWidget* parent) {
  std::unique_ptr<QMessageBox> box =
      MakeMessageBox(ToWide(InterfaceText("txt_ExitDuringDownload")), kApplicationTitle,
                     kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo, parent);
  box->setObjectName(QString::fromLatin1(kExitQuestionName));
  return box;
}

bool StopDownloadForExit(DownloadJob& job, QWidget* parent) {
  if (!job.Active()) return true;
  const std::unique_ptr<QMessageBox> box = MakeExitQuestion(parent);
  QPointer<QMessageBox> open_box(box.get());
  // The guarded pointer is captured by value and turns null with the box, so a late call does
  // nothing.
  job.SetEndListener([open_box] {
    if (open_box) open_box->done(kClosedByJobEnd);
  });
  const int answer = box->exec();
  job.SetEndListener(nullptr);
  // The job is asked again because it may have ended just as a button was pressed; then even a No
  // lets the exit go on.
  if (answer == kClosedByJobEnd || !job.Active()) return true;
  if (answer != QMessageBox::Yes) return false;
  job.StopJobQuietly(ToWide(InterfaceText("txt_DownloadStoppedForExit")));
  return true;
}

}  // namespace vistrel
