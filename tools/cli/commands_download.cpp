// The download jobs of the service page: one file into a catalogue row, and the built-in fonts
// into every font row. Each runs the window's job steps on the core's event loop; the terminal
// shows a progress line, the per-file log lines and the summary, or with --json one JSON object
// of the outcome. Failures (the red log lines, the error boxes) go to standard error.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "CliArgs.h"
#include "CliCommand.h"
#include "FileCheck.h"
#include "Interruption.h"
#include "StandardOutput.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/FlashSpace.h"
#include "fonts/BuiltinFonts.h"
#include "protocol/DownloadJob.h"
#include "protocol/LinkRate.h"
#include "protocol/LoopJobHost.h"
#include "protocol/TransferFrames.h"
#include "serial/PortHandles.h"
#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel::cli {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A job ends by itself (its summary, a failure or the watchdog); this only bounds the wait.
constexpr int64_t kLongestJobMs = 4LL * 60 * 60 * 1000;
constexpr auto kProgressRedraw = std::chrono::milliseconds(200);

// What a job showed besides its progress, kept for the JSON outcome.
struct JobRecord {
  bool json = false;
  nlohmann::ordered_json log = nlohmann::ordered_json::array();
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  std::string summary;
  std::vector<FileReport> files;
};

// "8F3A": a CRC-16 as the trace writes bytes.
std::string CrcText(uint16_t crc) {
  return BytesToHex(ByteString{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)});
}

nlohmann::ordered_json FileJson(const FileReport& file) {
  return {{"row", std::string(FlashFileAt(file.position).DisplayName)},
          {"bytes", file.bytes},
          {"crc", CrcText(file.crc)},
          {"display_crc", file.display_crc ? nlohmann::ordered_json(CrcText(*file.display_crc))
                                           : nlohmann::ordered_json(nullptr)},
          {"confirmed", file.confirmed},
          {"blocks_sent", file.last_block},
          {"blocks", file.block_count}};
}

// Prints what the window would show: the status and bar as one terminal line, the log lines, and
// the message boxes (errors on standard error).
class TerminalJobHost final : public LoopJobHost {
 public:
  explicit TerminalJobHost(JobRecord& record)
      : LoopJobHost(loop_), record_(record), terminal_(isatty(STDERR_FILENO) != 0) {}

  void BeginProgress(const ByteString& status, int maximum, int /*mode*/) override {
    status_ = status;
    NewFile(maximum);
  }
  void EndProgress() override { ClearLine(); }
  void SetProgress(int position) override {
    position_ = position;
    DrawLine(false);
  }
  void SetProgressMax(int maximum) override { NewFile(maximum); }
  void ShowStatus(const ByteString& first, const ByteString& second) override {
    status_ = first + (second.empty() ? "" : " (" + second + ")");
    DrawLine(true);
  }
  // The job's rate and time left, as it works them out once a second.
  void ShowFigures(const JobFigures& figures) override {
    figures_ = figures;
    DrawLine(false);
  }
  // A failed file's line (red in the window) goes to standard error.
  void ShowLogOnRichEdit(const WideText& text, bool error) override {
    ClearLine();
    record_.log.push_back({{"text", WideToUtf8(text)}, {"error", error}});
    if (record_.json && !error) return;
    const bool red = error && terminal_;
    // A log line that cannot be written stops the job (StandardOutput.h).
    (error ? std::cerr : std::cout)
        << (red ? "\x1b[31m" : "") << WideToUtf8(text) << (red ? "\x1b[0m" : "") << std::endl;
  }
  // A line the log has shown is on standard error already (a failed file's lines are errors).
  void ShowNotice(const WideText& text, bool logged) override {
    if (logged) return;
    ClearLine();
    std::cerr << WideToUtf8(text) << std::endl;
  }
  // A row that is no font row gets no log line for a CRC the display did not confirm: the tool
  // says it here, before the line of what the row now holds.
  void FileEnded(const FileReport& report) override {
    record_.files.push_back(report);
    if (report.confirmed || !report.display_crc || IsFontRow(report.position)) return;
    ClearLine();
    std::cerr << FlashFileAt(report.position).DisplayName
              << " [Failed]:CRC check error (the display's CRC-16 is "
              << CrcText(*report.display_crc) << ")" << std::endl;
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
  }

