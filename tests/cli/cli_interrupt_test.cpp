// Interruptions of the built command-line tool while it works: Ctrl-C, SIGTERM, SIGHUP and a
// closed standard output stop a running download cleanly, so the display is given back the
// operator's rate and the port is free for the next command; a one-shot exchange ends first.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "cli/CliProcess.h"
#include "cli/CliRunner.h"

namespace vistrel::clitest {
namespace {

using namespace std::chrono_literals;
using vdisplay::DisplayState;

constexpr int kOperatorBaud = 9600;

int BlockFramesTaken(const DisplayState& state) {
  return static_cast<int>(std::count_if(state.log.begin(), state.log.end(),
                                        [](const auto& e) { return e.command == "BlockFrame"; }));
}

class CliInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.started()) << display_.error();
    picture_ = std::filesystem::temp_directory_path() /
               ("vistrel-interrupt-" + std::to_string(getpid()) + ".bin");
    std::ofstream(picture_, std::ios::binary) << std::string(100000, 'p');
  }
  void TearDown() override { std::filesystem::remove(picture_); }

  std::vector<std::string> WithPort(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", display_->Name()});
    return args;
  }

  // The display at the operator's rate again, and the port free for the next command.
  void ExpectDisplayGivenBack() {
    EXPECT_TRUE(display_->WaitFor(
        [](const DisplayState& s) { return s.baud_rate == kOperatorBaud; }, 2000ms));
    const CliRun next = RunCli(WithPort({"handshake"}));
    EXPECT_EQ(next.exit_code, 0) << next.err;
  }

  vistrel::testing::TestDisplay display_;
  std::filesystem::path picture_;
};

