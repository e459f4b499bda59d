#pragma once
// The Download File page's job host (protocol/JobHost.h): the progress bar and the status panels
// are the window's (JobWindow), and so are the controls its actions actBtnDisable and actBtnEnable
// switch; the log pane, the watchdog timOut and the seconds ticker tmr1 are the page's; the
// receive thread's notification becomes a queued call of the page's OnCommNotify on the window's
// thread.

#include "protocol/JobHost.h"

namespace vistrel {

class DownloadFilePage;

// What the window shows of a job and what it switches while one runs.
class JobWindow {
 public:
  virtual void BeginProgress(const ByteString& status, int maximum, int mode) = 0;
  virtual void EndProgress() = 0;
  virtual void SetProgress(int position) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  virtual void ShowStatus(const ByteString& first, const ByteString& second) = 0;
  // Status panel 3: the seconds the job has run.
  virtual void ShowElapsed(const ByteString& text) = 0;
  // After the panels: the time the job still needs; nothing while it is not known.
  virtual void ShowTimeLeft(std::optional<int64_t> seconds) = 0;
  // A line in the status bar that stays until the next job begins.
  virtual void ShowJobNotice(const WideText& text) = 0;
  virtual void actBtnDisableExecute() = 0;
  virtual void actBtnEnableExecute() = 0;

 protected:
  ~JobWindow() = default;
};

class QtJobHost final : public JobHost {
 public:
  QtJobHost(JobWindow& window, DownloadFilePage& page) : window_(window), page_(page) {}

  void BeginProgress(const ByteString& status, int maximum, int mode) override;
  void EndProgress() override;
  void SetProgress(int position) override;
  void SetProgressMax(int maximum) override;
  void ShowStatus(const ByteString& first, const ByteString& second) override;
  void ShowElapsed(const ByteString& text) override;
  void ShowTimeLeft(std::optional<int64_t> seconds) override;
  void ShowLogOnRichEdit(const WideText& text, bool error) override;
  void ShowNotice(const WideText& text, bool logged) override;
  void FileEnded(const FileReport& /*report*/) override {}  // the log lines tell the operator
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
  JobWindow& window_;
  DownloadFilePage& page_;
};

}  // namespace vistrel
