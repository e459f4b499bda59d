// What the line trace costs the serial layer per frame: the feed CommWrite and CommRead make for
// every transfer, with no sink attached (the trace pane hidden, no --trace file) and with a sink
// that drops every line, each against one write() of the same frame to /dev/null, the cheapest a
// write on the line can be. Measured in the same run and summed up as ratios at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "RatioReporter.h"
#include "support/LineTrace.h"

namespace {

using vistrel::ByteString;

// A block frame's worth of bytes: a header, 64 data bytes and a CRC.
const ByteString& Frame() {
  static const ByteString frame = [] {
    ByteString bytes(72, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
  }();
  return frame;
}

class DroppingSink final : public vistrel::LineTraceSink {
 public:
  void OnLineTrace(const vistrel::LineTraceEntry& entry) override {
    benchmark::DoNotOptimize(entry.line.data());
  }
};

void BM_WriteToDevNull(benchmark::State& state) {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  const ByteString& frame = Frame();
  for (auto _ : state) {
    if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
      state.SkipWithError("short write");
      break;
    }
  }
  close(fd);
}
BENCHMARK(BM_WriteToDevNull);

void BM_TraceFeedDetached(benchmark::State& state) {
  vistrel::AttachLineTraceSink(nullptr);
  const ByteString& frame = Frame();
  for (auto _ : state) vistrel::TraceLineBytes(vistrel::LineTraceKind::kSent, frame);
}
BENCHMARK(BM_TraceFeedDetached);

void BM_TraceFeedAttached(benchmark::State& state) {
  DroppingSink sink;
  const vistrel::ScopedLineTraceSink attached(sink);
  const ByteString& frame = Frame();
  for (auto _ : state) vistrel::TraceLineBytes(vistrel::LineTraceKind::kSent, frame);
}
BENCHMARK(BM_TraceFeedAttached);

}  // namespace

int main(int argc, char** argv) {
  using vistrel::bench::RatioReporter;
  return vistrel::bench::RunWithRatios(
      argc, argv,
      "One write() of a 72-byte frame to /dev/null costs as much as this many trace feeds (CPU)",
      [](RatioReporter& reporter) {
        reporter.PrintRatio("the trace feed, nothing attached:", "BM_TraceFeedDetached",
                            "BM_WriteToDevNull", RatioReporter::Measure::kCpu);
        reporter.PrintRatio("the trace feed, a sink attached:", "BM_TraceFeedAttached",
                            "BM_WriteToDevNull", RatioReporter::Measure::kCpu);
      });
}
