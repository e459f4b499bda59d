// Whole download jobs against the virtual display over a pty, in real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "FramedProtocol.h"
#include "JobFixture.h"
#include "catalogue/FlashSpace.h"
#include "protocol/CRC16.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/TransferFrames.h"
#include "support/DebugTrace.h"

namespace vistrel::test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kJobLimitMs = 60000;
// Positions count from 1, as FlashFileAt takes them; the click handlers take the index from 0,
// which is why the calls below pass the position minus one.
constexpr int kPositionCP850 = 6;
constexpr int kPositionCP437_40x40 = 2;
constexpr int kPositionPicture1 = 80;

// One download from a file and everything it must leave behind. succeeded and failed are the
// counts in the closing box, and log holds the lines with their error flag. stored is kept apart
// from them because a file with a wrong CRC counts as failed although its bytes are in the flash.
struct SingleCase {
  std::string name;
  int position;
  size_t size;
  vdisplay::Faults faults;
  int succeeded;
  int failed;
  std::vector<LogLine> log;
  bool stored;
};

void PrintTo(const SingleCase& c, std::ostream* out) { *out << c.name; }

// What a file whose every block went out but whose CRC the display did not confirm leaves.
std::string Damaged(const std::string& row) {
  return row +
         ": all 2 blocks were sent, but the display's CRC is not the file's; its flash row now "
         "holds a damaged file: download it again";
}

class SingleDownloadTest : public DownloadJobFixture,
                           public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleDownloadTest, RunsTheJobToItsSummary) {
  const SingleCase& c = GetParam();
  StartDisplay(c.faults);
  MakeJob();
  const std::string file = MakeFile(c.size, c.position);
  job_->btn_CharacterSetDownSingleClick(c.position - 1, file);
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  ASSERT_FALSE(boxes_.boxes.empty());
  const std::string summary = "Done! [Succeed " + std::to_string(c.succeeded) + " / Failed " +
                              std::to_string(c.failed) + "]";
  EXPECT_EQ(boxes_.boxes.back().text, summary);
  EXPECT_EQ(boxes_.boxes.back().flags, static_cast<unsigned>(kBoxIconInformation));
  EXPECT_EQ(host_.log, c.log);
  EXPECT_EQ(host_.begin_mode, 1);
  EXPECT_TRUE(host_.controls_enabled);
  EXPECT_GE(host_.end_progress, 1);
  EXPECT_EQ(LinkPort, 0);
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));

  const ByteString stored = Stored(AddressOf(c.position));
  if (!c.stored) {
    EXPECT_TRUE(stored.empty());
    return;
  }
  EXPECT_EQ(stored, FileContent(c.size, c.position));
  EXPECT_EQ(job_->TimeLeft().BytesSent(), c.size);
  // The bar: maximum length div 256 + 1, then one position per block request.
  const int blocks = static_cast<int>((c.size + 255) / 256);
  EXPECT_EQ(host_.maximums.back(), static_cast<int>(c.size / 256 + 1));
  std::vector<int> expected_positions;
  for (int i = 1; i <= blocks; ++i) expected_positions.push_back(i);
  EXPECT_EQ(host_.positions, expected_positions);
  const auto name = std::string(FlashFileAt(c.position).DisplayName);
  EXPECT_NE(std::find(host_.statuses.begin(), host_.statuses.end(),
                      std::make_pair("Download " + name, std::string("1 of  1"))),
            host_.statuses.end());
}

vdisplay::Faults WrongCrc() {
  vdisplay::Faults f;
  f.wrong_crc = true;
  return f;
}

vdisplay::Faults Noise() {
  vdisplay::Faults f;
  // The length is given because the noise ends in a zero byte, and the literal is split because
  // the 0xFE escape would otherwise take the A and C after it as hex digits. AC is also how a
  // frame header starts, so the receiver meets a false beginning.
  f.noise = ByteString(
      "\x01\xFE"
      "AC\x00",
      5);
  return f;
}

// More noise before every frame than one read takes: the rest must wait for the next read.
vdisplay::Faults NoiseBeyondOneRead() {
  vdisplay::Faults f;
  // 5000 bytes exceed the 4096 of one read buffer by 904, so the frame itself comes in the second
  // read at the earliest.
  f.noise = ByteString(5000, 'n');
  return f;
}

// Headers of no frame (length digits not hexadecimal, a type that is no digit, an unknown type)
// and the upload direction's frames, which the tool never asked for, before every frame.
vdisplay::Faults HeadersOfNoFrameAndUploadFrames() {
  using namespace std::string_literals;
  vdisplay::Faults f;
  // The s suffix keeps the zero bytes; a string made from a plain literal would end at the first
  // one. The frame with L=004 carries four data bytes, which must be skipped along with its header
  // for the next frame to be found.
  f.noise = "ACT=0,L=0Z0,\0\0\0\0"s + "ACT=x,L=000,\0\0\0\0"s + "ACT=6,L=000,\0\0\0\0"s +
            "ACT=3,L=004,\0\0\0\0abcd\x12\x34"s + "ACT=8,L=000,\0\0\x56\x78\x9A\xBC"s;
  return f;
}