  // "Download CP850 (3 of  76)  block 12 of 400  11204 B/s  9 s left": the job's rate and time
  // left once it has measured them.
  void DrawLine(bool force) {
    if (!terminal_) return;
    const SteadyClock::time_point now = SteadyClock::now();
    if (!force && now - last_draw_ < kProgressRedraw) return;
    last_draw_ = now;
    std::string line = status_;
    if (position_ > 0) {
      line += "  block " + std::to_string(position_) + " of " + std::to_string(maximum_);
      if (figures_.bytes_per_second && figures_.seconds_left) {
        line += "  " + std::to_string(*figures_.bytes_per_second) + " B/s  " +
                std::to_string(*figures_.seconds_left) + " s left";
      }
    }
    std::cerr << "\r\x1b[K" << line << std::flush;
    line_shown_ = true;
  }

  JobEventLoop loop_;
  JobRecord& record_;
  const bool terminal_;
  bool line_shown_ = false;
  ByteString status_;
  int maximum_ = 0;
  int position_ = 0;
  JobFigures figures_;
  SteadyClock::time_point last_draw_{};
};

// The message boxes of a job: the summary on standard output (in the JSON object with --json),
// failures on standard error.
class TerminalMessages final : public MessageBoxPresenter {
 public:
  TerminalMessages(TerminalJobHost& host, JobRecord& record) : host_(host), record_(record) {
    SetMessageBoxPresenter(this);
  }
  ~TerminalMessages() override { SetMessageBoxPresenter(nullptr); }
  int Show(const WideText& text, const WideText& /*caption*/, unsigned flags) override {
    host_.ClearLine();
    const std::string utf8 = WideToUtf8(text);
    if ((flags & 0xF0) == kBoxIconError) {
      std::cerr << utf8 << std::endl;
      record_.errors.push_back(utf8);
    } else {
      record_.summary = utf8;
      if (!record_.json) std::cout << utf8 << std::endl;
    }
    return kAnswerOk;
  }

 private:
  TerminalJobHost& host_;
  JobRecord& record_;
};

std::vector<std::string> RowNames() {
  std::vector<std::string> names;
  for (int p = 1; p <= kFlashFileCount; ++p) names.emplace_back(FlashFileAt(p).DisplayName);
  return names;
}

// Position 1..93 of the catalogue row named as the validator spelled it.
int PositionNamed(const std::string& name) {
  for (int p = 1; p <= kFlashFileCount; ++p) {
    if (FlashFileAt(p).DisplayName == name) return p;
  }
  return 0;
}

std::unique_ptr<std::istream> FontStream(std::string_view name) { return BuiltinFontStream(name); }

// A started job's outcome once it has ended.
struct JobOutcome {
  bool ended = false;
  int succeeded = 0;
  int failed = 0;
  JobRecord record;

  bool fast_transfer = false;
  int link_rate = 0;  // the rate the files went at; 0 when the job did not get that far

  bool Completed() const { return ended && !record.summary.empty() && record.errors.empty(); }
  nlohmann::ordered_json Json() const {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const FileReport& file : record.files) files.push_back(FileJson(file));
    return {{"completed", Completed()},
            {"succeeded", succeeded},
            {"failed", failed},
            {"summary", record.summary},
            {"log", record.log},
            {"errors", record.errors},
            {"files", files},
            {"fast_transfer", fast_transfer},
            {"link_rate",
             link_rate == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(link_rate)}};
  }
};

// The failure message of a job stopped by an interruption or by an output nobody takes (the
// reason of that comes at the end, StandardOutput.h).
WideText StopReason() { return StandardOutputFailed() ? u"download stopped" : u"interrupted"; }

