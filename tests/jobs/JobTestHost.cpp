/*
 * Keeps what a job shows in lists that a test reads afterwards, with texts converted to UTF-8.
 * Questions and message boxes return a ready answer at once, so a job never waits for a person
 * while RunJob runs the loop.
 */
#include "JobTestHost.h"

namespace vistrel::test {

void JobTestHost::BeginProgress(const ByteString& status, int maximum, int mode) {
  ++begin_progress;
  begin_mode = mode;
  statuses.emplace_back(status, "");
  maximums.push_back(maximum);
  // Other modes keep the earlier log lines; statuses and maximums grow on every call and are not
  // cleared here.
  if (mode == 1) log.clear();
}

void JobTestHost::EndProgress() { ++end_progress; }

void JobTestHost::ShowStatus(const ByteString& first, const ByteString& second) {
  statuses.emplace_back(first, second);
}

void JobTestHost::ShowLogOnRichEdit(const WideText& text, bool error) {
  log.push_back({WideToUtf8(text), error});
}

int JobTestHost::AskQuestion(const WideText& text, const WideText& caption, unsigned flags) {
  questions.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text) + "|" + std::to_string(flags));
  return answer;
}

bool JobTestHost::RunJob(const DownloadJob& job, int64_t max_ms) {
  return loop_.RunUntil([&job] { return !job.Active(); }, max_ms);
}

int MessageRecorder::Show(const WideText& text, const WideText& /*caption*/, unsigned flags) {
  boxes.push_back({WideToUtf8(text), flags, std::chrono::steady_clock::now()});
  return kAnswerOk;
}

}  // namespace vistrel::test