vdisplay::Faults SplitFrames() {
  vdisplay::Faults f;
  f.split_frames = true;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    DownloadJob, SingleDownloadTest,
    ::testing::Values(
        SingleCase{"Font300", kPositionCP850, 300, {}, 1, 0, {{"CP850 [Succeed]", false}}, true},
        SingleCase{"Font512", kPositionCP850, 512, {}, 1, 0, {{"CP850 [Succeed]", false}}, true},
        SingleCase{"Picture", kPositionPicture1, 700, {}, 1, 0, {}, true},
        SingleCase{"NoiseBetweenFrames",
                   kPositionCP850,
                   600,
                   Noise(),
                   1,
                   0,
                   {{"CP850 [Succeed]", false}},
                   true},
        SingleCase{"NoiseBeyondOneRead",
                   kPositionCP850,
                   300,
                   NoiseBeyondOneRead(),
                   1,
                   0,
                   {{"CP850 [Succeed]", false}},
                   true},
        SingleCase{"HeadersOfNoFrameAndUploadFrames",
                   kPositionCP850,
                   600,
                   HeadersOfNoFrameAndUploadFrames(),
                   1,
                   0,
                   {{"CP850 [Succeed]", false}},
                   true},
        SingleCase{"FramesInTwoPieces",
                   kPositionCP850,
                   600,
                   SplitFrames(),
                   1,
                   0,
                   {{"CP850 [Succeed]", false}},
                   true},
        SingleCase{"WrongCrcFont",
                   kPositionCP850,
                   300,
                   WrongCrc(),
                   0,
                   1,
                   {{"CP850 [Failed]:CRC check error", true}, {Damaged("CP850"), true}},
                   true},
        SingleCase{"WrongCrcPicture",
                   kPositionPicture1,
                   300,
                   WrongCrc(),
                   0,
                   1,
                   {{Damaged("Picture_1"), true}},
                   true},
        SingleCase{"EmptyFile", kPositionCP850, 0, {}, 0, 0, {}, false},
        SingleCase{"NotAccepted",
                   kPositionCP437_40x40,
                   300,
                   {},
                   0,
                   0,
                   {{"CP437_40x40 [Failed]:not suport", true}},
                   false}),
    [](const ::testing::TestParamInfo<SingleCase>& info) { return info.param.name; });

// Short enough that a stalled job shows up quickly as a time-out box, in place of the ten seconds
// of kWatchdogIntervalMs.
constexpr int kShortWatchdogMs = 1500;

// Displays whose frames reach the tool two to a read: every frame must be handled as it comes,
// not one per notification, or the job waits for bytes that never come.
struct GluedFramesCase {
  std::string name;
  vdisplay::Faults faults;
};

void PrintTo(const GluedFramesCase& c, std::ostream* os) { *os << c.name; }

class GluedFramesTest : public DownloadJobFixture,
                        public ::testing::WithParamInterface<GluedFramesCase> {};

// If a second frame from the same read stayed in the buffer, the display would have nothing more
// to send and the job would stand still until the watchdog ended it with Time Out!. The closing
// summary as the single box shows that this didn't happen.
TEST_P(GluedFramesTest, TheDownloadSucceedsWithoutTheWatchdog) {
  StartDisplay(GetParam().faults);
  MakeJob({nullptr, kShortWatchdogMs});
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(700, 4));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP850 [Succeed]", false}}));
  EXPECT_EQ(Stored(AddressOf(kPositionCP850)), FileContent(700, 4));
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, GluedFramesTest,
                         ::testing::Values(GluedFramesCase{"RepeatedFrames",
                                                           [] {
                                                             vdisplay::Faults f;
                                                             f.repeat_frames = true;
                                                             return f;
                                                           }()},
                                           GluedFramesCase{"CompletionBehindARequest",
                                                           [] {
                                                             vdisplay::Faults f;
                                                             f.completion_after_request = true;
                                                             return f;
                                                           }()},
                                           GluedFramesCase{"Both",
                                                           [] {
                                                             vdisplay::Faults f;
                                                             f.repeat_frames = true;
                                                             f.completion_after_request = true;
                                                             return f;
                                                           }()}),
                         [](const ::testing::TestParamInfo<GluedFramesCase>& info) {
                           return info.param.name;
                         });

// Fast mode changes only the wait before each read: the display receives the same bytes as in
// the default mode, whatever the line does.
struct FastModeCase {
  std::string name;
  vdisplay::Faults faults;
  int flash_write_ms;
};

void PrintTo(const FastModeCase& c, std::ostream* os) { *os << c.name; }

class FastModeTest : public DownloadJobFixture, public ::testing::WithParamInterface<FastModeCase> {
 protected:
  // What the display received, but for the handshake's random challenge.
  ByteString WireAfterHandshake() const {
    // The entries are joined in the order received, so a frame sent twice, left out or moved in
    // one mode makes the two results differ.
    ByteString wire;
    for (const auto& entry : display_->State().log) {
      if (entry.command != "DeviceHandshake") wire += entry.bytes;
    }
    return wire;
  }

  // One download of the file in the mode; what the display received.
  ByteString DownloadIn(bool fast, const std::string& file) {
    StartDisplay(GetParam().faults, GetParam().flash_write_ms);
    MakeJob({nullptr, kShortWatchdogMs, fast});
    job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, file);
    // EXPECT and not ASSERT, because the fatal form returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(host_.RunJob(*job_, kJobLimitMs));
    EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]") << (fast ? "fast" : "");
    EXPECT_EQ(Stored(AddressOf(kPositionCP850)), FileContent(1500, 8));
    return WireAfterHandshake();
  }
};

TEST_P(FastModeTest, SendsWhatTheDefaultModeSends) {
  const std::string file = MakeFile(1500, 8);
  const ByteString default_wire = DownloadIn(false, file);
  const ByteString fast_wire = DownloadIn(true, file);
  EXPECT_EQ(fast_wire, default_wire);
  // Both downloads have run by now, yet one line is expected: the log is that of the fast run.
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP850 [Succeed]", false}}));
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, FastModeTest,
                         ::testing::Values(FastModeCase{"PlainLine", {}, 0},
                                           FastModeCase{"FramesInTwoPieces", SplitFrames(), 0},
                                           FastModeCase{"SlowFlash", {}, 30},
                                           FastModeCase{"Noise", Noise(), 0},
                                           FastModeCase{"RepeatedFrames",
                                                        [] {
                                                          vdisplay::Faults f;
                                                          f.repeat_frames = true;
                                                          return f;
                                                        }(),
                                                        0}),
                         [](const ::testing::TestParamInfo<FastModeCase>& info) {
                           return info.param.name;
                         });

class DownloadJobTest : public DownloadJobFixture {};

