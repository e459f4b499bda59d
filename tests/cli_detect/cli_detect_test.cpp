// vistrel-cli detect as a user runs it: the built program against virtual displays at other baud
// rates than the tool's default, in a device tree without serial devices, so only the displays
// of this test are searched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "cli/CliRunner.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using clitest::CliRun;
using clitest::RunCli;
using ::testing::HasSubstr;

// Each test starts its displays through Display and then runs the built tool through Detect, which
// points it at the temporary tree made in SetUp. The displays live in displays_ until the fixture
// object is destroyed, so they still run while the tool searches and their names can be compared
// afterwards.
class CliDetectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char root[] = "/tmp/vistrel-detect-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    fs::create_directories(root_ / "class/tty");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The reference stays valid when a test starts further displays: the vector holds pointers, so
  // its growth moves those and not the displays.
  testing::TestDisplay& Display(int baud_rate, std::string model = "", bool silent = false) {
    vdisplay::VirtualDisplayOptions options;
    options.baud_rate = baud_rate;
    options.model = std::move(model);
    options.faults.silent = silent;
    displays_.push_back(std::make_unique<testing::TestDisplay>(options));
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so needs a
    // void function.
    EXPECT_TRUE(displays_.back()->started()) << displays_.back()->error();
    // Probes at the other rates reach the display as line garbage.
    displays_.back()->ExpectUndecodedBytes();
    return *displays_.back();
  }
  CliRun Detect(const std::vector<std::string>& args) {
    return RunCli(args, "LANG=en_US.UTF-8 VISTREL_SYSFS_ROOT=" + root_.string());
  }

  fs::path root_;
  std::vector<std::unique_ptr<testing::TestDisplay>> displays_;
};

TEST_F(CliDetectTest, FindsTheDisplayAtItsRateWithItsModel) {
  testing::TestDisplay& display = Display(38400, "VT-G240A1");
  const CliRun run = Detect({"detect"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, display->Name() + " 38400 VT-G240A1\n");
}

TEST_F(CliDetectTest, AllFindsEveryDisplayAsJson) {
  testing::TestDisplay& slow = Display(19200, "VT-C220B1");
  testing::TestDisplay& fast = Display(115200, "VT-G480A1");
  const CliRun run = Detect({"detect", "--all", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  const nlohmann::json& displays = report.at("displays");
  ASSERT_EQ(displays.size(), 2u);
  // Keyed by port, so the order of the report does not matter; a display that was missed reads as
  // rate 0 with an empty model and fails the comparison.
  std::map<std::string, std::pair<int, std::string>> found;
  for (const auto& d : displays) found[d.at("port")] = {d.at("baud_rate"), d.at("model")};
  EXPECT_EQ(found[slow->Name()], std::make_pair(19200, std::string("VT-C220B1")));
  EXPECT_EQ(found[fast->Name()], std::make_pair(115200, std::string("VT-G480A1")));
  EXPECT_EQ(report.at("cancelled"), false);
}

TEST_F(CliDetectTest, NothingFoundSaysWhatWasTried) {
  // Two ways to fail in one search: a display that never answers is reported with the five rates
  // tried, while one that answers with the model XY-1000 is reported as unknown.
  testing::TestDisplay& silent = Display(9600, "", true);
  testing::TestDisplay& foreign = Display(9600, "XY-1000");
  const CliRun run = Detect({"detect"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("no display found"));
  EXPECT_THAT(run.err,
              HasSubstr(silent->Name() + ": no answer at 9600, 19200, 38400, 57600, 115200"));
  EXPECT_THAT(run.err, HasSubstr(foreign->Name() + ": unknown model"));
}

TEST_F(CliDetectTest, TheGivenPortAloneIsSearched) {
  // A second display that must stay out of the search; if it were probed too, "tried" would hold
  // more than one entry.
  Display(9600);
  testing::TestDisplay& given = Display(57600);
  const CliRun run = Detect({"--port", given->Name(), "detect", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  ASSERT_EQ(report.at("tried").size(), 1u);
  EXPECT_EQ(report.at("displays").at(0).at("port"), given->Name());
  EXPECT_EQ(report.at("displays").at(0).at("baud_rate"), 57600);
}

}  // namespace
}  // namespace vistrel