struct SignalCase {
  std::string name;
  std::vector<std::string> command;  // "@picture" stands for the test's picture file
  int signal_number;
  int exit_code;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class CliSignalTest : public CliInterruptTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CliSignalTest, StopsTheDownloadThroughItsFailureExit) {
  std::vector<std::string> command = GetParam().command;
  std::replace(command.begin(), command.end(), std::string("@picture"), picture_.string());
  CliProcess cli(WithPort(command));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(
      display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 3; }, 30000ms));
  cli.Signal(GetParam().signal_number);

  EXPECT_EQ(cli.Wait(20000ms), GetParam().exit_code) << cli.Err();
  EXPECT_EQ(cli.Killer(), 0);
  EXPECT_THAT(cli.Err(), ::testing::HasSubstr("interrupted"));
  ExpectDisplayGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliSignalTest,
    ::testing::Values(
        SignalCase{"DownloadCtrlC", {"download", "Picture_1", "@picture"}, SIGINT, 130},
        SignalCase{"DownloadHangUp", {"download", "Picture_1", "@picture"}, SIGHUP, 129},
        SignalCase{"FontsTerminated", {"download-fonts"}, SIGTERM, 143},
        // The way back is sent at the link rate the line is at.
        SignalCase{"FastAt921600Terminated",
                   {"--fast", "download", "--link-rate", "921600", "Picture_1", "@picture"},
                   SIGTERM,
                   143}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// A signal while the tool waits for an answer that does not come: during the handshake at the
// operator's rate, the model query before the file at the transfer rate, the firmware loader's
// wake-up. The wait ends at once (those waits take up to 10 s of their own), the display is
// given back the operator's rate and the port let go. The bound of 5 s is far below the waits
// the signal cuts short; the stop itself takes well under a second.
struct WaitCase {
  std::string name;
  std::vector<std::string> command;  // "@picture" stands for the test's picture file
  bool silent_at_start;              // the display answers nothing from the start
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class CliSignalInAWaitTest : public CliInterruptTest,
                             public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CliSignalInAWaitTest, EndsTheWaitAndGivesTheDisplayBack) {
  std::vector<std::string> command = GetParam().command;
  std::replace(command.begin(), command.end(), std::string("@picture"), picture_.string());
  vdisplay::Faults silent;
  silent.silent = true;
  if (GetParam().silent_at_start) display_->SetFaults(silent);
  CliProcess cli(WithPort(command));
  ASSERT_TRUE(cli.Started());
  if (GetParam().silent_at_start) {
    ASSERT_TRUE(display_->WaitFor([](const DisplayState& s) { return s.handshakes >= 1; }, 10s));
  } else {
    // The display falls silent once it has switched to the transfer rate.
    ASSERT_TRUE(
        display_->WaitFor([](const DisplayState& s) { return s.baud_rate == 115200; }, 10s));
    display_->SetFaults(silent);
  }
  std::this_thread::sleep_for(700ms);  // well inside the wait
  cli.Signal(SIGTERM);

  EXPECT_EQ(cli.Wait(5000ms), 143) << cli.Err();
  EXPECT_EQ(cli.Killer(), 0);
  EXPECT_THAT(cli.Err(), ::testing::HasSubstr("interrupted"));
  display_->SetFaults({});
  ExpectDisplayGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliSignalInAWaitTest,
    ::testing::Values(
        WaitCase{"Handshake", {"download", "Picture_1", "@picture"}, true},
        WaitCase{"ModelQueryAtTheTransferRate", {"download", "Picture_1", "@picture"}, false},
        WaitCase{"ModelQueryAtTheTransferRateFast",
                 {"--fast", "download", "Picture_1", "@picture"},
                 false},
        WaitCase{"LoaderWakeUp", {"download", "firmware", "@picture"}, false}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// A signal while the tool asks the display for its model at a faster link rate it took as 115200:
// where the display listens is not known yet, so the way back goes out at every rate it may be
// at, not only at the rate the display never took.
TEST_F(CliInterruptTest, ASignalWhileTheLinkRateIsCheckedGivesTheDisplayBackWhereItListens) {
  vdisplay::Faults takes_it_as_115200;
  takes_it_as_115200.ignore_link_rate = true;
  display_->SetFaults(takes_it_as_115200);
  display_.ExpectUndecodedBytes();  // the questions at 921600 to a display at 115200
  CliProcess cli(
      WithPort({"--fast", "download", "--link-rate", "921600", "Picture_1", picture_.string()}));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(display_->WaitFor([](const DisplayState& s) { return s.baud_rate == 115200; }, 10s));
  cli.Signal(SIGTERM);  // the tool has yet to move its port and ask at 921600

  EXPECT_EQ(cli.Wait(5000ms), 143) << cli.Err();
  EXPECT_EQ(cli.Killer(), 0);
  ExpectDisplayGivenBack();
}

// A port that goes away while the display is asked at the new rate: each question then fails at
// once (its write fails), and the tool asks again only after a pause, never in a tight loop.
TEST_F(CliInterruptTest, APortGoneWhileTheLinkRateIsCheckedIsNotAskedInATightLoop) {
  vdisplay::Faults deaf;
  deaf.deaf_at_link_rate = true;
  display_->SetFaults(deaf);
  const std::filesystem::path trace = picture_.string() + ".trace";
  CliProcess cli(WithPort({"--trace", trace.string(), "--fast", "download", "--link-rate", "921600",
                           "Picture_1", picture_.string()}));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(display_->WaitFor([](const DisplayState& s) { return s.baud_rate == 921600; }, 10s));
  display_->Stop();

  EXPECT_EQ(cli.Wait(10000ms), 1) << cli.Err();
  std::ifstream lines(trace);
  int failed_writes = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("write failed") != std::string::npos) ++failed_writes;
  }
  std::filesystem::remove(trace);
  // Three rates asked for at most 500 ms each, a question at most every 50 ms: some 30 at most.
  EXPECT_GT(failed_writes, 0);
  EXPECT_LE(failed_writes, 40);
}

// The tool stopped (SIGSTOP) for longer than the watchdog's 10 s in the middle of a download, then
// let go on (SIGCONT): the display's request has waited in the port all the while, so the watchdog
// finds it there and the download goes on to its end, in both modes.
class CliStoppedToolTest : public CliInterruptTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CliStoppedToolTest, TheToolsOwnPauseIsNoSilenceOfTheDisplay) {
  const std::filesystem::path file = picture_.string() + ".80";
  std::ofstream(file, std::ios::binary) << std::string(80 * 256, 's');
  std::vector<std::string> command{"download", "Picture_1", file.string()};
  if (GetParam()) command.insert(command.begin(), "--fast");
  CliProcess cli(WithPort(command));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(
      display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 20; }, 30000ms));
  cli.Signal(SIGSTOP);
  std::this_thread::sleep_for(12s);
  cli.Signal(SIGCONT);

  EXPECT_EQ(cli.Wait(60000ms), 0) << cli.Err();
  EXPECT_THAT(cli.ReadLine(2000ms), ::testing::StartsWith("Done! [Succeed 1 / Failed 0]\n"));
  EXPECT_EQ(display_->State().downloads_completed, 1);
  std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliStoppedToolTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FastMode" : "DefaultMode";
                         });

