// The download jobs of the service page: one file into a catalogue row, and the built-in fonts
// into every font row. Each runs the window's job steps on the core's event loop; the terminal
// shows a progress line, the per-file log lines and the summary.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "Interruption.h"
#include "catalogue/FlashCatalogue.h"
#include "fonts/BuiltinFonts.h"
#include "protocol/DownloadJob.h"
#include "protocol/LoopJobHost.h"
#include "protocol/TransferFrames.h"
#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

using Args = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

// A job ends by itself (its summary, a failure or the watchdog); this only bounds the wait.
constexpr int64_t kLongestJobMs = 4LL * 60 * 60 * 1000;
constexpr auto kProgressRedraw = std::chrono::milliseconds(200);

// Prints what the window would show: the status and bar as one terminal line, the log lines, and
// the message boxes (errors on standard error).
class TerminalJobHost final : public LoopJobHost {
 public:
  TerminalJobHost() : LoopJobHost(loop_), terminal_(isatty(STDERR_FILENO) != 0) {}

  void BeginProgress(const ByteString& status, int maximum, int /*mode*/) override {
    status_ = status;
    NewFile(maximum);
  }
  void EndProgress() override { ClearLine(); }
  void SetProgress(int position) override {
    position_ = position;
    if (first_block_ == SteadyClock::time_point{}) first_block_ = SteadyClock::now();
    DrawLine(false);
  }
  void SetProgressMax(int maximum) override { NewFile(maximum); }
  void ShowStatus(const ByteString& first, const ByteString& second) override {
    status_ = first + (second.empty() ? "" : " (" + second + ")");
    DrawLine(true);
  }
  void ShowElapsed(const ByteString& /*text*/) override {}
  void ShowLogOnRichEdit(const WideText& text, bool error) override {
    ClearLine();
    std::cout << (error && terminal_ ? "\x1b[31m" : "") << WideToUtf8(text)
              << (error && terminal_ ? "\x1b[0m" : "") << std::endl;
    if (!std::cout) NoteClosedOutput();  // nobody reads the log any more: stop the job cleanly
  }
  int AskQuestion(const WideText& /*text*/, const WideText& /*caption*/,
                  unsigned /*flags*/) override {
    return kAnswerNo;  // the command-line tool asks nothing: formatting has its own command
  }
  void DisableControls() override {}
  void EnableControls() override {}

  void ClearLine() {
    if (terminal_ && line_shown_) std::cerr << "\r\x1b[K" << std::flush;
    line_shown_ = false;
  }
  JobEventLoop& EventLoop() { return loop_; }

 private:
  void NewFile(int maximum) {
    maximum_ = maximum;
    position_ = 0;
    first_block_ = {};
  }

  // "Download CP850 (3 of  76)  block 12 of 400  11204 B/s  9 s left"
  void DrawLine(bool force) {
    if (!terminal_) return;
    const SteadyClock::time_point now = SteadyClock::now();
    if (!force && now - last_draw_ < kProgressRedraw) return;
    last_draw_ = now;
    std::string line = status_;
    if (position_ > 0) {
      line += "  block " + std::to_string(position_) + " of " + std::to_string(maximum_);
      const double seconds = std::chrono::duration<double>(now - first_block_).count();
      if (seconds > 0.5 && position_ > 1) {
        const double rate = (position_ - 1) * kBlockSize / seconds;
        const double left = std::max(0, maximum_ - position_) * kBlockSize / rate;
        line += "  " + std::to_string(static_cast<long>(rate)) + " B/s  " +
                std::to_string(static_cast<long>(left + 0.5)) + " s left";
      }
    }
    std::cerr << "\r\x1b[K" << line << std::flush;
    line_shown_ = true;
  }

  JobEventLoop loop_;
  const bool terminal_;
  bool line_shown_ = false;
  ByteString status_;
  int maximum_ = 0;
  int position_ = 0;
  SteadyClock::time_point first_block_{};
  SteadyClock::time_point last_draw_{};
};