// Every row the display takes refuses a file one byte larger than its space in the flash, before
// the port is opened: one box names the file, its size, the row and its space, and nothing is sent.
// The files are sparse: a refused file is never read.
TEST_F(DownloadJobTest, AFileOneByteOverItsRowsSpaceIsRefusedBeforeThePortOpens) {
  StartDisplay();
  MakeJob();
  int rows = 0;
  for (int position = 1; position <= kFlashFileCount; ++position) {
    if (!IsAcceptedByDisplay(FlashFileAt(position))) continue;
    ++rows;
    const uint64_t size = uint64_t{FlashRowSpace(position)} + 1;
    const std::string file = MakeFile(0, position);
    std::filesystem::resize_file(file, size);
    boxes_.boxes.clear();
    job_->btn_CharacterSetDownSingleClick(position - 1, file);
    EXPECT_FALSE(job_->Active());
    ASSERT_EQ(boxes_.boxes.size(), 1u) << position;
    EXPECT_EQ(boxes_.boxes[0].text, WideToUtf8(FileTooLargeForRow(position, file, size)));
    EXPECT_EQ(boxes_.boxes[0].flags, static_cast<unsigned>(kBoxIconError));
    std::filesystem::remove(file);
  }
  EXPECT_EQ(rows, kFlashFileCount - 5);
  EXPECT_EQ(host_.begin_progress, 0);
  EXPECT_EQ(LinkPort, 0);
  EXPECT_TRUE(display_->State().log.empty());
}

TEST_F(DownloadJobTest, AFileOfExactlyItsRowsSpaceIsSent) {
  constexpr int kPositionUSA = 51;
  StartDisplay();
  MakeJob({nullptr, kWatchdogIntervalMs, true});
  const size_t space = FlashRowSpace(kPositionUSA);
  job_->btn_CharacterSetDownSingleClick(kPositionUSA - 1, MakeFile(space, 2));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(Stored(AddressOf(kPositionUSA)) == FileContent(space, 2));
}

// The file changes between the start and the transfer (a file still being copied, or cut short):
// what the display gets, and what its CRC is compared with, is what the start read.
struct ChangedFileCase {
  std::string name;
  bool fast;
  size_t new_size;
};

void PrintTo(const ChangedFileCase& c, std::ostream* out) { *out << c.name; }

class ChangedFileTest : public DownloadJobFixture,
                        public ::testing::WithParamInterface<ChangedFileCase> {};

TEST_P(ChangedFileTest, TheFileIsSentAsItWasReadAtTheStart) {
  constexpr size_t kSize = 1500;
  StartDisplay();
  MakeJob({nullptr, kWatchdogIntervalMs, GetParam().fast});
  const std::string file = MakeFile(kSize, 12);
  // Once the display has seen the handshake, the file is rewritten at its new size.
  std::thread changer([this, file] {
    display_->WaitFor([](const vdisplay::DisplayState& s) { return s.handshakes >= 1; }, 10s);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << FileContent(GetParam().new_size, 40);
  });
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, file);
  const bool ended = host_.RunJob(*job_, kJobLimitMs);
  changer.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(Stored(AddressOf(kPositionCP850)) == FileContent(kSize, 12));
  EXPECT_EQ(host_.maximums.back(), static_cast<int>(kSize / 256 + 1));
  EXPECT_EQ(ReadFileBytes(file), FileContent(GetParam().new_size, 40));  // it did change
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, ChangedFileTest,
                         ::testing::Values(ChangedFileCase{"Truncated", false, 10},
                                           ChangedFileCase{"TruncatedFast", true, 10},
                                           ChangedFileCase{"Grown", false, 5000},
                                           ChangedFileCase{"GrownFast", true, 5000}),
                         [](const ::testing::TestParamInfo<ChangedFileCase>& info) {
                           return info.param.name;
                         });

TEST_F(DownloadJobTest, FirmwareIsAnnouncedWithoutAModelQueryBeforeIt) {
  StartDisplay();
  MakeJob();
  const std::string file = MakeFile(1000, 3);
  job_->btn_CharacterSetDownSingleClick(kFirmwarePosition - 1, file);
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  const ByteString content = FileContent(1000, 3);
  EXPECT_EQ(Stored(vdisplay::kFirmwareStoreKey), content);
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(job_->State().DownCount, 0);
  EXPECT_NE(
      std::find(host_.statuses.begin(), host_.statuses.end(),
                std::make_pair(std::string("Firmware Updating......"), std::string("1 of  1"))),
      host_.statuses.end());
  EXPECT_EQ(host_.maximums.back(), 1000 / 256 + 1);

  const vdisplay::DisplayState state = display_->State();
  const ByteString received = vdisplay::ReceivedBytes(state);
  const ByteString announcement = BuildFirmwareAnnouncement(1000, Crc16Of(content));
  // The header ends in the file length with the high byte first: 1000 is 0x000003E8. The explicit
  // 16 is needed because the text holds zero bytes.
  EXPECT_EQ(announcement.substr(0, 16), ByteString("ACT=1,L=002,\x00\x00\x03\xE8", 16));
  EXPECT_NE(received.find(announcement), ByteString::npos);
  // From the switch to 115200 to the loader's wake-up, no model query.
  auto find = [&state](const std::string& command, size_t from) {
    // Finds the first entry at or after from whose command starts with the given word, and gives
    // the log's size when there is none.
    for (size_t i = from; i < state.log.size(); ++i) {
      if (state.log[i].command.rfind(command, 0) == 0) return i;
    }
    return state.log.size();
  };
  const size_t sw = find("SwitchLinkBaudRate", 0);
  const size_t wake = find("WakeFirmwareLoader", sw);
  // Also fails if the switch to the higher rate is missing, because the search for the wake-up
  // then starts at the end of the log.
  ASSERT_LT(wake, state.log.size());
  // The first model query after the switch must be the same entry as the first after the wake-up;
  // one between the two would make the left side smaller. With no query at all both sides are the
  // log's size and still agree.
  EXPECT_EQ(find("QueryDeviceModel", sw), find("QueryDeviceModel", wake));
}

// A built-in font source with a small distinct content for each row, so that a Font Download of
// every row runs in seconds; `only` limits it to some rows.
BuiltinFontSource SmallFonts(std::vector<std::string> only = {}) {
  // only is captured by copy because the source is called after this function has returned. A null
  // stream tells the job that the row has no content.
  return [only](std::string_view name) -> std::unique_ptr<std::istream> {
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) return nullptr;
    // The name is part of the content since the seed, its length, is the same for names such as
    // CP437 and CP850. For CP437 that makes 11 + 300 = 311 bytes, two blocks, so the download
    // crosses a block boundary.
    ByteString content = "font " + std::string(name) + " ";
    content += FileContent(300, static_cast<int>(name.size()));
    return std::make_unique<std::istringstream>(content);
  };
}

