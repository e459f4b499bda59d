// Support library throughput: Crc16Of against Boost's CRC-16/CCITT-FALSE on 4 MiB, and
// ReadFileBytes of a 64 MiB file against `cat FILE > /dev/null`, each pair measured in the same
// run and summed up as a ratio at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "RatioReporter.h"
#include "protocol/CRC16.h"
#include "support/untUtils.h"

#if VISTREL_HAVE_BOOST
#include <boost/crc.hpp>
#endif

namespace {

constexpr size_t kCrcBufferSize = 4u << 20;
constexpr size_t kFileSize = 64u << 20;

// Filled once, on the first call. The fixed seed gives both CRC benchmarks the same bytes, in this
// run and in later ones.
const vistrel::ByteString& CrcBuffer() {
  static const vistrel::ByteString buffer = [] {
    vistrel::ByteString data(kCrcBufferSize, '\0');
    std::mt19937 random(42);
    for (char& c : data) c = static_cast<char>(random());
    return data;
  }();
  return buffer;
}

// The 64 MiB file the read benchmarks share; removed when the program ends.
class BenchFile {
 public:
  BenchFile()
      : path_(std::filesystem::temp_directory_path() /
              ("vistrel-bench-" + std::to_string(::getpid()) + ".bin")) {
    std::ofstream out(path_, std::ios::binary);
    const vistrel::ByteString chunk(1u << 20, '\x5A');
    // The file size is a whole number of chunks (64 of 1 MiB), so the loop stops at exactly
    // kFileSize, the size BM_ReadFileBytes64MiB checks for.
    for (size_t written = 0; written < kFileSize; written += chunk.size()) out << chunk;
  }
  ~BenchFile() {
    // The error_code overload reports a failed removal in ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The file is written on first use, so a run filtered to the CRC benchmarks never creates it.
BenchFile& SharedFile() {
  static BenchFile file;
  return file;
}

void BM_Crc16Of(benchmark::State& state) {
  const auto& data = CrcBuffer();
  // Called ahead of the timed loop, so its cost stays out of the measurement.
  vistrel::Crc16Init();
  for (auto _ : state) benchmark::DoNotOptimize(vistrel::Crc16Of(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}
BENCHMARK(BM_Crc16Of)->Unit(benchmark::kMicrosecond);

#if VISTREL_HAVE_BOOST
void BM_BoostCrcOptimal(benchmark::State& state) {
  const auto& data = CrcBuffer();
  for (auto _ : state) {
    // Width 16, polynomial 0x1021, start value 0xFFFF, no final XOR, no bit reflection. A new
    // object each iteration restarts from 0xFFFF instead of carrying on from the last checksum.
    boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> crc;
    crc.process_bytes(data.data(), data.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}
BENCHMARK(BM_BoostCrcOptimal)->Unit(benchmark::kMicrosecond);
#endif

void BM_ReadFileBytes64MiB(benchmark::State& state) {
  const std::string path = SharedFile().path();
  for (auto _ : state) {
    const vistrel::ByteString bytes = vistrel::ReadFileBytes(path);
    if (bytes.size() != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
// UseRealTime adds "/real_time" to the reported name, and main has to look the result up under
// that full name.
BENCHMARK(BM_ReadFileBytes64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cat64MiB(benchmark::State& state) {
  // The quotes keep a temporary path with blanks as one shell word. The time measured includes
  // starting the shell and cat.
  const std::string command = "cat '" + SharedFile().path() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_Cat64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  using vistrel::bench::RatioReporter;
  return vistrel::bench::RunWithRatios(
      argc, argv, "Speed ratios (above 1: ours is faster)", [](RatioReporter& reporter) {
        // PrintRatio divides the reference's time by ours: 2 ms against Boost's 6 ms prints 3.00.
        // Without Boost the second name has no result and the line is left out.
        reporter.PrintRatio("Crc16Of vs boost::crc_optimal (4 MiB, CPU):", "BM_Crc16Of",
                            "BM_BoostCrcOptimal", RatioReporter::Measure::kCpu);
        reporter.PrintRatio(
            "ReadFileBytes vs cat > /dev/null (64 MiB):", "BM_ReadFileBytes64MiB/real_time",
            "BM_Cat64MiB/real_time", RatioReporter::Measure::kReal);
      });
}