// How a download runs: --json, --fast or fast_transfer=1 in vistrel.ini, and --link-rate.
struct JobMode {
  bool json = false;
  bool fast = false;
  int link_rate = kTransferBaudRate;

  bool Fast() const { return fast || Config().fast_transfer; }
};

// A link rate above the transfer rate is for the fast transfer mode only, and must be one the
// port takes: either is a usage error before anything is sent. 0 when the mode is right.
int CheckLinkRate(const CLI::App& command, const JobMode& mode) {
  if (mode.link_rate <= kTransferBaudRate) return 0;
  if (!mode.Fast()) {
    return UsageError(command, "--link-rate above " + std::to_string(kTransferBaudRate) +
                                   " needs the fast transfer mode (--fast, or fast_transfer=1 in "
                                   "vistrel.ini)");
  }
  if (CheckPortTakesRate(CurrentPortName, mode.link_rate) == PortRateCheck::kRefused) {
    return UsageError(command, "the serial port " + EscapeControls(WideToUtf8(CurrentPortName)) +
                                   " does not take " + std::to_string(mode.link_rate) + " baud");
  }
  return 0;
}

template <typename Start>
JobOutcome RunJob(JobMode mode, Start start) {
  JobOutcome outcome;
  outcome.record.json = mode.json;
  outcome.fast_transfer = mode.Fast();
  TerminalJobHost host(outcome.record);
  TerminalMessages messages(host, outcome.record);
  DownloadJobOptions options{FontStream, kWatchdogIntervalMs};
  options.fast_transfer = outcome.fast_transfer;
  options.link_rate = mode.link_rate;
  DownloadJob job(host, std::move(options));
  host.Attach(&job);
  if (InterruptionSignal() != 0) return JobOutcome{};
  // The job's steps run on this thread. The stop cuts short the step the job is in (its waits
  // look at it, ExchangeStop.h), and is queued to the loop for a job that waits for the display's
  // frames; either acts only on a job that has not ended by itself meanwhile.
  const OnInterruption stop([&host, &job] {
    job.RequestStop(StopReason());
    host.EventLoop().Post([&job] { job.StopJob(StopReason()); });
  });
  start(job);
  outcome.ended = host.EventLoop().RunUntil([&job] { return !job.Active(); }, kLongestJobMs);
  if (outcome.ended && !job.EndedByStop()) DownloadEndedBeforeInterruption();
  host.ClearLine();
  outcome.link_rate = job.TransferRate();
  outcome.succeeded = job.State().Statistics_S;
  outcome.failed = job.State().Statistics_F;
  if (!outcome.ended) std::cerr << "vistrel-cli: the job did not end within 4 hours\n";
  if (mode.json) std::cout << outcome.Json().dump(2) << "\n";
  return outcome;
}

struct DownloadArgs {
  std::string row;
  std::string file;
  bool json = false;
  int link_rate = kTransferBaudRate;
};

int RunDownload(const CLI::App& command, const DownloadArgs& args, bool fast) {
  const JobMode mode{args.json, fast, args.link_rate};
  const int position = PositionNamed(args.row);
  if (!IsAcceptedByDisplay(FlashFileAt(position))) {
    return UsageError(command, "the display takes no file at the row " + args.row);
  }
  std::string problem;
  if (!CheckInputFile(args.file, 1, UINTMAX_MAX, problem)) {
    return Fail(Utf8ToWide("cannot download " + problem));
  }
  // A file larger than its row's space would overwrite the rows after it in the display's flash.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(PathFromUtf8(args.file), ec);
  if (!ec && size > FlashRowSpace(position))
    return Fail(FileTooLargeForRow(position, args.file, size));
  if (const int usage = CheckLinkRate(command, mode); usage != 0) return usage;
  const JobOutcome outcome = RunJob(mode, [&](DownloadJob& job) {
    job.btn_CharacterSetDownSingleClick(position - 1, args.file);
  });
  // The result line: what was sent, as the display's CRC was compared with it.
  const FileReport* sent = outcome.record.files.empty() ? nullptr : &outcome.record.files.back();
  if (sent != nullptr && sent->display_crc && !args.json) {
    std::cout << args.row << ": " << sent->bytes << " bytes sent, CRC-16 " << CrcText(sent->crc)
              << std::endl;
  }
  // The one file asked for must have been confirmed by the display. A failed file has said why
  // (the log's lines, FileEnded), and so has a job that failed on its way.
  if (outcome.Completed() && outcome.succeeded == 1) return kExitOk;
  if (outcome.Completed() && outcome.failed == 0) {
    std::cerr << args.row << ": nothing was written (" << EscapeControls(args.file)
              << " could not be read)\n";
  }
  return kExitFailed;
}