// The message boxes of a job: the summary on standard output, failures on standard error.
class TerminalMessages final : public MessageBoxPresenter {
 public:
  explicit TerminalMessages(TerminalJobHost& host) : host_(host) { SetMessageBoxPresenter(this); }
  ~TerminalMessages() override { SetMessageBoxPresenter(nullptr); }
  int Show(const WideText& text, const WideText& /*caption*/, unsigned flags) override {
    host_.ClearLine();
    const bool error = (flags & 0xF0) == kBoxIconError;
    (error ? std::cerr : std::cout) << WideToUtf8(text) << std::endl;
    errors_ += error ? 1 : 0;
    return kAnswerOk;
  }
  int errors() const { return errors_; }

 private:
  TerminalJobHost& host_;
  int errors_ = 0;
};

// Position 1..93 of the catalogue row named (any case), or 0.
int PositionNamed(const std::string& name) {
  for (int p = 1; p <= kFlashFileCount; ++p) {
    if (EqualIgnoringCase(FlashFileAt(p).DisplayName, name)) return p;
  }
  return 0;
}

std::unique_ptr<std::istream> FontStream(std::string_view name) { return BuiltinFontStream(name); }

// Runs a started job to its end on the host's loop; the job's outcome.
struct JobOutcome {
  bool ended = false;
  int succeeded = 0;
  int failed = 0;
  int error_boxes = 0;
};

// The failure message of a job stopped by an interruption.
WideText StopReason() {
  return InterruptionSignal() == kSignalBrokenPipe ? u"standard output closed" : u"interrupted";
}

template <typename Start>
JobOutcome RunJob(Start start) {
  TerminalJobHost host;
  TerminalMessages messages(host);
  DownloadJob job(host, DownloadJobOptions{FontStream, kWatchdogIntervalMs});
  host.Attach(&job);
  if (InterruptionSignal() != 0) return JobOutcome{};
  // The job's steps run on this thread: the stop is queued to its loop.
  const OnInterruption stop(
      [&host, &job] { host.EventLoop().Post([&job] { job.StopJob(StopReason()); }); });
  start(job);
  JobOutcome outcome;
  outcome.ended = host.EventLoop().RunUntil([&job] { return !job.Active(); }, kLongestJobMs);
  host.ClearLine();
  outcome.succeeded = job.State().Statistics_S;
  outcome.failed = job.State().Statistics_F;
  outcome.error_boxes = messages.errors();
  return outcome;
}

int RunDownload(const Args& args) {
  const CliCommand& self = CommandNamed("download");
  if (args.size() != 2) return UsageError(self, "expected ROW and FILE");
  const int position = PositionNamed(args[0]);
  if (position == 0) return UsageError(self, "no catalogue row named " + args[0]);
  std::error_code error;
  if (!std::filesystem::is_regular_file(PathFromUtf8(args[1]), error)) {
    return Fail(Utf8ToWide("cannot read " + args[1]));
  }
  const JobOutcome outcome =
      RunJob([&](DownloadJob& job) { job.btn_CharacterSetDownSingleClick(position - 1, args[1]); });
  // The one file asked for must have been confirmed by the display.
  const bool ok = outcome.ended && outcome.error_boxes == 0 && outcome.succeeded == 1;
  return ok ? kExitOk : kExitFailed;
}

int RunDownloadFonts(const Args& args) {
  if (!args.empty()) return UsageError(CommandNamed("download-fonts"), "unexpected " + args[0]);
  const JobOutcome outcome = RunJob([](DownloadJob& job) { job.btn_CharacterSetDownAllClick(); });
  const bool ok =
      outcome.ended && outcome.error_boxes == 0 && outcome.failed == 0 && outcome.succeeded > 0;
  return ok ? kExitOk : kExitFailed;
}

const RegisterCliCommand kDownload({"download", "download ROW FILE",
                                    "write FILE into the display's flash at the catalogue row "
                                    "ROW (CP437, Picture_1, firmware, ...)",
                                    RunDownload});
const RegisterCliCommand kDownloadFonts({"download-fonts", "download-fonts",
                                         "write every built-in font into its font row",
                                         RunDownloadFonts});

}  // namespace
}  // namespace vistrel::cli