// A signal right after the display has confirmed the file: the tool has taken the completion (it
// asks for the model before the queue's next step), so the job ends by itself before the stop is
// taken up. Its own result stands, and standard error says the interruption came too late to act.
class CliLateSignalTest : public CliInterruptTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliLateSignalTest, AJobThatHadEndedKeepsItsOwnResult) {
  const std::filesystem::path small = picture_.string() + ".small";
  std::ofstream(small, std::ios::binary) << std::string(20 * 256, 's');
  CliProcess cli(WithPort({"download", "Picture_1", small.string()}));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(
      display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 1; }, 30000ms));
  const int queries = display_->State().model_queries;
  ASSERT_TRUE(display_->WaitFor(
      [queries](const DisplayState& s) {
        return s.downloads_completed == 1 && s.model_queries > queries;
      },
      30000ms));
  cli.Signal(GetParam());

  EXPECT_EQ(cli.Wait(20000ms), 0) << cli.Err();
  EXPECT_THAT(cli.ReadLine(2000ms), ::testing::StartsWith("Done! [Succeed 1 / Failed 0]\n"));
  EXPECT_EQ(cli.Err(),
            "vistrel-cli: the interruption came after the download had ended; its result "
            "stands\n");
  std::filesystem::remove(small);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliLateSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(CliInterruptTest, AClosedOutputStopsTheFontDownloadInsteadOfKillingIt) {
  CliProcess cli(WithPort({"download-fonts"}));
  ASSERT_TRUE(cli.Started());
  // The first font's line, then nobody reads any more (as `| head -1` does).
  ASSERT_THAT(cli.ReadLine(120000ms), ::testing::HasSubstr("CP437 [Succeed]\n"));
  cli.CloseOutput();

  // The tool finds nobody reading at its next line, the next font's: a whole font's transfer
  // later (some 23 s at true line speed, more on a loaded machine), as long as the first took.
  EXPECT_EQ(cli.Wait(120000ms), 128 + SIGPIPE) << cli.Err();
  EXPECT_EQ(cli.Killer(), 0);
  EXPECT_THAT(cli.Err(), ::testing::HasSubstr("download stopped\n"));
  EXPECT_THAT(cli.Err(),
              ::testing::EndsWith("vistrel-cli: cannot write to standard output: Broken pipe\n"));
  ExpectDisplayGivenBack();
}

// A trace to a FIFO whose reader stops reading: the trace drops lines instead of holding the job
// up. The download completes; the trace says how many lines it dropped once the reader takes
// bytes again, and standard error says so too (exit 1: the trace asked for is not all there).
TEST_F(CliInterruptTest, AStalledTraceReaderNeverHoldsTheDownloadUp) {
  const std::string fifo = picture_.string() + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Enough blocks to fill the pipe and the trace's buffer of 1 MiB (some 2 KiB of trace a block).
  const std::string big = picture_.string() + ".big";
  std::ofstream(big, std::ios::binary) << std::string(700 * 256, 'b');
  std::string taken;
  std::thread read_later([&] {
    // The reader stops until the display has taken 650 blocks, then reads to the end.
    display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 650; }, 120s);
    fcntl(reader, F_SETFL, 0);
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) taken.append(buffer, n);
  });
  const CliRun run = RunCli(WithPort({"--fast", "--trace", fifo, "download", "Picture_1", big}));
  read_later.join();
  close(reader);
  std::filesystem::remove(fifo);
  std::filesystem::remove(big);

  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_THAT(run.out, ::testing::StartsWith("Done! [Succeed 1 / Failed 0]\n"));
  EXPECT_THAT(run.err, ::testing::MatchesRegex("vistrel-cli: cannot write the trace file .*: "
                                               "[0-9]+ lines were dropped, its reader did not "
                                               "keep up\n"));
  EXPECT_THAT(taken, ::testing::ContainsRegex(
                         "  #  [0-9]+ trace lines dropped: the trace's reader did not keep up\n"));
  EXPECT_EQ(display_->State().downloads_completed, 1);
}