ByteString SmallFontOf(std::string_view name) { return StreamToBytes(SmallFonts()(name).get()); }

TEST_F(DownloadJobTest, FontDownloadOfEveryRowEndsAt74Of76) {
  StartDisplay();
  MakeJob({SmallFonts(), kWatchdogIntervalMs});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, 10 * kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 74 / Failed 0]");
  EXPECT_EQ(host_.statuses.back(),
            std::make_pair(std::string("Download mini_RUSSIA"), std::string("74 of  76")));
  std::vector<LogLine> not_accepted;
  int succeeded_lines = 0;
  for (const LogLine& line : host_.log) {
    if (line.text.find("not suport") != std::string::npos) not_accepted.push_back(line);
    if (line.text.ends_with(" [Succeed]") && !line.error) ++succeeded_lines;
  }
  EXPECT_EQ(not_accepted, (std::vector<LogLine>{{"CP437_40x40 [Failed]:not suport", true},
                                                {"CP936_GBK [Failed]:not suport", true}}));
  EXPECT_EQ(succeeded_lines, 74);
  uint64_t font_bytes = 0;
  for (int p = 1; p <= kLastFontPosition; ++p) {
    const TFlashFiles& row = FlashFileAt(p);
    if (!IsAcceptedByDisplay(row)) continue;
    EXPECT_EQ(Stored(AddressOf(p)), SmallFontOf(row.DisplayName)) << row.DisplayName;
    font_bytes += SmallFontOf(row.DisplayName).size();
  }
  // The time left reckons with the whole queue, and every byte of it was counted as sent.
  EXPECT_EQ(job_->TimeLeft().BytesTotal(), font_bytes);
  EXPECT_EQ(job_->TimeLeft().BytesSent(), font_bytes);
  // Once a second the job gave its figures: the seconds it had run, and once it had measured its
  // pace (some seconds of its 74 files' fixed pauses) the rate and the time left.
  ASSERT_GE(host_.figures.size(), 4u);
  for (size_t i = 0; i < host_.figures.size(); ++i) {
    EXPECT_EQ(host_.figures[i].elapsed_seconds, static_cast<int>(i) + 1);
  }
  EXPECT_GT(host_.figures.back().bytes_per_second.value_or(0), 0);
  EXPECT_TRUE(host_.figures.back().seconds_left.has_value());
  EXPECT_EQ(job_->State().JobLogText, u"Download: \r\n\r\n");
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

TEST_F(DownloadJobTest, FontRowsWithoutContentAreSkippedSilently) {
  StartDisplay();
  MakeJob({SmallFonts({"CP437", "mini_RUSSIA"}), kWatchdogIntervalMs});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 2 / Failed 0]");
  // Rows without content leave no trace in the log or the counts, while the refused rows are still
  // named although the source has no content for them either.
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP437 [Succeed]", false},
                                             {"CP437_40x40 [Failed]:not suport", true},
                                             {"CP936_GBK [Failed]:not suport", true},
                                             {"mini_RUSSIA [Succeed]", false}}));
  EXPECT_EQ(host_.statuses.back().second, "2 of  76");
}

// The display asks for its first block and then sends nothing more, which leaves the watchdog as
// the way out.
vdisplay::Faults FallsSilent() {
  vdisplay::Faults f;
  f.stop_after_first_request = true;
  return f;
}

TEST_F(DownloadJobTest, SilentDisplayTimesOutWithoutJobLogText) {
  StartDisplay(FallsSilent());
  MakeJob({SmallFonts(), kShortWatchdogMs});
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(600, 1));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Time Out!");
  EXPECT_EQ(boxes_.boxes[0].flags, static_cast<unsigned>(kBoxIconError));
  EXPECT_EQ(LinkPort, 0);
  EXPECT_TRUE(host_.controls_enabled);
  EXPECT_GE(host_.end_progress, 1);
  EXPECT_EQ(job_->State().Statistics_S + job_->State().Statistics_F, 0);
  // After the box, what the display now holds: block 1 of 3 went out before it fell silent.
  const std::string holds =
      "CP850: the transfer ended after block 1 of 3; its flash row now holds a partial file: "
      "download it again";
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{holds, true}}));
  EXPECT_EQ(host_.notices, std::vector<std::string>{holds});
  // The display is given back the operator's rate, so the next operation finds it.
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
  WideText message;
  EXPECT_TRUE(DeviceHandshake(message)) << WideToUtf8(message);
  EXPECT_FALSE(job_->HasReceiveThread());
}

TEST_F(DownloadJobTest, ADisplayUnpluggedMidTransferEndsByTheWatchdog) {
  StartDisplay();
  MakeJob({nullptr, kShortWatchdogMs});
  // 40000 bytes are 157 blocks, so stopping the display after three progress positions lands well
  // inside the transfer.
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, MakeFile(40000, 5));
  ASSERT_TRUE(host_.loop_.RunUntil([this] { return host_.positions.size() >= 3; }, kJobLimitMs));
  display_->Stop();  // the tool's side of the line hangs up
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Time Out!");
  EXPECT_EQ(LinkPort, 0);
  EXPECT_FALSE(job_->HasReceiveThread());
  EXPECT_TRUE(host_.controls_enabled);
}

TEST_F(DownloadJobTest, AFrameLeftFromOneJobNeverCountsForTheNext) {
  StartDisplay();
  MakeJob({nullptr, kShortWatchdogMs});
  const std::string file = MakeFile(600, 9);
  vdisplay::Faults glued;
  glued.completion_after_request = true;
  // The completion now comes in behind a block request, so a frame may be left over when the first
  // job ends.
  display_->SetFaults(glued);
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, file);
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  // The same job object, the same file, another row: it must really be written there.
  display_->SetFaults({});
  // The same file has the same CRC, so a completion left from the first job would match and end
  // this one as a success with nothing written. The stored bytes, not the summary, tell the two
  // apart.
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, file);
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_EQ(Stored(AddressOf(kPositionPicture1)), FileContent(600, 9));
}

