#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "catalogue/ReplaceFile.h"
#include "support/untPublic.h"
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
  // Every byte: code page 1252 reads 81, 8D, 8F, 90 and 9D as the C1 controls, as Windows does.
  saved.wel_mess1.clear();
  for (int byte = 0x01; byte <= 0xFF; ++byte) saved.wel_mess1 += static_cast<char>(byte);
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

// A tmpfs of its own, where the machine lets this process mount one (root, in a container that
// allows it): a disk that fills up, and a folder that is read-only for root as well.
class ScratchMount {
 public:
  ScratchMount(const fs::path& where, size_t bytes) : where_(where) {
    fs::create_directories(where_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      problem_ = "cannot mount a tmpfs here: " + std::string(std::strerror(errno));
    }
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& problem() const { return problem_; }
  bool MakeReadOnly() const {
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   nullptr) == 0;
  }
  // Fills the disk up, then frees `room` bytes (whole pages) again.
  void FillLeaving(size_t room) const {
    const fs::path filler = where_ / "filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string page(4096, 'F');
      while (out.write(page.data(), static_cast<std::streamsize>(page.size()))) {
      }
    }
    const auto size = fs::file_size(filler) / 4096 * 4096;
    fs::resize_file(filler, size >= room ? size - room : 0);
  }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string problem_;
};

// One save and what it meets: the folder, the old text of the file, the name the operator saves
// to and the file that name leads to.
struct SaveScene {
  SettingsFolder folder;
  std::unique_ptr<ScratchMount> mount;
  std::string typed;                     // the name saved to
  std::string target;                    // the file it leads to
  std::optional<std::string> old_bytes;  // none: no file there before
  std::string skip;                      // why the case cannot be made on this machine
  const char* reason_override = nullptr;

  // The target with its old text, in a subfolder of the scene when given.
  void MakeTarget(const std::string& name, const std::string& bytes = "{\"Comm_No\":7}") {
    target = folder.File(name);
    fs::create_directories(fs::path(target).parent_path());
    WriteBytes(target, bytes);
    old_bytes = bytes;
    typed = target;
  }
  // A tmpfs for the target's folder; false (skip set) where none can be mounted.
  bool Mount(size_t bytes) {
    mount = std::make_unique<ScratchMount>(folder.File("disk"), bytes);
    if (!mount->mounted()) skip = mount->problem();
    return mount->mounted();
  }
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

void SetAge(const std::string& path, std::chrono::seconds age) {
  timeval times[2];
  ::gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= static_cast<time_t>(age.count());
  times[1] = times[0];
  ::utimes(path.c_str(), times);
}

size_t TemporaryFilesIn(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
  }
  return count;
}

