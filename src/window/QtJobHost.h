#pragma once
// The window as the host of the download jobs (protocol/JobHost.h): the progress bar, the status
// panels and the log pane are the window's own methods, the watchdog and the seconds ticker are
// its timers timOut and tmr1, the controls are switched by its actions actBtnDisable and
// actBtnEnable, and the receive thread's notification becomes a queued call of OnCommNotify on
// the window's thread.

#include "protocol/JobHost.h"

namespace vistrel {

class TfrmVistrelMain;

class QtJobHost final : public JobHost {
 public:
  explicit QtJobHost(TfrmVistrelMain& window) : window_(window) {}

  void BeginProgress(const ByteString& status, int maximum, int mode) override;
  void EndProgress() override;
  void SetProgress(int position) override;
  void SetProgressMax(int maximum) override;
  void ShowStatus(const ByteString& first, const ByteString& second) override;
  void ShowElapsed(const ByteString& text) override;
  void ShowLogOnRichEdit(const WideText& text, bool error) override;
  int AskQuestion(const WideText& text, const WideText& caption, unsigned flags) override;

  void ArmWatchdog(int interval_ms) override;
  void DisarmWatchdog() override;
  void StartSecondsTicker() override;
  void StopSecondsTicker() override;

  void DisableControls() override;
  void EnableControls() override;

  // Thread-safe: only posts the call to the window's event queue.
  void PostCommNotify() override;

 private:
  TfrmVistrelMain& window_;
};

}  // namespace vistrel