TEST_F(DownloadJobTest, ARepeatedCompletionNeverCountsForTheNextFile) {
  // Two font rows with the same content: the repeat of the first file's completion frame carries
  // the CRC the second file will have.
  StartDisplay();
  const ByteString same = FileContent(500, 3);
  // Only these two rows get content, so their files follow each other directly and the repeated
  // completion can fall into the second.
  MakeJob({[same](std::string_view name) -> std::unique_ptr<std::istream> {
             if (name != "CP437" && name != "CP850") return nullptr;
             return std::make_unique<std::istringstream>(same);
           },
           kShortWatchdogMs});
  vdisplay::Faults repeats;
  repeats.repeat_frames = true;
  display_->SetFaults(repeats);
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 2 / Failed 0]");
  EXPECT_EQ(Stored(AddressOf(1)), same);
  EXPECT_EQ(Stored(AddressOf(kPositionCP850)), same);
}

// A display that sends each completion again 1.5 s late: the copy comes during the next file,
// whose content (CP737 and CP737_S are byte for byte the same font) has the same CRC. It must be
// dropped there, and the next file sent to its end, in both modes.
class LateCompletionTest : public DownloadJobFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SetTraceSink([this](const WideText& line) {
      // The lock allows a line to be traced from another thread, such as the job's receive thread,
      // while the test reads the list.
      std::lock_guard lock(trace_mutex_);
      trace_.push_back(WideToUtf8(line));
    });
  }
  void TearDown() override {
    // The sink points to this object, so it's taken out before the base class tears down and the
    // members go.
    SetTraceSink(nullptr);
    DownloadJobFixture::TearDown();
  }
  // The trace lines of received frames that were dropped, as "<-x-- " and the bytes in hex.
  std::vector<std::string> DroppedFrames() {
    std::lock_guard lock(trace_mutex_);
    std::vector<std::string> dropped;
    for (const std::string& line : trace_) {
      if (line.find("<-x-- ") != std::string::npos) dropped.push_back(line);
    }
    return dropped;
  }

  std::mutex trace_mutex_;
  std::vector<std::string> trace_;
};

constexpr int kLateCompletionMs = 1500;
// 100 blocks: long enough that the late copy comes in the middle of the next file in both modes.
constexpr size_t kSameFontSize = 100 * 256;

TEST_P(LateCompletionTest, ALateCompletionNeverCountsForTheNextFileOfTheSameContent) {
  vdisplay::Faults late;
  late.late_completion_ms = kLateCompletionMs;
  StartDisplay(late);
  const ByteString same = FileContent(kSameFontSize, 11);
  MakeJob({[same](std::string_view name) -> std::unique_ptr<std::istream> {
             if (name != "CP737" && name != "CP737_S") return nullptr;
             return std::make_unique<std::istringstream>(same);
           },
           kWatchdogIntervalMs, GetParam()});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, 2 * kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 2 / Failed 0]");
  // EXPECT_TRUE on a comparison avoids printing 25600 bytes of binary on failure, as EXPECT_EQ
  // would.
  EXPECT_TRUE(Stored(AddressOf(3)) == same);
  EXPECT_TRUE(Stored(AddressOf(4)) == same) << Stored(AddressOf(4)).size() << " bytes stored";
  // The copy of CP737's completion came while CP737_S was being sent, and was dropped.
  const std::string completion = BytesToHex(BuildDownloadComplete(Crc16Of(same)));
  // Proves that the case really came up: had the copy arrived after the job or not at all, the
  // checks above would pass without testing anything.
  const std::vector<std::string> dropped = DroppedFrames();
  EXPECT_TRUE(std::any_of(dropped.begin(), dropped.end(), [&](const std::string& line) {
    return line.find(completion) != std::string::npos;
  })) << "no late completion was dropped";
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, LateCompletionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FastMode" : "DefaultMode";
                         });

// A display in a request loop: every request would re-arm the watchdog, so only the bounds on
// headway end the file, through the job's failure exit, in both modes: the frames sent for the
// file (eight a block and 64 more), or, with a watchdog short enough to come first, requests for
// its whole time without a new block.
struct RequestLoopCase {
  std::string name;
  vdisplay::Faults faults;
  bool fast;
  int watchdog_ms;
  std::string reason;  // what the file's failure says
  int frames_sent;     // 0: not counted (the time decides)
};

// Test output then shows the name where gtest would otherwise print the raw bytes of the struct.
void PrintTo(const RequestLoopCase& c, std::ostream* out) { *out << c.name; }

class RequestLoopTest : public DownloadJobFixture,
                        public ::testing::WithParamInterface<RequestLoopCase> {};

TEST_P(RequestLoopTest, TheFileFailsWithTheBlockTheDisplayKeepsAskingFor) {
  const RequestLoopCase& c = GetParam();
  StartDisplay(c.faults);
  MakeJob({nullptr, c.watchdog_ms, c.fast});
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(10 * 256, 6));
  ASSERT_TRUE(host_.RunJob(*job_, 30000)) << "the job is still answering the display";

  const std::string reason = "the display keeps asking for block " + c.reason;
  const std::string holds =
      "CP850: the transfer ended after block 2 of 10; its flash row now holds a partial file: "
      "download it again";
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP850 [Failed]:" + reason, true}, {holds, true}}));
  EXPECT_EQ(host_.notices, std::vector<std::string>{holds});
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Download stopped: " + reason + " of CP850");
  EXPECT_EQ(boxes_.boxes[0].flags, static_cast<unsigned>(kBoxIconError));
  EXPECT_EQ(job_->State().Statistics_F, 1);
  EXPECT_EQ(job_->State().Statistics_S, 0);
  EXPECT_EQ(LinkPort, 0);
  EXPECT_FALSE(job_->HasReceiveThread());
  EXPECT_TRUE(host_.controls_enabled);
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
  const vdisplay::DisplayState state = display_->State();
  if (c.frames_sent > 0) {
    EXPECT_EQ(std::count_if(state.log.begin(), state.log.end(),
                            [](const auto& e) { return e.command.starts_with("BlockFrame"); }),
              c.frames_sent);
  }
  EXPECT_TRUE(Stored(AddressOf(kPositionCP850)).empty());
  ASSERT_EQ(host_.files.size(), 1u);
  EXPECT_FALSE(host_.files[0].confirmed);
  EXPECT_FALSE(host_.files[0].display_crc);
}