struct SaveCase {
  const char* name;
  std::function<void(SaveScene&)> prepare;
  const char* reason;  // nullptr: written; otherwise the system's reason in the error
  std::function<void(SaveScene&)> check = [](SaveScene&) {};
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveCasesTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveCasesTest, WritesTheNamedFileOrLeavesItAsItWas) {
  const SaveCase& c = GetParam();
  SaveScene scene;
  c.prepare(scene);
  if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;
  TDisplayInfo record = SampleRecord();
  record.wel_mess2 = std::string(9000, 'L');  // more than two pages of a disk
  const ByteString expected = WideToCodePage(SettingsFileText(record, kWindows1252), kWindows1252);

  WideText error;
  const bool written = WriteSettingsFile(scene.typed, record, kWindows1252, error);
  const char* reason = scene.reason_override != nullptr ? scene.reason_override : c.reason;
  if (reason == nullptr) {
    EXPECT_TRUE(written) << WideToUtf8(error);
    EXPECT_EQ(ReadFileBytes(scene.target), expected);
  } else {
    EXPECT_FALSE(written);
    EXPECT_EQ(WideToUtf8(error), "Cannot create file \"" + scene.typed + "\". " + reason);
    if (scene.old_bytes) {
      EXPECT_EQ(ReadFileBytes(scene.target), *scene.old_bytes);
    } else {
      EXPECT_FALSE(fs::exists(scene.target));
    }
  }
  c.check(scene);
  EXPECT_EQ(TemporaryFilesIn(fs::path(scene.target).parent_path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCasesTest,
    testing::Values(
        SaveCase{"NewFile", [](SaveScene& s) { s.typed = s.target = s.folder.File("shop.ini"); },
                 nullptr,
                 [](SaveScene& s) {
                   const mode_t mask = ::umask(0);
                   ::umask(mask);
                   EXPECT_EQ(ModeOf(s.target), 0666 & ~mask);
                 }},
        SaveCase{"ExistingFile", [](SaveScene& s) { s.MakeTarget("shop.ini"); }, nullptr},
        SaveCase{"SymbolicLink",
                 [](SaveScene& s) {
                   s.MakeTarget("real/shop.ini");
                   s.typed = s.folder.File("shop.ini");
                   fs::create_symlink("real/shop.ini", s.typed);
                 },
                 nullptr,
                 [](SaveScene& s) {
                   EXPECT_TRUE(fs::is_symlink(s.typed));
                   EXPECT_EQ(fs::read_symlink(s.typed), "real/shop.ini");
                   EXPECT_EQ(TemporaryFilesIn(fs::path(s.typed).parent_path()), 0u);
                 }},
        SaveCase{"LinksToAFileNotYetThere",
                 [](SaveScene& s) {
                   s.target = s.folder.File("made.ini");
                   s.typed = s.folder.File("first.ini");
                   fs::create_symlink("second.ini", s.typed);
                   fs::create_symlink(s.target, s.folder.File("second.ini"));
                 },
                 nullptr,
                 [](SaveScene& s) {
                   EXPECT_TRUE(fs::is_symlink(s.typed));
                   EXPECT_TRUE(fs::is_symlink(s.folder.File("second.ini")));
                 }},
        SaveCase{"HardLink",
                 [](SaveScene& s) {
                   s.MakeTarget("shop.ini");
                   fs::create_hard_link(s.target, s.folder.File("other.ini"));
                 },
                 nullptr,
                 [](SaveScene& s) {
                   EXPECT_EQ(ReadFileBytes(s.folder.File("other.ini")), ReadFileBytes(s.target));
                   EXPECT_EQ(InodeOf(s.folder.File("other.ini")), InodeOf(s.target));
                   EXPECT_EQ(fs::hard_link_count(s.target), 2u);
                 }},
        SaveCase{"PrivateFile",
                 [](SaveScene& s) {
                   s.MakeTarget("shop.ini");
                   ::chmod(s.target.c_str(), 0600);
                 },
                 nullptr, [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0600u); }},
        SaveCase{"GroupExecutableFile",
                 [](SaveScene& s) {
                   s.MakeTarget("shop.ini");
                   ::chmod(s.target.c_str(), 0674);
                 },
                 nullptr, [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0674u); }},
        SaveCase{"FileOfAnotherUser",
                 [](SaveScene& s) {
                   if (::geteuid() != 0) {
                     s.skip = "only root may give a file to another user";
                     return;
                   }
                   s.MakeTarget("shop.ini");
                   if (::chown(s.target.c_str(), 65534, 65534) != 0) s.skip = "cannot chown";
                 },
                 nullptr,
                 [](SaveScene& s) {
                   struct stat info {};
                   ::stat(s.target.c_str(), &info);
                   EXPECT_EQ(info.st_uid, 65534u);
                   EXPECT_EQ(info.st_gid, 65534u);
                 }},
        SaveCase{"ReadOnlyFile",
                 [](SaveScene& s) {
                   s.MakeTarget("shop.ini");
                   ::chmod(s.target.c_str(), 0444);
                 },
                 "Permission denied", [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0444u); }},
        SaveCase{"ReadOnlyFolder",
                 [](SaveScene& s) {
                   // Root writes into any folder a mode allows none into; a read-only mount
                   // refuses root as well.
                   if (::geteuid() != 0) {
                     s.MakeTarget("locked/shop.ini");
                     ::chmod(fs::path(s.target).parent_path().c_str(), 0555);
                     s.reason_override = "Permission denied";
                     return;
                   }
                   if (!s.Mount(64 * 1024)) return;
                   s.MakeTarget("disk/shop.ini");
                   if (!s.mount->MakeReadOnly()) s.skip = "cannot remount the tmpfs read-only";
                 },
                 "Read-only file system",
                 [](SaveScene& s) {
                   if (::geteuid() != 0) ::chmod(fs::path(s.target).parent_path().c_str(), 0755);
                 }},
        SaveCase{"LeftoverTemporaryFiles",
                 [](SaveScene& s) {
                   s.MakeTarget("shop.ini");
                   WriteBytes(s.folder.File(".vistrel-abcdefgh01.tmp"), "killed");
                   SetAge(s.folder.File(".vistrel-abcdefgh01.tmp"), std::chrono::minutes(2));
                   WriteBytes(s.folder.File(".vistrel-notours.tmp"), "someone else's");
                   SetAge(s.folder.File(".vistrel-notours.tmp"), std::chrono::minutes(2));
                 },
                 nullptr,
                 [](SaveScene& s) {
                   EXPECT_FALSE(fs::exists(s.folder.File(".vistrel-abcdefgh01.tmp")));
                   EXPECT_TRUE(fs::exists(s.folder.File(".vistrel-notours.tmp")));
                 }},
        SaveCase{"DiskFull",
                 [](SaveScene& s) {
                   if (!s.Mount(64 * 1024)) return;
                   s.MakeTarget("disk/shop.ini");
                   s.mount->FillLeaving(0);
                 },
                 "No space left on device"},
        SaveCase{"HardLinkOnAFullDisk",
                 [](SaveScene& s) {
                   // Room for the copy of the old text, not for the longer new one: the write
                   // in place fails half-way and the old text is put back.
                   if (!s.Mount(64 * 1024)) return;
                   s.MakeTarget("disk/shop.ini");
                   fs::create_hard_link(s.target, s.folder.File("disk/other.ini"));
                   s.mount->FillLeaving(4096);
                 },
                 "No space left on device",
                 [](SaveScene& s) {
                   EXPECT_EQ(ReadFileBytes(s.folder.File("disk/other.ini")), *s.old_bytes);
                 }}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(WriteSettingsFileTest, AYoungTemporaryFileMayBeAnotherSaveAndStays) {
  SettingsFolder folder;
  const std::string running = folder.File(".vistrel-0123456789.tmp");
  WriteBytes(running, "being written");
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(folder.File("shop.ini"), SampleRecord(), kWindows1252, error));
  EXPECT_EQ(ReadFileBytes(running), "being written");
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

// A settings file is well under 1 KiB: up to 1 MiB is read, one byte more is refused unread.
TEST(ReadSettingsFileTextTest, FilesUpToOneMebibyteAreRead) {
  SettingsFolder folder;
  const std::string object = "{\"Comm_No\":9}";
  const std::string at_limit = folder.File("limit.ini");
  WriteBytes(at_limit, object + std::string(kSettingsFileSizeLimit - object.size(), ' '));
  const std::string over = folder.File("over.ini");
  WriteBytes(over, object + std::string(kSettingsFileSizeLimit - object.size() + 1, ' '));

  EXPECT_FALSE(SettingsFileTooLarge(at_limit));
  EXPECT_EQ(ReadSettingsFileText(at_limit, kWindows1252).size(), kSettingsFileSizeLimit);
  EXPECT_TRUE(SettingsFileTooLarge(over));
  EXPECT_TRUE(ReadSettingsFileText(over, kWindows1252).empty());
  EXPECT_FALSE(SettingsFileTooLarge(folder.File("missing.ini")));
}

// A 50 MB file is refused unread; the same text, most of it the value of a key the reader does
// not know, is still read by the JSON reader, which keeps only the named members.
TEST(ReadSettingsFileTextTest, FiftyMegabyteFile) {
  SettingsFolder folder;
  const std::string path = folder.File("big.ini");
  const size_t kFileBytes = 50u << 20;
  const std::string head =
      "{\"Comm_No\":9,\"main_str\":\"" + std::string(1u << 20, 'M') + "\",\"notes\":\"";
  const std::string tail = "\",\"temp1\":3}";
  const std::string text = head + std::string(kFileBytes - head.size() - tail.size(), 'A') + tail;
  WriteBytes(path, text);
  ASSERT_EQ(fs::file_size(path), kFileBytes);
  EXPECT_TRUE(SettingsFileTooLarge(path));
  EXPECT_TRUE(ReadSettingsFileText(path, kWindows1252).empty());

  TDisplayInfo record;
  ReadSettingsJson(Utf8ToWide(text), record, kWindows1252);
  EXPECT_EQ(record.Comm_No, 9);
  EXPECT_EQ(record.temp1, 3);
  EXPECT_EQ(record.main_str, std::string(1u << 20, 'M'));
}

}  // namespace
}  // namespace vistrel
