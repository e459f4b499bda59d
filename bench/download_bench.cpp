// Download jobs against the virtual display at true 115200-baud pacing: a 1 MiB file and the whole
// Font Download. Prints each job's wall time against the floor the protocol sets, as a ratio, and
// the tool's own CPU time as a share of the wall time.
//
// The floor: the wire time of every byte both ways at 10 bits per byte (the opening exchanges at
// the operator's 9600 baud, the rest at 115200), plus every fixed pause of the job, including the
// receive thread's 50 ms pause before each wait that delivers a frame.
//
// The display runs in a child process, so getrusage(RUSAGE_SELF) counts the tool alone.
// Needs the virtual display and the fonts library linked (vistrel_vdisplay, vistrel_fonts).
//
//   download_bench [file|fonts]   (both when no argument is given)

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
// Bytes of each exchange on the line, both ways.
constexpr int kHandshakeBytes = 35 + 35;
constexpr int kModelQueryBytes = 4 + 10;  // the query, the model name and its 00
constexpr int kSpeedSwitchBytes = 7;
constexpr int kSetupBytes = 10 + 10;  // the set-up and its echo
constexpr int kStartBytes = 5;
constexpr int kRequestBytes = 16;
constexpr int kBlockFrameBytes = 274;
constexpr int kCompleteBytes = 16;
// Fixed pauses, in ms.
constexpr double kOpeningPauses = 500 + 100;
constexpr double kPerFilePauses = 100 + 100;  // before the announcement, before the start
constexpr double kEndPause = 100;
constexpr double kThreadPause = 50;

double WireMs(double bytes, int baud) { return bytes * kBitsPerByte * 1000 / baud; }

// The floor of a job that sends files of these lengths; `skipped` rows are only model-queried.
double FloorMs(const std::vector<size_t>& lengths, int skipped) {
  double ms = WireMs(kHandshakeBytes + kModelQueryBytes + kSpeedSwitchBytes, kOperatorBaud) +
              kOpeningPauses;
  for (size_t length : lengths) {
    const double blocks = static_cast<double>((length + 255) / 256);
    ms += WireMs(kModelQueryBytes + kSetupBytes + kStartBytes + kCompleteBytes, kTransferBaudRate);
    ms += WireMs(blocks * (kRequestBytes + kBlockFrameBytes), kTransferBaudRate);
    ms += kPerFilePauses + (blocks + 1) * kThreadPause;  // one thread cycle per frame received
  }
  ms += WireMs(skipped * kModelQueryBytes, kTransferBaudRate);
  ms += WireMs(kModelQueryBytes + kSpeedSwitchBytes, kTransferBaudRate) + kEndPause;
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
void Measure(const char* name, double floor_ms, Start start) {
  BenchHost host;
  LastMessage message;
  DownloadJob job(host, DownloadJobOptions{BuiltinFontStream, kWatchdogIntervalMs});
  host.Attach(&job);
  const double cpu_before = CpuSeconds();
  const auto wall_before = std::chrono::steady_clock::now();
  start(job);
  host.loop_.RunUntil([&job] { return !job.Active(); }, 4LL * 3600 * 1000);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const double cpu = CpuSeconds() - cpu_before;
  std::printf("%-14s wall %8.2f s  floor %8.2f s  ratio %.3f  cpu %6.2f s (%.2f %%)  %s\n", name,
              wall, floor_ms / 1000, wall * 1000 / floor_ms, cpu, 100 * cpu / wall,
              message.text.c_str());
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
  const std::string only = argc > 1 ? argv[1] : "";
  pid_t child = -1;
  int keep = -1;
  const std::string port = StartDisplayProcess(child, keep);
  if (port.empty()) {
    std::fprintf(stderr, "download_bench: the virtual display did not start\n");
    return 1;
  }
  CurrentPortName = Utf8ToWide(port);
  CurrentBaudRate = kOperatorBaud;

  if (only.empty() || only == "file") {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vistrel_bench_" + std::to_string(getpid()) + ".bin"))
                                 .string();
    const size_t size = 1 << 20;
    {
      std::ofstream file(path, std::ios::binary);
      for (size_t i = 0; i < size; ++i) file.put(static_cast<char>(i * 13 + i / 256));
    }
    constexpr int kPicture1 = 80;
    Measure("1 MiB file", FloorMs({size}, 0),
            [&](DownloadJob& job) { job.btn_CharacterSetDownSingleClick(kPicture1 - 1, path); });
    std::filesystem::remove(path);
  }
  if (only.empty() || only == "fonts") {
    std::vector<size_t> lengths;
    for (std::string_view name : BuiltinFontNames()) lengths.push_back(BuiltinFontFor(name).size());
    Measure("Font Download", FloorMs(lengths, 2),
            [](DownloadJob& job) { job.btn_CharacterSetDownAllClick(); });
  }
  close(keep);
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