// Faults with the one switch set.
vdisplay::Faults Only(bool vdisplay::Faults::*fault) {
  vdisplay::Faults f;
  f.*fault = true;
  return f;
}
const vdisplay::Faults kAsksSameBlock = Only(&vdisplay::Faults::ask_same_block);
const vdisplay::Faults kAsksTwoBlocks = Only(&vdisplay::Faults::ask_two_blocks);

// The same block: block 0, then 143 frames of block 1, and the next request for it ends the file.
// Two blocks in turn: 144 frames of blocks 0 and 1, then the next request (block 0) ends it.
INSTANTIATE_TEST_SUITE_P(
    DownloadJob, RequestLoopTest,
    ::testing::Values(RequestLoopCase{"SameBlock", kAsksSameBlock, false, kWatchdogIntervalMs,
                                      "1 (144 frames sent for 10 blocks)", 144},
                      RequestLoopCase{"SameBlockFast", kAsksSameBlock, true, kWatchdogIntervalMs,
                                      "1 (144 frames sent for 10 blocks)", 144},
                      RequestLoopCase{"TwoBlocksInTurn", kAsksTwoBlocks, false, kWatchdogIntervalMs,
                                      "0 (144 frames sent for 10 blocks)", 144},
                      RequestLoopCase{"TwoBlocksInTurnFast", kAsksTwoBlocks, true,
                                      kWatchdogIntervalMs, "0 (144 frames sent for 10 blocks)",
                                      144},
                      RequestLoopCase{"SameBlockForTheWatchdogsTime", kAsksSameBlock, false, 1500,
                                      "1 (no new block in 1.5 s)", 0},
                      RequestLoopCase{"SameBlockForTheWatchdogsTimeFast", kAsksSameBlock, true,
                                      1500, "1 (no new block in 1.5 s)", 0}),
    [](const ::testing::TestParamInfo<RequestLoopCase>& info) { return info.param.name; });

// A display whose flash write of one block fails twenty times, and which then goes on: it gets
// its file, in both modes.
class ReaskTest : public DownloadJobFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaskTest, ADisplayThatAsksForOneBlockTwentyTimesGetsItsFile) {
  vdisplay::Faults faults;
  faults.reask_block_times = 20;
  StartDisplay(faults);
  MakeJob({nullptr, kWatchdogIntervalMs, GetParam()});
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(10 * 256, 7));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(Stored(AddressOf(kPositionCP850)) == FileContent(10 * 256, 7));
  const vdisplay::DisplayState state = display_->State();
  EXPECT_EQ(std::count_if(state.log.begin(), state.log.end(),
                          [](const auto& e) { return e.command.starts_with("BlockFrame"); }),
            30);
  EXPECT_TRUE(host_.notices.empty());
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, ReaskTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FastMode" : "DefaultMode";
                         });

// A display that gives up on the first font after its first block, reporting it complete with
// the CRC of that block: the font fails as a CRC error does, the line after it says what its row
// holds, and the queue goes on with the next font, in both modes.
class GiveUpTest : public DownloadJobFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GiveUpTest, TheQueueGoesOnAfterAFileTheDisplayGaveUpOn) {
  vdisplay::Faults faults;
  faults.give_up_after_blocks = 1;
  StartDisplay(faults);
  MakeJob({SmallFonts({"CP437", "CP850", "mini_RUSSIA"}), kWatchdogIntervalMs, GetParam()});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 2 / Failed 1]");
  const std::string holds =
      "CP437: the transfer ended after block 1 of 2; its flash row now holds a partial file: "
      "download it again";
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP437 [Failed]:CRC check error", true},
                                             {holds, true},
                                             {"CP437_40x40 [Failed]:not suport", true},
                                             {"CP850 [Succeed]", false},
                                             {"CP936_GBK [Failed]:not suport", true},
                                             {"mini_RUSSIA [Succeed]", false}}));
  EXPECT_EQ(host_.notices, std::vector<std::string>{holds});
  EXPECT_EQ(Stored(AddressOf(1)), SmallFontOf("CP437").substr(0, 256));
  EXPECT_EQ(Stored(AddressOf(kPositionCP850)), SmallFontOf("CP850"));
  ASSERT_EQ(host_.files.size(), 3u);
  EXPECT_FALSE(host_.files[0].confirmed);
  EXPECT_EQ(host_.files[0].display_crc, Crc16Of(SmallFontOf("CP437").substr(0, 256)));
  EXPECT_EQ(host_.files[0].last_block, 1u);
  EXPECT_TRUE(host_.files[1].confirmed);
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

// Fonts of one first part (as the built-in code pages have): a display that gives up on two of
// them after their first block reports the same CRC for both, the first one's CRC being what a
// late repeat of it would carry during the second. The second is taken as given up once the
// display asks for nothing more: both fail with their lines, and the queue goes on to the third.
TEST_P(GiveUpTest, TwoFontsOfOneFirstPartGivenUpFailEachAndTheQueueGoesOn) {
  vdisplay::Faults faults;
  faults.give_up_after_blocks = 1;
  faults.give_up_transfers = 2;
  StartDisplay(faults);
  const ByteString first_part = FileContent(256, 4);
  const auto font = [first_part](std::string_view name) {
    return first_part + "font " + std::string(name) + " " +
           FileContent(44, static_cast<int>(name.size()));
  };
  MakeJob({[font](std::string_view name) -> std::unique_ptr<std::istream> {
             if (name != "CP437" && name != "CP737" && name != "CP850") return nullptr;
             return std::make_unique<std::istringstream>(font(name));
           },
           kShortWatchdogMs, GetParam()});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Done! [Succeed 1 / Failed 2]");
  const auto holds = [](const std::string& row) {
    return row +
           ": the transfer ended after block 1 of 2; its flash row now holds a partial file: "
           "download it again";
  };
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{"CP437 [Failed]:CRC check error", true},
                                             {holds("CP437"), true},
                                             {"CP437_40x40 [Failed]:not suport", true},
                                             {"CP737 [Failed]:CRC check error", true},
                                             {holds("CP737"), true},
                                             {"CP850 [Succeed]", false},
                                             {"CP936_GBK [Failed]:not suport", true}}));
  EXPECT_EQ(host_.notices, (std::vector<std::string>{holds("CP437"), holds("CP737")}));
  EXPECT_EQ(Stored(AddressOf(1)), first_part);
  EXPECT_EQ(Stored(AddressOf(3)), first_part);
  EXPECT_EQ(Stored(AddressOf(kPositionCP850)), font("CP850"));
  ASSERT_EQ(host_.files.size(), 3u);
  for (size_t i : {0u, 1u}) {
    EXPECT_FALSE(host_.files[i].confirmed) << i;
    EXPECT_EQ(host_.files[i].display_crc, Crc16Of(first_part)) << i;
    EXPECT_EQ(host_.files[i].last_block, 1u) << i;
  }
  EXPECT_TRUE(host_.files[2].confirmed);
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, GiveUpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FastMode" : "DefaultMode";
                         });

