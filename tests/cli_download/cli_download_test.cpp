// The command-line tool's download as a user runs it: the built program against a virtual display
// in this test process; its exit code, the reason of every failure on standard error, the files
// it refuses before it opens the port, and its JSON outcome.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplayFixture.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/FlashSpace.h"
#include "cli/CliRunner.h"
#include "protocol/CRC16.h"
#include "protocol/TransferFrames.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using clitest::CliRun;
using clitest::RunCli;
using ::testing::HasSubstr;
using vdisplay::Faults;
using vdisplay::VirtualDisplayOptions;

class CliDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vistrel-cli-download-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Start(Faults faults = {}) {
    VirtualDisplayOptions options;
    options.faults = std::move(faults);
    display_ = std::make_unique<testing::TestDisplay>(options);
    ASSERT_TRUE(display_->started()) << display_->error();
  }
  // 700 bytes: two whole blocks and a short one.
  static ByteString PictureBytes() {
    ByteString bytes;
    for (int i = 0; i < 700; ++i) bytes += static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
  }
  std::string Picture() {
    const std::string path = (folder_ / "picture.jpg").string();
    std::ofstream(path, std::ios::binary) << PictureBytes();
    return path;
  }
  // A CRC-16 as the result line writes it.
  static std::string CrcHex(const ByteString& bytes) {
    return BytesToHex(Uint32ToBytes(Crc16Of(bytes)).substr(2));
  }
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", (**display_).Name()});
    return RunCli(args);
  }
  void ExpectNothingReceived() {
    EXPECT_FALSE(
        (**display_)
            .WaitFor([](const auto& s) { return !s.log.empty(); }, std::chrono::milliseconds(300)));
  }

  fs::path folder_;
  std::unique_ptr<testing::TestDisplay> display_;
};

