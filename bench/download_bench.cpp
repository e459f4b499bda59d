// Download jobs against the virtual display at true line pacing both ways (10 bits a byte at the
// rate the line runs at): a file of 100 KiB, one of 1 MiB (as the firmware) and the whole Font
// Download, each in the default mode and in fast mode at 115200 baud, and in fast mode at a faster
// link rate. Prints each job's wall time with its two floors (JobFloors.h, at the job's own rate)
// and the ratios to them, and the tool's own processor time as a share of the wall time with its
// context switches. The default mode is measured against the pause floor, fast mode against the
// line floor.
//
// The display runs in a process of its own that is not this program's child (it is started
// through a child that leaves at once), so neither getrusage here nor /usr/bin/time around this
// program counts it. Needs the virtual display and the fonts library linked.
//
//   download_bench [100k|1m|fonts] [default|fast] [RATE]
//   (every combination at 115200 when not given; RATE, a link rate, with fast only)

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "JobFloors.h"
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
using bench::JobShape;

constexpr int kOperatorBaud = 9600;

class BenchHost final : public LoopJobHost {
 public:
  BenchHost() : LoopJobHost(loop_) {}
  void BeginProgress(const ByteString&, int, int) override {}
  void EndProgress() override {}
  void SetProgress(int) override {}
  void SetProgressMax(int) override {}
  void ShowStatus(const ByteString&, const ByteString&) override {}
  void ShowLogOnRichEdit(const WideText&, bool) override {}
  void ShowNotice(const WideText&, bool) override {}
  void FileEnded(const FileReport&) override {}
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

struct Usage {
  double cpu_seconds = 0;
  long voluntary = 0;    // context switches the tool asked for (its waits)
  long involuntary = 0;  // context switches the scheduler imposed
};

Usage UsageNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

template <typename Start>
void Measure(const char* name, bool fast, int rate, const JobShape& shape, Start start) {
  BenchHost host;
  LastMessage message;
  DownloadJobOptions options{BuiltinFontStream, kWatchdogIntervalMs};
  options.fast_transfer = fast;
  options.link_rate = rate;
  DownloadJob job(host, std::move(options));
  host.Attach(&job);
  const Usage before = UsageNow();
  const auto wall_before = std::chrono::steady_clock::now();
  start(job);
  host.loop_.RunUntil([&job] { return !job.Active(); }, 4LL * 3600 * 1000);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const Usage after = UsageNow();
  bench::LineRates rates;
  rates.transfer_baud = job.TransferRate();
  const double pause_floor = bench::PauseFloorMs(shape, rates) / 1000;
  const double line_floor = bench::LineFloorMs(shape, rates) / 1000;
  std::printf(
      "%-14s %-7s %6d baud  wall %8.2f s  pause floor %8.2f s: %.3f  line floor %8.2f s: %.3f  "
      "cpu %.2f %% (%ld voluntary, %ld involuntary switches)  %s\n",
      name, fast ? "fast" : "default", rates.transfer_baud, wall, pause_floor, wall / pause_floor,
      line_floor, wall / line_floor, 100 * (after.cpu_seconds - before.cpu_seconds) / wall,
      after.voluntary - before.voluntary, after.involuntary - before.involuntary,
      message.text.c_str());
  std::fflush(stdout);
}

// The display's process: plays the display until the bench closes the pipe (or goes away).
[[noreturn]] void RunDisplay(int to_bench, int from_bench) {
  vdisplay::VirtualDisplayOptions options;
  options.name = "BENCH" + std::to_string(getpid());
  options.baud_rate = kOperatorBaud;
  vdisplay::VirtualDisplay display(options);
  vdisplay::AddProtocolHandlers(display, options);
  std::string error;
  const std::string line = display.Start(error) ? display.PortPath() + "\n" : "\n";
  if (write(to_bench, line.data(), line.size()) < 0) _exit(1);
  close(to_bench);
  for (;;) {
    pollfd entry{from_bench, POLLIN, 0};
    if (poll(&entry, 1, 1000) != 0) break;  // data, end of file or an error: the bench is done
  }
  display.Stop();
  _exit(0);
}

// Starts the display through a child that leaves at once, so the display is not this program's
// child and its usage is never added to this program's. Returns its port's path.
std::string StartDisplayProcess(int& keep) {
  int up[2], down[2];
  if (pipe(up) != 0 || pipe(down) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      close(up[0]);
      close(down[1]);
      RunDisplay(up[1], down[0]);
    }
    _exit(0);
  }
  close(up[1]);
  close(down[0]);
  int status = 0;
  waitpid(child, &status, 0);
  keep = down[1];
  std::string path;
  char c = 0;
  pollfd entry{up[0], POLLIN, 0};
  while (poll(&entry, 1, 10000) > 0 && read(up[0], &c, 1) == 1 && c != '\n') path += c;
  close(up[0]);
  return path;
}

std::string WriteFile(size_t size, const std::string& tag) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vistrel_bench_" + std::to_string(getpid()) + "_" + tag + ".bin"))
                               .string();
  std::ofstream file(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) file.put(static_cast<char>(i * 13 + i / 256));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only_job = argc > 1 ? argv[1] : "";
  const std::string only_mode = argc > 2 ? argv[2] : "";
  const int rate = argc > 3 ? std::atoi(argv[3]) : kTransferBaudRate;
  if (rate < kTransferBaudRate || (rate > kTransferBaudRate && only_mode != "fast")) {
    std::fprintf(stderr, "download_bench: a link rate of 115200 or more, with fast only\n");
    return 2;
  }
  int keep = -1;
  const std::string port = StartDisplayProcess(keep);
  if (port.empty()) {
    std::fprintf(stderr, "download_bench: the virtual display did not start\n");
    return 1;
  }
  CurrentPortName = Utf8ToWide(port);
  CurrentBaudRate = kOperatorBaud;

  // 100 KiB into Picture_1; 1 MiB as the firmware, the only row with room for it.
  constexpr int kPicture1 = 80;
  struct FileJob {
    const char* key;
    const char* name;
    size_t size;
    int position;
  };
  const FileJob files[] = {{"100k", "100 KiB file", 100 << 10, kPicture1},
                           {"1m", "1 MiB firmware", 1 << 20, kFirmwarePosition}};

  JobShape fonts_job;
  for (int p = 1; p <= kLastFontPosition; ++p) {
    const TFlashFiles& row = FlashFileAt(p);
    const size_t length = BuiltinFontFor(row.DisplayName).size();
    if (IsAcceptedByDisplay(row) && length > 0) fonts_job.lengths.push_back(length);
  }
  fonts_job.positions = kLastFontPosition + 1;  // every font row and the end mark

  for (const bool fast : {false, true}) {
    if (!only_mode.empty() && only_mode != (fast ? "fast" : "default")) continue;
    for (const FileJob& file : files) {
      if (!only_job.empty() && only_job != file.key) continue;
      const std::string path = WriteFile(file.size, file.key);
      // The row's position (not the firmware's) and the end mark are model-queried.
      const bool firmware = file.position == kFirmwarePosition;
      const JobShape shape{{file.size}, firmware ? 1 : 2, firmware};
      Measure(file.name, fast, rate, shape, [&](DownloadJob& job) {
        job.btn_CharacterSetDownSingleClick(file.position - 1, path);
      });
      std::filesystem::remove(path);
    }
    if (only_job.empty() || only_job == "fonts") {
      Measure("Font Download", fast, rate, fonts_job,
              [](DownloadJob& job) { job.btn_CharacterSetDownAllClick(); });
    }
  }
  close(keep);  // the display sees the end of its pipe and stops
  return 0;
}
