// Download jobs against the virtual display at true 115200-baud pacing both ways: a 1 MiB file and
// the whole Font Download, each in the default mode and in fast mode, in one run. Prints each
// job's wall time against two floors, as ratios, and the tool's own CPU time as a share of the
// wall time:
//
//   pause floor  every pause the job prescribes (the handshake's 300 ms, 200 ms of model query at
//                the start and at each queue position, the switch's 600 ms, 400 ms of set-up and
//                pauses per file, 100 ms at the end, and the receive thread's 50 ms before each
//                frame), with the line time that runs outside them: a frame's line time counts
//                only where it is longer than the thread's pause that hides it.
//   line floor   the line's own time of every transfer (start, requests, block frames,
//                completion; 10 bits a byte) with only the pauses that remain in fast mode.
//
// The default mode is measured against the pause floor, fast mode against the line floor; both
// ratios are printed for each run. The display runs in a child process, so getrusage counts the
// tool alone. Needs the virtual display and the fonts library linked.
//
//   download_bench [file|fonts] [default|fast]   (every combination when not given)

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProtocolHandlers.h"
#include "VirtualDisplay.h"
#include "catalogue/FlashCatalogue.h"
#include "fonts/BuiltinFonts.h"
#include "protocol/DownloadJob.h"
#include "protocol/LoopJobHost.h"
#include "serial/PortHandles.h"
#include "support/untUtils.h"

