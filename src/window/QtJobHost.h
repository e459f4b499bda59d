#pragma once
// The Download File page's job host (protocol/JobHost.h): the progress bar, the status panels and
// the job's figures are the status bar's (JobStatusBar), the controls the window's actions
// actBtnDisable and actBtnEnable switch are the window's; the log pane, the watchdog timOut and
// the seconds ticker tmr1 are the page's; the receive thread's notification becomes a queued call
// of the page's OnCommNotify on the window's thread.

#include <functional>

#include "protocol/JobHost.h"

namespace vistrel {

class DownloadFilePage;
class JobStatusBar;

class QtJobHost final : public JobHost {
 public:
  // `controls_enabled` runs the window's actBtnEnable (true) or actBtnDisable (false).
  QtJobHost(JobStatusBar& status, DownloadFilePage& page,
            std::function<void(bool)> controls_enabled)
      : status_(status), page_(page), controls_enabled_(std::move(controls_enabled)) {}

  void BeginProgress(const ByteString& status, int maximum, int mode) override;
  void EndProgress() override;
  void SetProgress(int position) override;
  void SetProgressMax(int maximum) override;
  void ShowStatus(const ByteString& first, const ByteString& second) override;
  void ShowFigures(const JobFigures& figures) override;
  void ShowLogOnRichEdit(const WideText& text, bool error) override;
  void ShowNotice(const WideText& text, bool logged) override;
  void FileEnded(const FileReport& /*report*/) override {}  // the log lines tell the operator
  int AskQuestion(const WideText& text, const WideText& caption, unsigned flags) override;

  void ArmWatchdog(int interval_ms) override;
  void DisarmWatchdog() override;
  void StartSecondsTicker() override;
  void StopSecondsTicker() override;

  void DisableControls() override { controls_enabled_(false); }
  void EnableControls() override { controls_enabled_(true); }

  // Thread-safe: only posts the call to the window's event queue.
  void PostCommNotify() override;

 private:
  JobStatusBar& status_;
  DownloadFilePage& page_;
  std::function<void(bool)> controls_enabled_;
};

}  // namespace vistrel
