// Finding a display: four ports, the display at 115200 on the last of them (the rate tried last),
// three silent displays before it. Prints the search's wall time against the sum of the bounds of
// the probes it made (kProbeAnswerMs each), as a ratio: a search wastes nothing of its own when
// the ratio stays at or below 1.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProtocolHandlers.h"
#include "VirtualDisplay.h"
#include "protocol/DisplayDetection.h"

namespace {

using namespace vistrel;

std::unique_ptr<vdisplay::VirtualDisplay> StartDisplay(const std::string& name, int baud_rate,
                                                       bool silent) {
  vdisplay::VirtualDisplayOptions options;
  options.name = name;
  options.baud_rate = baud_rate;
  options.faults.silent = silent;
  auto display = std::make_unique<vdisplay::VirtualDisplay>(options);
  vdisplay::AddProtocolHandlers(*display, options);
  std::string error;
  if (!display->Start(error)) {
    std::fprintf(stderr, "detect_bench: %s\n", error.c_str());
    return nullptr;
  }
  return display;
}

}  // namespace

int main() {
  // The displays advertise their ports in a folder of this run's own.
  char runtime[] = "/tmp/vistrel-detect-bench-XXXXXX";
  if (mkdtemp(runtime) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);

  std::vector<std::unique_ptr<vdisplay::VirtualDisplay>> displays;
  DetectionOptions options;
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    const std::string name = "BENCH" + std::to_string(i);
    displays.push_back(StartDisplay(name, last ? 115200 : 9600, !last));
    if (!displays.back()) return 1;
    options.ports.push_back(Utf8ToWide(name));
  }
  int probes = 0;
  options.probing = [&probes](const WideText&, int) { ++probes; };

  const auto start = std::chrono::steady_clock::now();
  const DetectionReport report = DetectDisplays(options);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double bounds = probes * kProbeAnswerMs / 1000.0;
  const bool found = report.Found().size() == 1 && report.Found()[0].baud_rate == 115200;
  std::printf("detect among 4 ports  wall %6.2f s  %d probes, bounds %6.2f s: %.3f  %s\n", wall,
              probes, bounds, wall / bounds, found ? "found at 115200" : "NOT FOUND");

  displays.clear();
  std::filesystem::remove_all(runtime);
  return found ? 0 : 1;
}