TEST_F(DownloadJobTest, SilentDisplayTimesOutAfterAFontDownloadWithJobLogText) {
  StartDisplay();
  MakeJob({SmallFonts({"CP437"}), kShortWatchdogMs});
  // This first job is here for what it leaves behind: JobLogText, which the second job neither
  // clears nor adds to.
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  ASSERT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");

  display_->SetFaults(FallsSilent());
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, MakeFile(600, 2));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  EXPECT_EQ(boxes_.boxes.back().text, "Download: \r\n\r\nTime Out!");
  EXPECT_EQ(LinkPort, 0);
}

// The one test that keeps the real interval: ten seconds after the last block request.
TEST_F(DownloadJobTest, WatchdogWaitsTenSecondsOfSilence) {
  StartDisplay(FallsSilent());
  MakeJob();
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(600, 1));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Time Out!");
  EXPECT_EQ(host_.watchdog_interval, 10000);
  // Measured from the last arming and not from the start, since each block request starts the
  // interval again.
  const auto silence = boxes_.boxes[0].at - host_.last_arm;
  EXPECT_GE(silence, 10000ms);
  EXPECT_LT(silence, 12000ms);
}

// A display that a download left at its rate (its tool killed mid-file): the next download's
// handshake meets silence at the operator's rate, looks at the download rates, brings the display
// back and goes on, with one line saying so, in both modes; 115200 is looked at first.
struct StrandedCase {
  std::string name;
  bool fast;
  int left_at;
};

void PrintTo(const StrandedCase& c, std::ostream* os) { *os << c.name; }

class StrandedDisplayTest : public DownloadJobFixture,
                            public ::testing::WithParamInterface<StrandedCase> {};

TEST_P(StrandedDisplayTest, TheNextDownloadBringsItBackAndGoesOn) {
  const StrandedCase& c = GetParam();
  ExpectUndecodedBytes();  // the first handshake reaches the display at the wrong rate
  vdisplay::Faults stranded;
  stranded.start_baud_rate = c.left_at;
  StartDisplay(stranded);
  ASSERT_EQ(display_->State().baud_rate, c.left_at);
  MakeJob({nullptr, kWatchdogIntervalMs, c.fast});
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(600, 3));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  const std::string note = "The display VT-C220A1 answered at " + std::to_string(c.left_at) +
                           " baud, where a download that did not end leaves it; it is back at "
                           "9600 baud";
  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{note, false}, {"CP850 [Succeed]", false}}));
  EXPECT_EQ(host_.notices, std::vector<std::string>{note});
  EXPECT_TRUE(Stored(AddressOf(kPositionCP850)) == FileContent(600, 3));
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, StrandedDisplayTest,
                         ::testing::Values(StrandedCase{"At115200", false, 115200},
                                           StrandedCase{"At115200FastMode", true, 115200},
                                           StrandedCase{"At921600", false, 921600}),
                         [](const ::testing::TestParamInfo<StrandedCase>& info) {
                           return info.param.name;
                         });

// Fast transfer at each link rate: the display is switched to the rate, answers there, gets every
// byte of the file at it and is switched back to the operator's rate at the end. Small files: the
// rate, not the transfer, is what is tested.
class LinkRateTest : public DownloadJobFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LinkRateTest, TheFileGoesAtTheRateAndEveryByteIsStored) {
  const int rate = GetParam();
  StartDisplay();
  DownloadJobOptions options{nullptr, kWatchdogIntervalMs, true};
  options.link_rate = rate;
  MakeJob(std::move(options));
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, MakeFile(3000, rate % 251));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(Stored(AddressOf(kPositionPicture1)) == FileContent(3000, rate % 251));
  EXPECT_EQ(job_->TransferRate(), rate);
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
  // The switch to the rate, then the way back, both heard by the display.
  std::vector<std::string> switches;
  for (const auto& entry : display_->State().log) {
    if (entry.command.starts_with("SwitchLinkBaudRate"))
      switches.push_back(BytesToHex(entry.bytes));
  }
  const ByteString to_rate = ByteString("\x02\x07\x04", 3) + Uint32ToBytes(rate);
  EXPECT_EQ(switches, (std::vector<std::string>{BytesToHex(to_rate), "02070400002580"}));
}

INSTANTIATE_TEST_SUITE_P(DownloadJob, LinkRateTest, ::testing::ValuesIn(kLinkRates),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param);
                         });

// A display that does not answer at the link rate: the job asks at 115200, then at the operator's
// rate, and goes on at the first that answers, with one line saying so; a port that cannot take
// the rate is found before anything is sent at it.
struct FallBackCase {
  std::string name;
  vdisplay::Faults faults;
  int max_link_rate;
  int link_rate;
  int goes_on_at;
  std::string note;
};

void PrintTo(const FallBackCase& c, std::ostream* out) { *out << c.name; }

class LinkFallBackTest : public DownloadJobFixture,
                         public ::testing::WithParamInterface<FallBackCase> {};

