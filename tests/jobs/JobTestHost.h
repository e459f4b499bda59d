#pragma once
// A download job's host for the tests: the event loop of the core, and a record of everything the
// job showed (progress, status panels, log lines, message boxes) and of the controls.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/LoopJobHost.h"
#include "support/untUtils.h"

namespace vistrel::test {

struct LogLine {
  std::string text;
  bool error;
};

inline bool operator==(const LogLine& a, const LogLine& b) {
  return a.text == b.text && a.error == b.error;
}
inline void PrintTo(const LogLine& line, std::ostream* out) {
  *out << (line.error ? "[red] " : "") << line.text;
}

struct MessageRecord {
  std::string text;
  unsigned flags;
  std::chrono::steady_clock::time_point at;
};

class JobTestHost final : public LoopJobHost {
 public:
  JobTestHost() : LoopJobHost(loop_) {}

  void BeginProgress(const ByteString& status, int maximum, int mode) override;
  void EndProgress() override;
  void SetProgress(int position) override { positions.push_back(position); }
  void SetProgressMax(int maximum) override { maximums.push_back(maximum); }
  void ShowStatus(const ByteString& first, const ByteString& second) override;
  void ShowFigures(const JobFigures& shown) override { figures.push_back(shown); }
  void ShowLogOnRichEdit(const WideText& text, bool error) override;
  void ShowNotice(const WideText& text, bool logged) override {
    notices.push_back(WideToUtf8(text));
    if (!logged) log.push_back({WideToUtf8(text), false});
  }
  void FileEnded(const FileReport& report) override { files.push_back(report); }
  int AskQuestion(const WideText& text, const WideText& caption, unsigned flags) override;
  void DisableControls() override { controls_enabled = false; }
  void EnableControls() override { controls_enabled = true; }
  void ArmWatchdog(int interval_ms) override {
    ++watchdog_arms;
    last_arm = std::chrono::steady_clock::now();
    watchdog_interval = interval_ms;
    LoopJobHost::ArmWatchdog(interval_ms);
  }

  // Runs the loop until the job is no longer active; false when it was still active after max_ms.
  bool RunJob(const DownloadJob& job, int64_t max_ms);

  JobEventLoop loop_;
  std::vector<int> positions;
  std::vector<int> maximums;
  std::vector<std::pair<std::string, std::string>> statuses;
  std::vector<LogLine> log;
  std::vector<std::string> notices;
  std::vector<FileReport> files;
  std::vector<JobFigures> figures;
  int begin_progress = 0;
  int end_progress = 0;
  int begin_mode = -1;
  bool controls_enabled = true;
  std::vector<std::string> questions;
  int answer = kAnswerNo;
  int watchdog_arms = 0;
  int watchdog_interval = 0;
  std::chrono::steady_clock::time_point last_arm;
};

// Records every message box while it lives.
class MessageRecorder final : public MessageBoxPresenter {
 public:
  MessageRecorder() { SetMessageBoxPresenter(this); }
  ~MessageRecorder() override { SetMessageBoxPresenter(nullptr); }
  int Show(const WideText& text, const WideText& caption, unsigned flags) override;
  std::vector<MessageRecord> boxes;
};

}  // namespace vistrel::test