namespace {

using namespace vistrel;

constexpr int kOperatorBaud = 9600;
constexpr double kBitsPerByte = 10;
// Bytes on the line during a file's transfer.
constexpr double kStartBytes = 5;
constexpr double kRequestBytes = 16;
constexpr double kBlockFrameBytes = 274;
constexpr double kCompleteBytes = 16;
// Pauses of a job, in ms.
constexpr double kHandshakePause = 300;
constexpr double kModelQueryPauses = 100 + 100;  // the query's wait, then FindDevice's
constexpr double kSwitchPauses = 500 + 100;
constexpr double kPerFilePauses = 100 + 200 + 100;  // before set-up, set-up's wait, before start
constexpr double kEndPause = 100;
constexpr double kThreadPause = 50;

double WireMs(double bytes, int baud) { return bytes * kBitsPerByte * 1000 / baud; }

// What a job does: the files it announces and the queue positions it model-queries (every
// queued row, sent or not, and the end mark).
struct JobShape {
  std::vector<size_t> lengths;
  int positions = 0;
};

double KeptPausesMs(const JobShape& job) {
  return kHandshakePause + kModelQueryPauses + kSwitchPauses + job.positions * kModelQueryPauses +
         static_cast<double>(job.lengths.size()) * kPerFilePauses + kEndPause;
}

double Blocks(size_t length) { return static_cast<double>((length + 255) / 256); }

double PauseFloorMs(const JobShape& job) {
  double ms = KeptPausesMs(job);
  const double first_frame = WireMs(kStartBytes + kRequestBytes, kTransferBaudRate);
  const double next_frame = WireMs(kBlockFrameBytes + kRequestBytes, kTransferBaudRate);
  for (size_t length : job.lengths) {
    ms += std::max(kThreadPause, first_frame) + Blocks(length) * std::max(kThreadPause, next_frame);
  }
  return ms;
}

double LineFloorMs(const JobShape& job) {
  double ms = KeptPausesMs(job);
  for (size_t length : job.lengths) {
    const double blocks = Blocks(length);
    ms += WireMs(kStartBytes + blocks * (kRequestBytes + kBlockFrameBytes) + kCompleteBytes,
                 kTransferBaudRate);
  }
  return ms;
}

class BenchHost final : public LoopJobHost {
 public:
  BenchHost() : LoopJobHost(loop_) {}
  void BeginProgress(const ByteString&, int, int) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  void SetProgressMax(int) override {}
  void ShowStatus(const ByteString&, const ByteString&) override {}
  void ShowElapsed(const ByteString&) override {}
  void ShowLogOnRichEdit(const WideText&, bool) override {}
  int AskQuestion(const WideText&, const WideText&, unsigned) override { return kAnswerNo; }
  void DisableControls() override {}
  void EnableControls() override {}
  JobEventLoop loop_;
};

class LastMessage final : public MessageBoxPresenter {
 public:
  LastMessage() { SetMessageBoxPresenter(this); }
  ~LastMessage() override { SetMessageBoxPresenter(nullptr); }
  int Show(const WideText& message, const WideText&, unsigned) override {
    text = WideToUtf8(message);
    return kAnswerOk;
  }
  std::string text;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename Start>
void Measure(const char* name, bool fast, const JobShape& shape, Start start) {
  BenchHost host;
  LastMessage message;
  DownloadJobOptions options{BuiltinFontStream, kWatchdogIntervalMs};
  options.fast_transfer = fast;
  DownloadJob job(host, std::move(options));
  host.Attach(&job);
  const double cpu_before = CpuSeconds();
  const auto wall_before = std::chrono::steady_clock::now();
  start(job);
  host.loop_.RunUntil([&job] { return !job.Active(); }, 4LL * 3600 * 1000);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const double cpu = CpuSeconds() - cpu_before;
  const double pause_floor = PauseFloorMs(shape) / 1000;
  const double line_floor = LineFloorMs(shape) / 1000;
  std::printf(
      "%-14s %-7s wall %8.2f s  pause floor %8.2f s: %.3f  line floor %8.2f s: %.3f  "
      "cpu %.2f %%  %s\n",
      name, fast ? "fast" : "default", wall, pause_floor, wall / pause_floor, line_floor,
      wall / line_floor, 100 * cpu / wall, message.text.c_str());
  std::fflush(stdout);
}

// The display's process: plays the display until the parent closes the pipe (or goes away).
[[noreturn]] void RunDisplay(int to_parent, int from_parent) {
  vdisplay::VirtualDisplayOptions options;
  options.name = "BENCH" + std::to_string(getpid());
  options.baud_rate = kOperatorBaud;
  vdisplay::VirtualDisplay display(options);
  vdisplay::AddProtocolHandlers(display, options);
  std::string error;
  const std::string line = display.Start(error) ? display.PortPath() + "\n" : "\n";
  if (write(to_parent, line.data(), line.size()) < 0) _exit(1);
  for (;;) {
    pollfd entry{from_parent, POLLIN, 0};
    if (poll(&entry, 1, 1000) != 0) break;  // data or end of file: the parent is done
    if (getppid() == 1) break;
  }
  display.Stop();
  _exit(0);
}

std::string StartDisplayProcess(pid_t& child, int& keep) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return {};
  child = fork();
  if (child == 0) {
    close(up[0]);
    close(down[1]);
    RunDisplay(up[1], down[0]);
  }
  close(up[1]);
  close(down[0]);
  keep = down[1];
  std::string path;
  char c = 0;
  pollfd entry{up[0], POLLIN, 0};
  while (poll(&entry, 1, 10000) > 0 && read(up[0], &c, 1) == 1 && c != '\n') path += c;
  close(up[0]);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only_job = argc > 1 ? argv[1] : "";
  const std::string only_mode = argc > 2 ? argv[2] : "";
  pid_t child = -1;
  int keep = -1;
  const std::string port = StartDisplayProcess(child, keep);
  if (port.empty()) {
    std::fprintf(stderr, "download_bench: the virtual display did not start\n");
    return 1;
  }
  CurrentPortName = Utf8ToWide(port);
  CurrentBaudRate = kOperatorBaud;

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vistrel_bench_" + std::to_string(getpid()) + ".bin"))
                               .string();
  const size_t size = 1 << 20;
  {
    std::ofstream file(path, std::ios::binary);
    for (size_t i = 0; i < size; ++i) file.put(static_cast<char>(i * 13 + i / 256));
  }
  constexpr int kPicture1 = 80;
  const JobShape file_job{{size}, 2};  // Picture_1 and the end mark

  JobShape fonts_job;
  for (int p = 1; p <= kLastFontPosition; ++p) {
    const TFlashFiles& row = FlashFileAt(p);
    const size_t length = BuiltinFontFor(row.DisplayName).size();
    if (IsAcceptedByDisplay(row) && length > 0) fonts_job.lengths.push_back(length);
  }
  fonts_job.positions = kLastFontPosition + 1;  // every font row and the end mark

  for (const bool fast : {false, true}) {
    if (!only_mode.empty() && only_mode != (fast ? "fast" : "default")) continue;
    if (only_job.empty() || only_job == "file") {
      Measure("1 MiB file", fast, file_job,
              [&](DownloadJob& job) { job.btn_CharacterSetDownSingleClick(kPicture1 - 1, path); });
    }
    if (only_job.empty() || only_job == "fonts") {
      Measure("Font Download", fast, fonts_job,
              [](DownloadJob& job) { job.btn_CharacterSetDownAllClick(); });
    }
  }
  std::filesystem::remove(path);
  close(keep);
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
