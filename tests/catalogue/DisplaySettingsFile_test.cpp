#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kWindows1252 = 1252;
constexpr int kSimplifiedChinese = 936;

// A fresh folder for one test, removed afterwards.
class SettingsFolder {
 public:
  SettingsFolder() {
    path_ = fs::temp_directory_path() /
            ("vistrel-settings-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(path_);
  }
  ~SettingsFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  size_t EntryCount() const {
    return std::distance(fs::directory_iterator(path_), fs::directory_iterator());
  }

 private:
  fs::path path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TDisplayInfo SampleRecord() {
  TDisplayInfo r;
  r.temp1 = 0;
  r.Baud_Rate = 4;
  r.temp2 = 5;
  r.Char_No = 255;
  r.Expand_Char_No = 19;
  r.Comm_No = 255;
  r.wel_mess1 = "Caf\xE9 \"q\"\\\x01";
  r.wel_mess2 = "";
  r.back_light = 3;
  r.main_str = "not in the file";
  r.tp_mode = 99;
  return r;
}

TEST(SettingsFileTextTest, ExactBytesInTheAnsiCodePage) {
  SettingsFolder folder;
  const std::string path = folder.File("exact.ini");
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(path, SampleRecord(), kWindows1252, error)) << WideToUtf8(error);
  EXPECT_EQ(ReadFileBytes(path),
            "{\r\n"
            "    \"temp1\": 0,\r\n"
            "    \"Baud_Rate\": 4,\r\n"
            "    \"temp2\": 5,\r\n"
            "    \"Char_No\": 255,\r\n"
            "    \"Expand_Char_No\": 19,\r\n"
            "    \"Comm_No\": 255,\r\n"
            "    \"wel_mess1\": \"Caf\xE9 \\\"q\\\"\\\\\\u0001\",\r\n"
            "    \"wel_mess2\": \"\",\r\n"
            "    \"back_light\": 3\r\n"
            "}");
}

TEST(SettingsFileTextTest, DoubleByteAnsiCodePageKeepsTheBytes) {
  TDisplayInfo record = SampleRecord();
  record.wel_mess1 = "\xD6\xD0\xCE\xC4";  // two Chinese characters in code page 936
  const WideText text = SettingsFileText(record, kSimplifiedChinese);
  EXPECT_NE(text.find(u"\"wel_mess1\": \"\u4E2D\u6587\""), WideText::npos);

  SettingsFolder folder;
  const std::string path = folder.File("gbk.ini");
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(path, record, kSimplifiedChinese, error));
  EXPECT_NE(ReadFileBytes(path).find("\"wel_mess1\": \"\xD6\xD0\xCE\xC4\""), std::string::npos);
}

struct NameCase {
  std::string typed;
  std::string saved;
};

class FixSettingsFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FixSettingsFileNameTest, EndsInIni) {
  EXPECT_EQ(FixSettingsFileName(GetParam().typed), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FixSettingsFileNameTest,
    testing::Values(NameCase{"config", "config.ini"}, NameCase{"config.txt", "config.ini"},
                    NameCase{"config.json", "config.ini"}, NameCase{"config.ini", "config.ini"},
                    NameCase{"config.INI", "config.ini"}, NameCase{"config.", "config.ini"},
                    NameCase{"config.tar.gz", "config.tar.ini"},
                    NameCase{"/home/op/my.settings/config", "/home/op/my.settings/config.ini"},
                    NameCase{"/home/op/v1.2/config.txt", "/home/op/v1.2/config.ini"},
                    // A name that begins with a dot has no extension.
                    NameCase{".display", ".display.ini"}));

TEST(SettingsFileRoundTripTest, WriteThenReadGivesTheNineFieldsBack) {
  TDisplayInfo saved = SampleRecord();
  saved.Baud_Rate = 2;
  saved.temp2 = 0xF6;
  // Every byte that code page 1252 maps to a character of its own.
  saved.wel_mess1.clear();
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
    saved.wel_mess1 += static_cast<char>(byte);
  }
  saved.wel_mess2 = "  **HAVE A NICE DAY**  \0end"s;  // a zero byte travels as \u0000
  SettingsFolder folder;
  const std::string path = folder.File("round.ini");
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(path, saved, kWindows1252, error));

  TDisplayInfo loaded;
  loaded.main_str = "kept";
  ReadSettingsJson(ReadSettingsFileText(path, kWindows1252), loaded, kWindows1252);
  TDisplayInfo expected;
  expected.main_str = "kept";
  expected.temp1 = saved.temp1;
  expected.Baud_Rate = saved.Baud_Rate;
  expected.temp2 = saved.temp2;
  expected.Char_No = saved.Char_No;
  expected.Expand_Char_No = saved.Expand_Char_No;
  expected.Comm_No = saved.Comm_No;
  expected.wel_mess1 = saved.wel_mess1;
  expected.wel_mess2 = saved.wel_mess2;
  expected.back_light = saved.back_light;
  EXPECT_EQ(loaded, expected);
}