TEST_F(CliDownloadTest, AConfirmedFileExitsZeroWithTheSummary) {
  Start();
  const CliRun run = Run({"download", "Picture_1", Picture()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The result line: the bytes sent and their CRC-16, as the display confirmed them.
  EXPECT_EQ(run.out, "Done! [Succeed 1 / Failed 0]\nPicture_1: 700 bytes sent, CRC-16 " +
                         CrcHex(PictureBytes()) + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliDownloadTest, ACrcFailureSaysSoOnStandardError) {
  Faults faults;
  faults.wrong_crc = true;
  Start(faults);
  const CliRun run = Run({"download", "Picture_1", Picture()});
  EXPECT_EQ(run.exit_code, 1);
  const std::string crc = CrcHex(PictureBytes());
  EXPECT_EQ(run.out,
            "Done! [Succeed 0 / Failed 1]\nPicture_1: 700 bytes sent, CRC-16 " + crc + "\n");
  // The display's wrong CRC is the file's with every bit turned.
  const uint16_t turned = static_cast<uint16_t>(Crc16Of(PictureBytes()) ^ 0xFFFF);
  EXPECT_EQ(run.err, "Picture_1 [Failed]:CRC check error (the display's CRC-16 is " +
                         BytesToHex(Uint32ToBytes(turned).substr(2)) +
                         ")\nPicture_1: all 3 blocks were sent, but the display's CRC is not the "
                         "file's; its flash row now holds a damaged file: download it again\n");
}

TEST_F(CliDownloadTest, AFailedHandshakeSaysWhyOnStandardError) {
  Faults faults;
  faults.wrong_key = true;
  Start(faults);
  const CliRun run = Run({"download", "Picture_1", Picture()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Check failed !\n");
  EXPECT_EQ(run.out, "");
}

// A file that cannot be sent is found before the port is opened: no handshake, no speed switch.
TEST_F(CliDownloadTest, AFileThatCannotBeSentIsRefusedBeforeThePortIsOpened) {
  Start();
  const std::string empty = (folder_ / "empty.bin").string();
  std::ofstream(empty).close();
  const std::string missing = (folder_ / "missing.bin").string();
  struct Case {
    std::string file;
    const char* reason;
  };
  for (const Case& c :
       {Case{missing, ": no such file"}, Case{folder_.string(), " is a folder, not a file"},
        Case{empty, " is empty"}, Case{"/dev/null", " is not a regular file"}}) {
    const CliRun run = Run({"download", "Picture_1", c.file});
    EXPECT_EQ(run.exit_code, 1) << c.file;
    EXPECT_EQ(run.err, "cannot download " + c.file + c.reason + "\n");
    EXPECT_EQ(run.out, "") << c.file;
  }
  ExpectNothingReceived();
}

// A file larger than its row's space in the display's flash is refused before the port opens,
// with the message that names the file, its size, the row and the row's space. The files are
// sparse, a gigabyte among them: nothing of them is read.
TEST_F(CliDownloadTest, AFileLargerThanItsRowsSpaceIsRefusedBeforeThePortIsOpened) {
  Start();
  struct Case {
    const char* row;
    int position;
    uintmax_t size;
  };
  for (const Case& c : {Case{"CP437", 1, 0x19000 + 1}, Case{"Picture_1", 80, uintmax_t{1} << 30},
                        Case{"mini_RUSSIA", 76, 0x2001}, Case{"firmware", 93, 0x1000001}}) {
    const std::string file = (folder_ / (std::string(c.row) + ".bin")).string();
    std::ofstream(file).close();
    fs::resize_file(file, c.size);
    const CliRun run = Run({"download", c.row, file});
    EXPECT_EQ(run.exit_code, 1) << c.row;
    EXPECT_EQ(run.err, WideToUtf8(FileTooLargeForRow(c.position, file, c.size)) + "\n");
    EXPECT_EQ(run.out, "") << c.row;
  }
  ExpectNothingReceived();
}

// A file that grows while the download starts (a file still being copied): it is read once, before
// the port is opened, and the result line gives the bytes and the CRC of what that read took and
// the display confirmed.
TEST_F(CliDownloadTest, TheResultLineGivesWhatWasSentWhenTheFileChangesMeanwhile) {
  Start();
  const std::string path = Picture();
  std::thread grower([this, path] {
    (**display_)
        .WaitFor([](const vdisplay::DisplayState& s) { return s.handshakes >= 1; },
                 std::chrono::seconds(10));
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(5000, 'g');
  });
  const CliRun run = Run({"download", "Picture_1", path});
  grower.join();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Done! [Succeed 1 / Failed 0]\nPicture_1: 700 bytes sent, CRC-16 " +
                         CrcHex(PictureBytes()) + "\n");
  const vdisplay::DisplayState state = (**display_).State();
  const auto stored = state.flash.find(0x005B7000);
  ASSERT_NE(stored, state.flash.end());
  EXPECT_TRUE(stored->second == PictureBytes());
  EXPECT_EQ(fs::file_size(path), 5700u);
}

TEST_F(CliDownloadTest, ARowTheDisplayTakesNoFileAtIsAUsageError) {
  Start();
  for (const char* row : {"CP437_40x40", "Picture_99"}) {
    const CliRun run = Run({"download", row, Picture()});
    EXPECT_EQ(run.exit_code, 2) << row;
    EXPECT_THAT(run.err, HasSubstr("usage: vistrel-cli [--port NAME] [--baud RATE] download"));
  }
  ExpectNothingReceived();
}

TEST_F(CliDownloadTest, TheOutcomeAsJson) {
  Faults faults;
  faults.wrong_crc = true;
  Start(faults);
  const CliRun failed = Run({"download", "--json", "Picture_1", Picture()});
  EXPECT_EQ(failed.exit_code, 1);
  const nlohmann::json outcome = nlohmann::json::parse(failed.out);
  EXPECT_EQ(outcome.at("completed"), true);
  EXPECT_EQ(outcome.at("succeeded"), 0);
  EXPECT_EQ(outcome.at("failed"), 1);
  EXPECT_EQ(outcome.at("summary"), "Done! [Succeed 0 / Failed 1]");
  EXPECT_EQ(outcome.at("errors"), nlohmann::json::array());
  const std::string crc = CrcHex(PictureBytes());
  const uint16_t turned = static_cast<uint16_t>(Crc16Of(PictureBytes()) ^ 0xFFFF);
  EXPECT_EQ(
      outcome.at("files"),
      nlohmann::json::parse(R"([{"row": "Picture_1", "bytes": 700, "crc": ")" + crc +
                            R"(", "display_crc": ")" + BytesToHex(Uint32ToBytes(turned).substr(2)) +
                            R"(", "confirmed": false, "blocks_sent": 3, "blocks": 3}])"));

  (**display_).SetFaults({});
  const CliRun done = Run({"download", "Picture_1", Picture(), "--json"});
  EXPECT_EQ(done.exit_code, 0) << done.err;
  const nlohmann::json confirmed = nlohmann::json::parse(done.out);
  EXPECT_EQ(confirmed.at("succeeded"), 1);
  EXPECT_EQ(confirmed.at("files").at(0).at("bytes"), 700);
  EXPECT_EQ(confirmed.at("files").at(0).at("crc"), crc);
  EXPECT_EQ(confirmed.at("files").at(0).at("display_crc"), crc);
  EXPECT_EQ(confirmed.at("files").at(0).at("confirmed"), true);

  faults = {};
  faults.wrong_key = true;
  (**display_).SetFaults(faults);
  const CliRun refused = Run({"download", "--json", "Picture_1", Picture()});
  EXPECT_EQ(refused.exit_code, 1);
  const nlohmann::json not_started = nlohmann::json::parse(refused.out);
  EXPECT_EQ(not_started.at("completed"), false);
  EXPECT_EQ(not_started.at("errors"), nlohmann::json::array({"Check failed !"}));
  EXPECT_EQ(not_started.at("files"), nlohmann::json::array());
}

// Two runs of the same file to two rows, against a display that sends each completion again 3 s
// late: the copy of the first run's completion comes in the middle of the second run's transfer,
// with the CRC the second file has. It is dropped there (the trace shows it), and the second file
// is sent to its end.
TEST_F(CliDownloadTest, ALateCompletionOfTheRunBeforeNeverCountsForTheNext) {
  Faults faults;
  faults.late_completion_ms = 3000;
  Start(faults);
  // 240 blocks: some six seconds in the fast mode, so the copy comes well inside the transfer.
  const std::string path = (folder_ / "same.bin").string();
  ByteString content;
  for (int i = 0; i < 240 * 256; ++i) content += static_cast<char>((i * 13 + i / 256) & 0xFF);
  std::ofstream(path, std::ios::binary) << content;
  const std::string trace = (folder_ / "trace.txt").string();

  const CliRun first = Run({"--fast", "download", "Picture_1", path});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const CliRun second = Run({"--fast", "--trace", trace, "download", "Picture_2", path});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, "Done! [Succeed 1 / Failed 0]\nPicture_2: 61440 bytes sent, CRC-16 " +
                            CrcHex(content) + "\n");

  const vdisplay::DisplayState state = (**display_).State();
  for (const int position : {80, 81}) {
    const TFlashFiles& row = FlashFileAt(position);
    const auto stored = state.flash.find(static_cast<uint32_t>(HexToInt(FlashAddressDigits(row))));
    ASSERT_NE(stored, state.flash.end()) << row.DisplayName << " holds nothing";
    EXPECT_TRUE(stored->second == content) << row.DisplayName;
  }
  std::ifstream file(trace);
  const std::string lines(std::istreambuf_iterator<char>(file), {});
  const std::string completion = BytesToHex(BuildDownloadComplete(Crc16Of(content)));
  EXPECT_THAT(lines, HasSubstr("<-x-- " + completion));
}

TEST_F(CliDownloadTest, FastTransferComesFromTheFlagOrTheSettingsFile) {
  Start();
  const fs::path settings = folder_ / "xdg" / "vistrel" / "vistrel.ini";
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "[vistrel]\nfast_transfer=1\n";
  const std::string english = "LANG=en_US.UTF-8";
  const std::string fast_settings = english + " XDG_CONFIG_HOME=" + (folder_ / "xdg").string();
  struct Case {
    std::vector<std::string> args;
    std::string env;
    bool fast;
  };
  const std::string picture = Picture();
  for (const Case& c : {Case{{"download", "--json", "Picture_1", picture}, english, false},
                        Case{{"--fast", "download", "--json", "Picture_1", picture}, english, true},
                        Case{{"download", "Picture_1", picture, "--json", "--fast"}, english, true},
                        Case{{"download", "--json", "Picture_1", picture}, fast_settings, true}}) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--port", (**display_).Name()});
    const CliRun run = RunCli(args, c.env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json outcome = nlohmann::json::parse(run.out);
    EXPECT_EQ(outcome.at("succeeded"), 1);
    EXPECT_EQ(outcome.at("fast_transfer"), c.fast) << c.env << " " << c.args.front();
  }
}

// A link rate above 115200 is for the fast mode, 115200 or more, and one the port takes; anything
// else is a usage error before a byte is sent.
TEST_F(CliDownloadTest, ALinkRateTheJobCannotRunAtIsAUsageError) {
  Start();
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const std::string picture = Picture();
  for (const Case& c :
       {Case{{"download", "--link-rate", "921600", "Picture_1", picture},
             "--link-rate above 115200 needs the fast transfer mode (--fast, or fast_transfer=1 "
             "in vistrel.ini)"},
        Case{{"--fast", "download", "--link-rate", "57600", "Picture_1", picture},
             "a download's link rate is one of 115200, 230400, 460800, 921600, not 57600"},
        // A rate the port takes, but not one a stranded display is looked for at.
        Case{{"--fast", "download", "--link-rate", "1000000", "Picture_1", picture},
             "a download's link rate is one of 115200, 230400, 460800, 921600, not 1000000"},
        Case{{"--fast", "download-fonts", "--link-rate", "250000"},
             "the serial port does not take 250000 baud"}}) {
    const CliRun run = RunCli(
        [&] {
          std::vector<std::string> args = c.args;
          args.insert(args.begin(), {"--port", (**display_).Name()});
          return args;
        }(),
        "LANG=en_US.UTF-8");
    EXPECT_EQ(run.exit_code, 2) << c.args.back();
    EXPECT_THAT(run.err, HasSubstr(c.reason));
    EXPECT_THAT(run.err, HasSubstr("usage: vistrel-cli [--port NAME] [--baud RATE] download"));
  }
  ExpectNothingReceived();
}

// The JSON outcome names the rate the files went at: the link rate asked for, or the rate the job
// went on at when the display did not answer there (which standard error says).
TEST_F(CliDownloadTest, TheOutcomeNamesTheRateTheFilesWentAt) {
  Start();
  (*display_).ExpectUndecodedBytes();  // the question at 921600 to a display at 115200
  const std::string picture = Picture();
  const std::vector<std::string> args = {"--fast", "download",  "--json", "--link-rate",
                                         "921600", "Picture_1", picture};
  const CliRun fast = Run(args);
  ASSERT_EQ(fast.exit_code, 0) << fast.err;
  EXPECT_EQ(nlohmann::json::parse(fast.out).at("link_rate"), 921600);
  EXPECT_EQ(fast.err, "");

  Faults faults;
  faults.ignore_link_rate = true;
  (**display_).SetFaults(faults);
  const CliRun fell_back = Run(args);
  ASSERT_EQ(fell_back.exit_code, 0) << fell_back.err;
  EXPECT_EQ(nlohmann::json::parse(fell_back.out).at("link_rate"), 115200);
  EXPECT_EQ(fell_back.err, "the display does not answer at 921600 baud; going on at 115200 baud\n");
}

// Bytes as the byte lines show them ("41 42 **"), those from `from` to `to` masked.
std::string SpacedHex(const ByteString& bytes, size_t from = 0, size_t to = 0) {
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) hex += ' ';
    hex += i >= from && i < to ? "**" : BytesToHex(bytes.substr(i, 1));
  }
  return hex;
}