// The same stalled reader, and SIGTERM in the middle of the download: the job is not stuck in a
// write, so it stops through its failure exit at once.
TEST_F(CliInterruptTest, ASignalEndsADownloadWhoseTraceReaderHasStopped) {
  const std::string fifo = picture_.string() + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  CliProcess cli(WithPort({"--trace", fifo, "download", "Picture_1", picture_.string()}));
  ASSERT_TRUE(cli.Started());
  // Some 2 KiB of trace a block: the pipe is long full after 100 blocks.
  ASSERT_TRUE(
      display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 100; }, 60s));
  cli.Signal(SIGTERM);

  EXPECT_EQ(cli.Wait(5000ms), 143) << cli.Err();
  EXPECT_THAT(cli.Err(), ::testing::HasSubstr("interrupted"));
  close(reader);
  std::filesystem::remove(fifo);
  ExpectDisplayGivenBack();
}

// A second tool on the port a download holds: the port's open text, and the hint names the
// process that holds it (its lock).
TEST_F(CliInterruptTest, ASecondToolOnABusyPortIsToldWhoHoldsIt) {
  CliProcess first(WithPort({"download", "Picture_1", picture_.string()}));
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(
      display_->WaitFor([](const DisplayState& s) { return BlockFramesTaken(s) >= 3; }, 30000ms));
  const CliRun second = RunCli(WithPort({"handshake"}));
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.err, " Error opening serial port!\nhint: the serial port is in use by process " +
                            std::to_string(first.Pid()) + " (vistrel-cli)\n");
  first.Signal(SIGINT);
  EXPECT_EQ(first.Wait(20000ms), 130) << first.Err();
  ExpectDisplayGivenBack();
}

// A program that holds the port's exclusive mode without a lock is found among the processes
// that have the device open, where this user may see them. Root opens past the exclusive mode, so
// as root the tool runs as the user nobody, who may see no process of root's: the hint then says
// only that another program holds the port.
TEST_F(CliInterruptTest, AHolderOfTheExclusiveModeIsNamedWhereTheUserMaySeeIt) {
  std::string runner;
  const std::string path = display_->PortPath();
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv to drop it";
    runner = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  }
  const clitest::ToolCopyForOtherUsers copy;
  ASSERT_FALSE(copy.path().empty());
  const std::string program = runner.empty() ? clitest::kProgram : copy.path();
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) ioctl(fd, TIOCEXCL);
    pause();
    _exit(0);
  }
  // The open fails once the holder has the exclusive mode.
  CliRun second;
  for (int attempt = 0; attempt < 50; ++attempt) {
    second = RunCli({"--port", path, "clear"}, "LANG=en_US.UTF-8", runner, program);
    if (second.exit_code == 1) break;
    std::this_thread::sleep_for(50ms);
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(second.exit_code, 1) << second.err;
  const std::string hint =
      runner.empty() ? "hint: the serial port is in use by process " + std::to_string(holder) + " ("
                     : "hint: the serial port is in use by another program\n";
  EXPECT_THAT(second.err, ::testing::StartsWith(" Error opening serial port!\n" + hint));
}

TEST_F(CliInterruptTest, AOneShotExchangeEndsBeforeTheInterruptedExit) {
  vdisplay::Faults silent;
  silent.silent = true;
  display_->SetFaults(silent);
  display_.ExpectUndecodedBytes();  // the silence makes the tool look at 115200 baud
  CliProcess cli(WithPort({"handshake"}));
  ASSERT_TRUE(cli.Started());
  ASSERT_TRUE(display_->WaitFor([](const DisplayState& s) { return s.handshakes == 1; }, 5000ms));
  cli.Signal(SIGINT);

  EXPECT_EQ(cli.Wait(10000ms), 130);
  // The handshake ran to its own time-out and said so.
  EXPECT_THAT(cli.Err(), ::testing::HasSubstr("Time out"));
}

}  // namespace
}  // namespace vistrel::clitest