TEST(WriteSettingsFileTest, ReplacesAnExistingFileAndLeavesNothingElse) {
  SettingsFolder folder;
  const std::string path = folder.File("Vistrel.ini");
  WriteBytes(path, std::string(5000, 'x'));
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(path, SampleRecord(), kWindows1252, error));
  const ByteString bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(0, 3), "{\r\n");
  EXPECT_EQ(bytes.back(), '}');
  EXPECT_EQ(folder.EntryCount(), 1u);
  EXPECT_TRUE(error.empty());
}

// Lets this process write files of at most `bytes`; a larger write fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_handler_{};
};

TEST(WriteSettingsFileTest, FailedWriteKeepsThePreviousFile) {
  SettingsFolder folder;
  const std::string path = folder.File("Vistrel.ini");
  const std::string previous = "{\"Comm_No\":7}";
  WriteBytes(path, previous);
  WideText error;
  bool written;
  {
    FileSizeLimit limit(previous.size() + 10);  // the new text is longer than this
    written = WriteSettingsFile(path, SampleRecord(), kWindows1252, error);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(path), previous);
  EXPECT_EQ(folder.EntryCount(), 1u);  // no half-written file left beside it
  EXPECT_NE(error.find(Utf8ToWide(path)), WideText::npos) << WideToUtf8(error);
  EXPECT_NE(error.find(u"File too large"), WideText::npos) << WideToUtf8(error);
}

TEST(WriteSettingsFileTest, MissingFolderIsAnErrorWithTheName) {
  SettingsFolder folder;
  const std::string path = folder.File("no-such-folder/Vistrel.ini");
  WideText error;
  EXPECT_FALSE(WriteSettingsFile(path, SampleRecord(), kWindows1252, error));
  EXPECT_EQ(error, Utf8ToWide("Cannot create file \"" + path + "\". No such file or directory"));
  EXPECT_FALSE(fs::exists(path));
}

TEST(WriteSettingsFileTest, TargetThatIsAFolderIsLeftAlone) {
  SettingsFolder folder;
  const std::string path = folder.File("taken.ini");
  fs::create_directory(path);
  WriteBytes(path + "/inside", "keep");
  WideText error;
  EXPECT_FALSE(WriteSettingsFile(path, SampleRecord(), kWindows1252, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBytes(path + "/inside"), "keep");
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(ReadSettingsFileTextTest, EmptyMissingAndByteOrderMark) {
  SettingsFolder folder;
  const std::string empty = folder.File("empty.ini");
  WriteBytes(empty, "");
  EXPECT_TRUE(ReadSettingsFileText(empty, kWindows1252).empty());
  EXPECT_TRUE(ReadSettingsFileText(folder.File("missing.ini"), kWindows1252).empty());

  const std::string marked = folder.File("bom.ini");
  WriteBytes(marked, "\xEF\xBB\xBF{\"Comm_No\":1}");
  const WideText text = ReadSettingsFileText(marked, kWindows1252);
  EXPECT_EQ(text, u"\u00EF\u00BB\u00BF{\"Comm_No\":1}");
  TDisplayInfo record;
  EXPECT_THROW(ReadSettingsJson(text, record, kWindows1252), SettingsParseError);
}

TEST(ReadSettingsFileTextTest, InvalidUtf8InAnAnsiFileComesBackAsTheSameBytes) {
  SettingsFolder folder;
  const std::string path = folder.File("latin.ini");
  WriteBytes(path, "{\"wel_mess1\":\"\xC3\x28\xFF\"}");
  TDisplayInfo record;
  ReadSettingsJson(ReadSettingsFileText(path, kWindows1252), record, kWindows1252);
  EXPECT_EQ(record.wel_mess1, "\xC3\x28\xFF");
}

// Most of the file is the value of a key the reader does not know, so the whole text is
// converted and parsed while only the named members are kept.
TEST(ReadSettingsFileTextTest, FiftyMegabyteFile) {
  SettingsFolder folder;
  const std::string path = folder.File("big.ini");
  const size_t kFileBytes = 50u << 20;
  const std::string head =
      "{\"Comm_No\":9,\"main_str\":\"" + std::string(1u << 20, 'M') + "\",\"notes\":\"";
  const std::string tail = "\",\"temp1\":3}";
  {
    std::ofstream out(path, std::ios::binary);
    out << head << std::string(kFileBytes - head.size() - tail.size(), 'A') << tail;
  }
  ASSERT_EQ(fs::file_size(path), kFileBytes);
  TDisplayInfo record;
  ReadSettingsJson(ReadSettingsFileText(path, kWindows1252), record, kWindows1252);
  EXPECT_EQ(record.Comm_No, 9);
  EXPECT_EQ(record.temp1, 3);
  EXPECT_EQ(record.main_str, std::string(1u << 20, 'M'));
}

}  // namespace
}  // namespace vistrel