// A picture with key A across its blocks 0 and 1 (8 bytes in each; zeros around it, which begin
// no secret), downloaded with --trace and VISTREL_TRACE=1: in the trace file's byte lines and
// protocol lines, and in the protocol lines on standard error, the key's bytes are masked in both
// frames and no part of it shows. The trace file is its owner's alone.
TEST_F(CliDownloadTest, AKeyInTheFileIsMaskedInEveryTrace) {
  Start();
  ReloadConfig();
  const ByteString key(Config().key_a.view());
  ASSERT_EQ(key.size(), 16u);
  ByteString picture(700, '\0');
  picture.replace(248, key.size(), key);
  const std::string file = (folder_ / "keyed.jpg").string();
  std::ofstream(file, std::ios::binary) << picture;
  const std::string trace_path = (folder_ / "trace.txt").string();

  const CliRun run =
      RunCli({"--port", (**display_).Name(), "--trace", trace_path, "download", "Picture_1", file},
             "LANG=en_US.UTF-8 VISTREL_TRACE=1");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string trace = ReadFileBytes(trace_path);
  struct stat info {};
  ASSERT_EQ(::stat(trace_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  const ByteString frame0 = BuildBlockFrame(ByteString(4, '\0'), picture.substr(0, 256));
  const ByteString frame1 = BuildBlockFrame(ByteString("\0\0\0\1", 4), picture.substr(256, 256));
  const std::string protocol0 = "----> " + BytesToHex(frame0.substr(0, 16 + 248)) +
                                std::string(16, '*') + BytesToHex(frame0.substr(16 + 256));
  const std::string protocol1 = "----> " + BytesToHex(frame1.substr(0, 16)) + std::string(16, '*') +
                                BytesToHex(frame1.substr(16 + 8));
  EXPECT_NE(trace.find("  #  " + protocol0 + "\n"), std::string::npos);
  EXPECT_NE(trace.find("  #  " + protocol1 + "\n"), std::string::npos);
  EXPECT_NE(trace.find(" --> " + SpacedHex(frame0, 16 + 248, 16 + 256) + "  |"), std::string::npos);
  EXPECT_NE(trace.find(" --> " + SpacedHex(frame1, 16, 16 + 8) + "  |"), std::string::npos);
  EXPECT_NE(run.err.find(protocol0 + "\n"), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find(protocol1 + "\n"), std::string::npos);
  for (const std::string& out : {trace, run.err}) {
    for (const ByteString& part : {key.substr(0, 8), key.substr(8)}) {
      EXPECT_EQ(out.find(part), std::string::npos);
      EXPECT_EQ(out.find(BytesToHex(part)), std::string::npos);
      EXPECT_EQ(out.find(SpacedHex(part)), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vistrel