TEST_P(LinkFallBackTest, TheJobGoesOnAtTheFirstRateThatAnswers) {
  const FallBackCase& c = GetParam();
  ExpectUndecodedBytes();  // the questions at the rates the display is not at
  StartDisplay(c.faults, 0, c.max_link_rate);
  DownloadJobOptions options{nullptr, kWatchdogIntervalMs, true};
  options.link_rate = c.link_rate;
  MakeJob(std::move(options));
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, MakeFile(300, 5));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 1 / Failed 0]");
  EXPECT_TRUE(Stored(AddressOf(kPositionPicture1)) == FileContent(300, 5));
  EXPECT_EQ(job_->TransferRate(), c.goes_on_at);
  EXPECT_EQ(host_.notices, std::vector<std::string>{c.note});
  EXPECT_EQ(host_.log, (std::vector<LogLine>{{c.note, false}}));
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
}

INSTANTIATE_TEST_SUITE_P(
    DownloadJob, LinkFallBackTest,
    ::testing::Values(
        FallBackCase{"KnowsNoRateAbove115200", Only(&vdisplay::Faults::ignore_link_rate), 921600,
                     921600, 115200,
                     "the display does not answer at 921600 baud; going on at 115200 baud"},
        FallBackCase{"IgnoresTheSwitch",
                     {},
                     115200,
                     921600,
                     kOperatorBaud,
                     "the display does not answer at 921600 baud; going on at 9600 baud"},
        // 250000 is no rate termios names: the port cannot be set to it.
        FallBackCase{"ThePortDoesNotTakeTheRate",
                     {},
                     921600,
                     250000,
                     115200,
                     "the serial port does not take 250000 baud; going on at 115200 baud"}),
    [](const ::testing::TestParamInfo<FallBackCase>& info) { return info.param.name; });

// A display that goes deaf at the link rate answers at none: the job does not start, with the
// failure of a display not found and the line that says where it was asked and what to do; the
// way back is sent at the rate the display was told to go to.
TEST_F(DownloadJobTest, ADisplayDeafAtTheLinkRateEndsTheJobBeforeItStarts) {
  ExpectUndecodedBytes();  // everything after the switch
  vdisplay::Faults deaf;
  deaf.deaf_at_link_rate = true;
  StartDisplay(deaf);
  DownloadJobOptions options{nullptr, kWatchdogIntervalMs, true};
  options.link_rate = 921600;
  MakeJob(std::move(options));
  job_->btn_CharacterSetDownSingleClick(kPositionPicture1 - 1, MakeFile(300, 5));

  EXPECT_FALSE(job_->Active());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Not found the devies!Failed to read data");
  EXPECT_EQ(boxes_.boxes[0].flags, static_cast<unsigned>(kBoxIconError));
  const std::string line =
      "the display does not answer at 921600, 115200 or 9600 baud after it was told to go to "
      "921600 baud; a display that went deaf at that rate needs to be switched off and on again";
  EXPECT_EQ(host_.notices, std::vector<std::string>{line});
  EXPECT_EQ(host_.begin_progress, 0);
  EXPECT_TRUE(host_.controls_enabled);
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(job_->TransferRate(), 0);
  const vdisplay::DisplayState state = display_->State();
  EXPECT_TRUE(state.deaf);
  // The way back reached the line at 921600, where the display was (and heard nothing).
  const ByteString way_back("\x02\x07\x04\x00\x00\x25\x80", 7);
  EXPECT_TRUE(std::any_of(state.log.begin(), state.log.end(), [&](const auto& entry) {
    return entry.command == "deaf" && entry.bytes.find(way_back) != ByteString::npos;
  })) << vdisplay::UndecodedText(state);
}

// A display at a link rate that falls silent mid-file: the watchdog gives it back the operator's
// rate, sent at the link rate.
TEST_F(DownloadJobTest, TheWatchdogAtTheLinkRateGivesTheDisplayBackItsRate) {
  StartDisplay(FallsSilent());
  DownloadJobOptions options{nullptr, kShortWatchdogMs, true};
  options.link_rate = 921600;
  MakeJob(std::move(options));
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(600, 1));
  ASSERT_TRUE(host_.RunJob(*job_, kJobLimitMs));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Time Out!");
  EXPECT_TRUE(DisplayBackAt(kOperatorBaud));
  WideText message;
  EXPECT_TRUE(DeviceHandshake(message)) << WideToUtf8(message);
}

TEST_F(DownloadJobTest, FormatAsksWithNoAsTheDefaultAndFormatsOnlyOnYes) {
  StartDisplay();
  MakeJob();
  host_.answer = kAnswerNo;
  job_->btn_FormatClick();
  job_->btn_FormatClick(u"Every file is erased.");
  ASSERT_EQ(host_.questions.size(), 2u);
  const std::string flags = std::to_string(kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo);
  EXPECT_EQ(host_.questions[0], "Ask|Are you sure you want to format the storage?|" + flags);
  EXPECT_EQ(host_.questions[1],
            "Ask|Are you sure you want to format the storage?\n\nEvery file is erased.|" + flags);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(display_->State().formats, 0);
  host_.answer = kAnswerYes;
  job_->btn_FormatClick();
  EXPECT_TRUE(
      display_->WaitFor([](const vdisplay::DisplayState& s) { return s.formats == 1; }, 2000ms));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(display_->State().formats, 1);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(LinkPort, 0);
}

// A display that answers at neither rate: the handshake's own failure, as before (the look at
// 115200 baud reaches it as a few stray bytes).
TEST_F(DownloadJobTest, NoDisplayNoJob) {
  ExpectUndecodedBytes();
  StartDisplay();
  display_->SetFaults([] {
    vdisplay::Faults f;
    f.silent = true;
    return f;
  }());
  MakeJob();
  job_->btn_CharacterSetDownSingleClick(kPositionCP850 - 1, MakeFile(300, 1));
  EXPECT_FALSE(job_->Active());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Check failed : Time out !");
  EXPECT_EQ(boxes_.boxes[0].flags, static_cast<unsigned>(kBoxIconError));
  EXPECT_EQ(host_.begin_progress, 0);
  EXPECT_TRUE(host_.controls_enabled);
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(display_->State().baud_rate, kOperatorBaud);
}

}  // namespace
}  // namespace vistrel::test