int RunDownloadFonts(const CLI::App& command, JobMode mode) {
  if (const int usage = CheckLinkRate(command, mode); usage != 0) return usage;
  const JobOutcome outcome =
      RunJob(mode, [](DownloadJob& job) { job.btn_CharacterSetDownAllClick(); });
  if (outcome.Completed() && outcome.failed == 0 && outcome.succeeded > 0) return kExitOk;
  if (outcome.Completed() && outcome.failed > 0) {
    std::cerr << "vistrel-cli download-fonts: " << outcome.failed << " of "
              << outcome.failed + outcome.succeeded << " fonts failed\n";
  } else if (outcome.Completed()) {
    std::cerr << "vistrel-cli download-fonts: no font was written\n";
  }
  return kExitFailed;
}

// --link-rate RATE of both download commands.
void AddLinkRateOption(CLI::App& command, int& link_rate) {
  command
      .add_option("--link-rate", link_rate,
                  "the line's rate for the files in the fast transfer mode (default 115200; "
                  "230400, 460800 or 921600 where the display and the port take them): the "
                  "display is asked for its model at the new rate, and the download goes on at "
                  "115200 or at the operator's rate when it does not answer there")
      ->type_name("RATE")
      ->transform(LinkBaudRate());
}

}  // namespace

void AddDownloadCommands(CommandTable& table, std::shared_ptr<const ProgramOptions> options) {
  auto args = std::make_shared<DownloadArgs>();
  auto download = std::make_shared<CLI::App*>(nullptr);
  *download = &table.Add(
      "download", "write FILE into the display's flash at the catalogue row ROW",
      {"download [--json] [--link-rate RATE] ROW FILE",
       "  vistrel-cli --port COM3 download Picture_1 shop.jpg\n"
       "  vistrel-cli --port COM3 --fast download firmware firmware.bin --json\n"
       "  vistrel-cli --port COM3 --fast download --link-rate 921600 CP437 cp437.bin\n"},
      [args, download, options] { return RunDownload(**download, *args, options->fast); });
  (*download)
      ->add_option("ROW", args->row, "a catalogue row: " + JoinNames(RowNames()))
      ->required()
      ->transform(OneOf(RowNames(), "catalogue row"));
  (*download)->add_option("FILE", args->file, "the file, sent byte for byte")->required();
  (*download)->add_flag("--json", args->json, "print the outcome as one JSON object");
  AddLinkRateOption(**download, args->link_rate);

  auto fonts = std::make_shared<JobMode>();
  auto fonts_command = std::make_shared<CLI::App*>(nullptr);
  *fonts_command =
      &table.Add("download-fonts", "write every built-in font into its font row",
                 {"download-fonts [--json] [--link-rate RATE]",
                  "  vistrel-cli --port COM3 --fast download-fonts\n"
                  "  vistrel-cli --port COM3 --fast download-fonts --link-rate 921600\n"},
                 [fonts, fonts_command, options] {
                   JobMode mode = *fonts;
                   mode.fast = options->fast;
                   return RunDownloadFonts(**fonts_command, mode);
                 });
  (*fonts_command)->add_flag("--json", fonts->json, "print the outcome as one JSON object");
  AddLinkRateOption(**fonts_command, fonts->link_rate);
}

}  // namespace vistrel::cli
