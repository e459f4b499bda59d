#include "window/QtJobHost.h"

#include <QMetaObject>
#include <QTimer>

#include "window/DownloadFilePage.h"
#include "window/VistrelApplication.h"
#include "window/WindowDialogs.h"

namespace vistrel {

void QtJobHost::BeginProgress(const ByteString& status, int maximum, int mode) {
  window_.BeginProgress(status, maximum, mode);
}

void QtJobHost::EndProgress() { window_.EndProgress(); }

void QtJobHost::SetProgress(int position) { window_.SetProgress(position); }

void QtJobHost::SetProgressMax(int maximum) { window_.SetProgressMax(maximum); }

void QtJobHost::ShowStatus(const ByteString& first, const ByteString& second) {
  window_.ShowStatus(first, second);
}

void QtJobHost::ShowElapsed(const ByteString& text) { window_.ShowElapsed(text); }

void QtJobHost::ShowTimeLeft(std::optional<int64_t> seconds) { window_.ShowTimeLeft(seconds); }

void QtJobHost::ShowLogOnRichEdit(const WideText& text, bool error) {
  page_.ShowLogOnRichEdit(text, error);
}

void QtJobHost::ShowNotice(const WideText& text, bool logged) {
  if (!logged) page_.ShowLogOnRichEdit(text, false);
  window_.ShowJobNotice(text);
}

int QtJobHost::AskQuestion(const WideText& text, const WideText& caption, unsigned flags) {
  return AskMessageBox(text, caption, flags);
}

void QtJobHost::ArmWatchdog(int interval_ms) {
  page_.timOut().stop();
  page_.timOut().setInterval(interval_ms);
  page_.timOut().start();
}

void QtJobHost::DisarmWatchdog() { page_.timOut().stop(); }

void QtJobHost::StartSecondsTicker() { page_.tmr1().start(); }

void QtJobHost::StopSecondsTicker() { page_.tmr1().stop(); }

void QtJobHost::DisableControls() { window_.actBtnDisableExecute(); }

void QtJobHost::EnableControls() { window_.actBtnEnableExecute(); }

void QtJobHost::PostCommNotify() {
  // Called on the receive thread: a queued call is an event posted to the window's thread. Should
  // the page go first, Qt drops the event with it.
  DownloadFilePage* page = &page_;
  QMetaObject::invokeMethod(
      page, [page] { VistrelApplication::RunHandler([page] { page->OnCommNotify(); }); },
      Qt::QueuedConnection);
}

}  // namespace vistrel
