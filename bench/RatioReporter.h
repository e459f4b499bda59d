#pragma once
// A console reporter for benchmark programs that print speed ratios measured in the same run:
// it passes every result on to the console and keeps each benchmark's wall-clock and processor
// time per iteration, for PrintRatio to compare two of them at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vistrel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const double n = static_cast<double>(run.iterations);
        seconds_[run.benchmark_name()] = {run.real_accumulated_time / n,
                                          run.cpu_accumulated_time / n};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Compute-bound pairs compare processor time; a pair that runs another program or waits on a
  // device can only compare wall-clock time.
  enum class Measure { kCpu, kReal };
  void PrintRatio(const char* label, const std::string& ours, const std::string& reference,
                  Measure measure) {
    const auto a = seconds_.find(ours);
    const auto b = seconds_.find(reference);
    if (a == seconds_.end() || b == seconds_.end()) return;
    const double mine = measure == Measure::kCpu ? a->second.cpu : a->second.real;
    const double theirs = measure == Measure::kCpu ? b->second.cpu : b->second.real;
    if (mine > 0) std::printf("%-46s %.2f\n", label, theirs / mine);
  }

 private:
  struct Seconds {
    double real;
    double cpu;
  };
  std::map<std::string, Seconds> seconds_;
};

// A benchmark program's main: runs the benchmarks the command line selects, then prints the
// heading and lets `ratios` print its lines from what was measured.
inline int RunWithRatios(int argc, char** argv, const char* heading,
                         const std::function<void(RatioReporter&)>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n", heading);
  ratios(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vistrel::bench
