// The download benchmark's two floors against the same floors added up by hand, item by item, for
// the job shapes it measures (one file of 100 KiB or 1 MiB) and a small job of two short files.
// At 9600 baud a byte takes 1.0417 ms, at 115200 baud 0.086806 ms.

#include "JobFloors.h"

#include <gtest/gtest.h>

#include <string>

namespace vistrel::bench {
namespace {

struct FloorCase {
  std::string name;
  JobShape shape;
  double pause_floor_ms;
  double line_floor_ms;
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

// One file of n blocks at one position, and the end mark (two model queries after the first).
//   pause floor: handshake 300, first query 100 + 100, switch 600, 2 positions x 200, end 100:
//                2000; the file's set-up 100 + 200 + 100 = 400; its first request (5 + 16 bytes)
//                1.8229; n blocks x 50 (a block and the next request, 25.17 ms, hide in the
//                thread's pause).
//   line floor:  handshake 70 bytes and first query 4 + 10 bytes at 9600: 87.5; 100 after the
//                query; switch 600; 2 positions x (14 bytes 1.2153 + 100); end 100: 1089.93; the
//                file: 100 + set-up and echo 20 bytes 1.7361 + 100; the transfer 5 + n x 290 + 16
//                bytes.
const FloorCase kCases[] = {
    // 1 MiB, 4096 blocks: 2000 + 400 + 1.8229 + 204800; 1089.93 + 201.74 + 1187861 bytes
    // (103112.93).
    {"OneMebibyte", {{1 << 20}, 2}, 206801.82, 104404.60},
    // 100 KiB, 400 blocks: 2000 + 400 + 1.8229 + 20000; 1089.93 + 201.74 + 116021 bytes
    // (10071.27).
    {"HundredKibibytes", {{100 << 10}, 2}, 22001.82, 11362.93},
    // Files of 1 and 300 bytes (1 and 2 blocks) among four positions (two rows not sent):
    //   pause: 300 + 200 + 600 + 4 x 200 + 100 = 2000; 2 x (400 + 1.8229); 3 x 50: 2953.65.
    //   line:  87.5 + 100 + 600 + 4 x 101.2153 + 100 = 1292.36; 2 x 201.7361; 311 and 601
    //          bytes (27.0 and 52.17): 1775.00.
    {"TwoShortFiles", {{1, 300}, 4}, 2953.65, 1775.00},
    // The firmware of 1 MiB: the end mark's query only; 100 before it, the wake-up's 100, then
    //   pause: 300 + 200 + 600 + 200 + 100 = 1400; 200; announcement and first request (20 + 16
    //          bytes) 3.125; 4096 x 50.
    //   line:  87.5 + 100 + 600 + 101.2153 + 100 = 988.72; 200; two wake-ups, the "A" and the
    //          announcement (29 bytes) 2.5174; 4096 x 290 + 16 bytes 103112.85.
    {"FirmwareOfOneMebibyte", {{1 << 20}, 1, true}, 206403.12, 104303.73},
};

class JobFloorsTest : public ::testing::TestWithParam<FloorCase> {};

TEST_P(JobFloorsTest, AgreeWithTheFloorsAddedUpByHand) {
  const FloorCase& c = GetParam();
  EXPECT_NEAR(PauseFloorMs(c.shape), c.pause_floor_ms, 0.01);
  EXPECT_NEAR(LineFloorMs(c.shape), c.line_floor_ms, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Shapes, JobFloorsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// At a link rate above 115200 the switch is answered (fast mode only, so the line floor):
// handshake and first query at 9600 87.5, 100 after the query; the switch command's 7 bytes at
// 9600 7.2917, 30 + 100, the verifying query and answer (14 bytes) at the link rate; then the
// positions, the files and the end as above, at the link rate.
struct LinkRateCase {
  std::string name;
  JobShape shape;
  int link_rate;
  double line_floor_ms;
};

void PrintTo(const LinkRateCase& c, std::ostream* os) { *os << c.name; }

class LinkRateFloorTest : public ::testing::TestWithParam<LinkRateCase> {};

TEST_P(LinkRateFloorTest, AgreesWithTheFloorAddedUpByHand) {
  const LinkRateCase& c = GetParam();
  LineRates rates;
  rates.transfer_baud = c.link_rate;
  EXPECT_NEAR(LineFloorMs(c.shape, rates), c.line_floor_ms, 0.01);
}

// The firmware of 1 MiB at 921600 (14 bytes 0.15191 ms): 87.5 + 100 + 7.2917 + 130 + 0.15191 +
// 100.15191 + 100 = 525.10; 100 + 100 and 29 bytes 0.31467; 1187856 bytes 12889.06.
// Files of 1 and 300 bytes among four positions at 230400 (14 bytes 0.60764 ms): 87.5 + 100 +
// 7.2917 + 130 + 0.60764 + 4 x 100.60764 + 100 = 827.83; 2 x (200 + 0.86806); 311 and 601 bytes
// (13.498 and 26.085).
INSTANTIATE_TEST_SUITE_P(
    Shapes, LinkRateFloorTest,
    ::testing::Values(
        LinkRateCase{"FirmwareOfOneMebibyteAt921600", {{1 << 20}, 1, true}, 921600, 13614.47},
        LinkRateCase{"TwoShortFilesAt230400", {{1, 300}, 4}, 230400, 1269.15}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vistrel::bench
