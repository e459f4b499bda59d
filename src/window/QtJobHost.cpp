#include "window/QtJobHost.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>

#include "window/VistrelApplication.h"
#include "window/VistrelMain.h"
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

void QtJobHost::ShowElapsed(const ByteString& text) {
  // Digits and "s": the same in every code page.
  window_.StatusPanels[3]->setText(
      QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void QtJobHost::ShowLogOnRichEdit(const WideText& text, bool error) {
  window_.ShowLogOnRichEdit(text, error);
}

int QtJobHost::AskQuestion(const WideText& text, const WideText& caption, unsigned flags) {
  return AskMessageBox(text, caption, flags);
}

void QtJobHost::ArmWatchdog(int interval_ms) {
  window_.timOut->stop();
  window_.timOut->setInterval(interval_ms);
  window_.timOut->start();
}

void QtJobHost::DisarmWatchdog() { window_.timOut->stop(); }

void QtJobHost::StartSecondsTicker() { window_.tmr1->start(); }

void QtJobHost::StopSecondsTicker() { window_.tmr1->stop(); }

void QtJobHost::DisableControls() { window_.actBtnDisableExecute(); }

void QtJobHost::EnableControls() { window_.actBtnEnableExecute(); }

void QtJobHost::PostCommNotify() {
  // Called on the receive thread: a queued call is an event posted to the window's thread. Should
  // the window go first, Qt drops the event with it.
  TfrmVistrelMain* window = &window_;
  QMetaObject::invokeMethod(
      window, [window] { VistrelApplication::RunHandler([window] { window->OnCommNotify(); }); },
      Qt::QueuedConnection);
}

}  // namespace vistrel
