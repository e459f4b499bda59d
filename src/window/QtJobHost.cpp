#include "window/QtJobHost.h"

#include <QMetaObject>
#include <QTimer>

#include "window/DownloadFilePage.h"
#include "window/JobStatusBar.h"
#include "window/VistrelApplication.h"
#include "window/WindowDialogs.h"

namespace vistrel {

// The seconds ticker counts a job's seconds from 0; mode 1 begins with an empty log.
void QtJobHost::BeginProgress(const ByteString& status, int maximum, int mode) {
  status_.BeginProgress(status, maximum);
  page_.tmr1().start();
  if (mode == 1) page_.ClearLog();
}

void QtJobHost::EndProgress() {
  page_.tmr1().stop();
  status_.EndProgress();
}

void QtJobHost::SetProgress(int position) { status_.SetProgress(position); }

void QtJobHost::SetProgressMax(int maximum) { status_.SetProgressMax(maximum); }

void QtJobHost::ShowStatus(const ByteString& first, const ByteString& second) {
  status_.ShowStatus(first, second);
}

void QtJobHost::ShowFigures(const JobFigures& figures) { status_.ShowFigures(figures); }

void QtJobHost::ShowLogOnRichEdit(const WideText& text, bool error) {
  page_.ShowLogOnRichEdit(text, error);
}

void QtJobHost::ShowNotice(const WideText& text, bool logged) {
  if (!logged) page_.ShowLogOnRichEdit(text, false);
  status_.ShowJobNotice(text);
}

int QtJobHost::AskQuestion(const WideText& text, const WideText& caption, unsigned flags) {
  return AskMessageBox(text, caption, flags);
}

void QtJobHost::ArmWatchdog(int interval_ms) {
  // Arming again while the timer runs starts a full new interval: armed for 3000 ms and again 2000
  // ms later, it is due 5000 ms after the first call.
  page_.timOut().stop();
  page_.timOut().setInterval(interval_ms);
  page_.timOut().start();
}

void QtJobHost::DisarmWatchdog() { page_.timOut().stop(); }

void QtJobHost::StartSecondsTicker() { page_.tmr1().start(); }

void QtJobHost::StopSecondsTicker() { page_.tmr1().stop(); }

void QtJobHost::PostCommNotify() {
  // Called on the receive thread: a queued call is an event posted to the window's thread. Should
  // the page go first, Qt drops the event with it.
  DownloadFilePage* page = &page_;
  // The lambda holds the page pointer rather than this, so running it later does not touch the job
  // host.
  QMetaObject::invokeMethod(
      page, [page] { VistrelApplication::RunHandler([page] { page->OnCommNotify(); }); },
      Qt::QueuedConnection);
}

}  // namespace vistrel
