// Finding a display against virtual displays on ptys: one probe per port and rate, the search's
// order and its end, ports that are busy or missing, models that are not ours, cancellation.

#include "protocol/DisplayDetection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "serial/untComm.h"

namespace vistrel {
namespace {

using testing::TestDisplay;
using vdisplay::VirtualDisplayOptions;

// Starts displays with a chosen rate, model and silence, then probes one port at one rate or
// searches a list of ports, and compares the reports. The searches get their ports explicitly, so
// they do not depend on what else the machine has. Each display listens at one rate, so the list
// of rates tried shows how far a search went before it stopped. A port is made busy by holding it
// open through a second handle during the probe.
std::unique_ptr<TestDisplay> DisplayAt(int baud_rate, std::string model = "", bool silent = false) {
  VirtualDisplayOptions options;
  options.baud_rate = baud_rate;
  options.model = std::move(model);
  options.faults.silent = silent;
  auto display = std::make_unique<TestDisplay>(options);
  EXPECT_TRUE(display->started()) << display->error();
  // Probes at the other rates reach the display as line garbage.
  display->ExpectUndecodedBytes();
  return display;
}

WideText PortOf(TestDisplay& display) { return Utf8ToWide(display->Name()); }

// The search tests below rely on this order: a display at 19200 must be found after exactly two
// probes.
TEST(DisplayDetection, RatesGoMostCommonFirst) {
  EXPECT_EQ(DetectionRates(), (std::vector<int>{9600, 19200, 38400, 57600, 115200}));
}

struct ProbeCase {
  std::string name;
  int display_rate;
  std::string model;  // empty: the display's default
  bool silent;
  int probe_rate;
  ProbeOutcome outcome;
  std::string answered;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, AnswersWithTheOutcomeAndTheModel) {
  const ProbeCase& c = GetParam();
  auto display = DisplayAt(c.display_rate, c.model, c.silent);
  const ProbeResult result = ProbeDisplay(PortOf(*display), c.probe_rate);
  EXPECT_EQ(result.outcome, c.outcome) << ProbeOutcomeText(result.outcome);
  // A foreign display's model is reported too, so an unknown model can be told from no answer,
  // where the text is empty.
  EXPECT_EQ(result.model, c.answered);
  // The probe always closes its port again.
  PortHandle again = 0;
  // The open succeeds only if the probe has let go of the port; a port still held is refused, as
  // the busy test shows.
  EXPECT_EQ(CommOpen(again, PortOf(*display), c.display_rate), kCommOpened);
  CommClose(again);
}

// A wrong rate and a silent display give the same outcome, since in both cases nothing readable
// comes back.
INSTANTIATE_TEST_SUITE_P(
    Detection, ProbeTest,
    ::testing::Values(ProbeCase{"RightRate", 38400, "VT-G320A1", false, 38400, ProbeOutcome::kFound,
                                "VT-G320A1"},
                      ProbeCase{"WrongRate", 38400, "", false, 9600, ProbeOutcome::kNoAnswer, ""},
                      ProbeCase{"NotOurModel", 9600, "XY-1000", false, 9600,
                                ProbeOutcome::kUnknownModel, "XY-1000"},
                      ProbeCase{"Silent", 9600, "", true, 9600, ProbeOutcome::kNoAnswer, ""}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST(DisplayDetection, ABusyOrMissingPortIsReportedAtOnce) {
  auto display = DisplayAt(9600);
  PortHandle held = 0;
  ASSERT_EQ(CommOpen(held, PortOf(*display), 9600), kCommOpened);
  EXPECT_EQ(ProbeDisplay(PortOf(*display), 9600).outcome, ProbeOutcome::kBusy);
  CommClose(held);
  EXPECT_EQ(ProbeDisplay(u"VISTREL_NO_SUCH_PORT", 9600).outcome, ProbeOutcome::kAbsent);
}

// The first display sits at the second rate, so the search tries 9600, then 19200, and ends there.
// With all set, the same options go on to the second display, found at 57600 after three rates
// without an answer.
TEST(DisplayDetection, TheSearchEndsAtTheFirstDisplayUnlessAskedForAll) {
  auto first = DisplayAt(19200, "VT-C240A1");
  auto second = DisplayAt(57600, "VT-G800A1");
  DetectionOptions options;
  options.ports = {PortOf(*first), PortOf(*second)};

  const DetectionReport one = DetectDisplays(options);
  ASSERT_EQ(one.Found().size(), 1u);
  EXPECT_EQ(one.Found()[0].port, PortOf(*first));
  EXPECT_EQ(one.Found()[0].baud_rate, 19200);
  EXPECT_EQ(one.Found()[0].rates_tried, (std::vector<int>{9600, 19200}));
  EXPECT_EQ(one.ports.size(), 1u);  // the second port was not reached

  options.all = true;
  const DetectionReport all = DetectDisplays(options);
  ASSERT_EQ(all.Found().size(), 2u);
  EXPECT_EQ(all.Found()[1].port, PortOf(*second));
  EXPECT_EQ(all.Found()[1].baud_rate, 57600);
  EXPECT_EQ(all.Found()[1].model, "VT-G800A1");
}

TEST(DisplayDetection, SilentBusyAndForeignPortsAreSkippedAndReported) {
  auto silent = DisplayAt(9600, "", true);
  auto busy = DisplayAt(9600);
  auto foreign = DisplayAt(115200, "XY-1000");
  auto ours = DisplayAt(115200);
  PortHandle held = 0;
  ASSERT_EQ(CommOpen(held, PortOf(*busy), 9600), kCommOpened);
  DetectionOptions options;
  options.ports = {PortOf(*silent), PortOf(*busy), PortOf(*foreign), PortOf(*ours)};
  options.all = true;
  const DetectionReport report = DetectDisplays(options);
  // Released before the assertions, because a failing ASSERT returns from the test at once and
  // would leave the port open.
  CommClose(held);

  ASSERT_EQ(report.ports.size(), 4u);
  EXPECT_EQ(report.ports[0].outcome, ProbeOutcome::kNoAnswer);
  // Only a port that opens but stays quiet costs the full list of five rates.
  EXPECT_EQ(report.ports[0].rates_tried, DetectionRates());
  EXPECT_EQ(report.ports[1].outcome, ProbeOutcome::kBusy);
  EXPECT_EQ(report.ports[1].rates_tried.size(), 1u);  // never waited on
  // The foreign display answers at the last rate, so its outcome must replace the four unanswered
  // probes before it.
  EXPECT_EQ(report.ports[2].outcome, ProbeOutcome::kUnknownModel);
  // The foreign display did answer, but Found keeps only displays whose model is known.
  ASSERT_EQ(report.Found().size(), 1u);
  EXPECT_EQ(report.Found()[0].port, PortOf(*ours));
  EXPECT_EQ(report.Found()[0].baud_rate, 115200);
}

TEST(DisplayDetection, CancellationStopsBetweenProbes) {
  auto silent = DisplayAt(9600, "", true);
  auto ours = DisplayAt(9600);
  std::atomic<int> probes{0};
  DetectionOptions options;
  options.ports = {PortOf(*silent), PortOf(*ours)};
  options.probing = [&probes](const WideText&, int) { ++probes; };
  // The count is 1 after the probe at 9600, so the search goes on; at 19200 it reaches 2 and the
  // search stops before 38400.
  options.cancelled = [&probes] { return probes.load() >= 2; };
  const DetectionReport report = DetectDisplays(options);
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(probes.load(), 2);
  // The interrupted port is still reported with the rates it got. The second port is missing,
  // although its display would have answered at the first rate.
  ASSERT_EQ(report.ports.size(), 1u);
  EXPECT_EQ(report.ports[0].rates_tried, (std::vector<int>{9600, 19200}));
  EXPECT_TRUE(report.Found().empty());
}

}  // namespace
}  // namespace vistrel
