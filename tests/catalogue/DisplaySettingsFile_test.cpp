#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "CaseName.h"
#include "catalogue/DisplaySettings.h"
#include "catalogue/ReplaceFile.h"
#include "catalogue/ReplaceFileWriteSeam_posix.h"
#include "support/FilePaths.h"
#include "support/ScopedEnv.h"
#include "support/VistrelConfig.h"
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

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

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
                    NameCase{".display", ".display.ini"}),
    [](const auto& info) { return CaseName(info.param.typed); });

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

// The program's own settings files hold the handshake keys: the shipped copy, vistrel.ini beside
// the program (none there yet), the administrator's and the user's file (not there yet), and a
// link to one of them are refused and left as they were; another name beside them is written.
TEST(WriteSettingsFileTest, NeverReplacesTheProgramsOwnSettingsFiles) {
  SettingsFolder folder;
  ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", folder.File("xdg"));
  fs::create_directories(folder.File("xdg/vistrel"));
  const std::string shipped = DefaultConfigPath();
  ASSERT_FALSE(shipped.empty());
  fs::create_symlink(shipped, folder.File("link.ini"));
  const std::string refused[] = {
      shipped,
      (ExecutablePath().parent_path() / "vistrel.ini").string(),
      "/etc/vistrel/vistrel.ini",
      folder.File("xdg/vistrel/vistrel.ini"),
      folder.File("xdg/vistrel/../vistrel/vistrel.ini"),
      folder.File("link.ini"),
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    const bool existed = fs::exists(path);
    const ByteString before = ReadFileBytes(path);
    // Checked first, so that a failure here never costs the build its settings.
    ASSERT_TRUE(IsProgramConfigFile(path));
    WideText error;
    EXPECT_FALSE(WriteSettingsFile(path, SampleRecord(), kWindows1252, error));
    EXPECT_EQ(error, Utf8ToWide("Cannot save the settings as \"" + path +
                                "\": it is the program's own settings file, which holds its "
                                "handshake keys. Save the display's settings under another name."));
    EXPECT_EQ(fs::exists(path), existed);
    EXPECT_EQ(ReadFileBytes(path), before);
  }
  WideText error;
  EXPECT_TRUE(WriteSettingsFile(folder.File("xdg/vistrel/display.ini"), SampleRecord(),
                                kWindows1252, error))
      << WideToUtf8(error);
  // Names are told apart by case on Linux.
  EXPECT_FALSE(IsProgramConfigFile(folder.File("xdg/vistrel/Vistrel.ini")));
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

// Who saves: root, or an ordinary user (nobody, 65534, in a child that drops root's rights; a test
// run by an ordinary user saves as itself). Another user (65533) owns what is not the saver's.
struct Saver {
  uid_t uid;
  gid_t gid;
  bool root() const { return uid == 0; }
};
constexpr uid_t kOtherUser = 65533;
constexpr uid_t kOrdinaryUser = 65534;

enum class Runner { kRoot, kOrdinaryUser };

void PrintTo(Runner runner, std::ostream* os) {
  *os << (runner == Runner::kRoot ? "as root" : "as an ordinary user");
}

std::optional<Saver> SaverFor(Runner runner) {
  if (::geteuid() != 0) {
    if (runner == Runner::kRoot) return std::nullopt;
    return Saver{::geteuid(), ::getegid()};
  }
  return runner == Runner::kRoot ? Saver{0, 0} : Saver{kOrdinaryUser, kOrdinaryUser};
}

struct SaveOutcome {
  bool written = false;
  std::string error;    // UTF-8
  std::string problem;  // the child could not be run or did not answer
};

// Runs the save in a child as the saver and brings back what it returned; the child is given at
// most 30 seconds.
SaveOutcome RunAs(const Saver& saver, const std::function<SaveOutcome()>& save) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {false, "", "no pipe"};
  const pid_t child = ::fork();
  if (child < 0) return {false, "", "no fork"};
  if (child == 0) {
    ::close(pipe_fds[0]);
    bool dropped = true;
    if (saver.uid != ::geteuid()) {
      dropped =
          ::setgroups(0, nullptr) == 0 && ::setgid(saver.gid) == 0 && ::setuid(saver.uid) == 0;
    }
    const SaveOutcome outcome = dropped ? save() : SaveOutcome{false, "", "cannot drop rights"};
    const std::string answer =
        (outcome.written ? "1" : "0") + outcome.problem + '\n' + outcome.error;
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd entry{pipe_fds[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const size_t line_end = answer.find('\n');
  if (answer.empty() || line_end == std::string::npos) return {false, "", "the save did not end"};
  return {answer[0] == '1', answer.substr(line_end + 1), answer.substr(1, line_end - 1)};
}

// A disk that fails some writes of a save with EIO (counted from 0, the first `fail_count` from
// `fail_from` on), through ReplaceFile's write seam, in the child that saves.
struct WriteFailures {
  int fail_from = -1;  // none
  int fail_count = 0;
};
WriteFailures write_failures;
int writes_seen = 0;
ssize_t FailingWrite(int fd, const void* data, size_t size) {
  const int index = writes_seen++;
  if (index < write_failures.fail_from ||
      index >= write_failures.fail_from + write_failures.fail_count) {
    return ::write(fd, data, size);
  }
  errno = EIO;
  return -1;
}

// One save and what it meets: who saves, the folder, the old text of the file, the name the
// operator saves to and the file that name leads to. Prepared by the test (root, where it runs as
// root), saved in a child as the saver.
struct SaveScene {
  explicit SaveScene(Saver who) : saver(who) {}

  Saver saver;
  SettingsFolder folder;
  std::unique_ptr<ScratchMount> mount;
  std::string typed;                     // the name saved to
  std::string target;                    // the file it leads to
  std::optional<std::string> old_bytes;  // none: no file there before
  std::string skip;                      // why the case cannot be made on this machine
  std::optional<std::string> reason;     // set: the save fails with this reason
  bool reason_continues = false;         // the reason only begins so (it names a file)
  WriteFailures failures;                // writes of the save that fail
  SaveOutcome outcome;                   // what the save returned, for the checks

  // Gives a file, folder or link to the saver (links themselves, not what they lead to).
  void Give(const std::string& path) const { GiveTo(path, saver.uid); }
  void GiveTo(const std::string& path, uid_t uid) const {
    if (::geteuid() == uid) return;
    [[maybe_unused]] const int ignored = ::lchown(path.c_str(), uid, uid);
  }
  // A folder of the scene the saver may write to.
  std::string Folder(const std::string& name) const {
    const std::string path = folder.File(name);
    fs::create_directories(path);
    Give(path);
    return path;
  }
  // The target with its old text, in a subfolder of the scene when given; all the saver's.
  void MakeTarget(const std::string& name, const std::string& bytes = "{\"Comm_No\":7}") {
    Give(folder.File(""));
    target = folder.File(name);
    fs::create_directories(fs::path(target).parent_path());
    Give(fs::path(target).parent_path().string());
    WriteBytes(target, bytes);
    Give(target);
    old_bytes = bytes;
    typed = target;
  }
  // A tmpfs for the target's folder, the saver's; false (skip set) where none can be mounted.
  bool Mount(size_t bytes) {
    mount = std::make_unique<ScratchMount>(folder.File("disk"), bytes);
    if (!mount->mounted()) skip = mount->problem();
    Give(folder.File("disk"));
    return mount->mounted();
  }
  // A save of this scene's kind, as the saver.
  SaveOutcome Save(const std::string& path, const TDisplayInfo& record) const {
    const WriteFailures failing = failures;
    return RunAs(saver, [&path, &record, failing] {
      if (failing.fail_from >= 0) {
        write_failures = failing;
        SetReplaceFileWriteForTesting(FailingWrite);
      }
      WideText error;
      const bool written = WriteSettingsFile(path, record, kWindows1252, error);
      return SaveOutcome{written, WideToUtf8(error), ""};
    });
  }
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

uid_t OwnerOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_uid;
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
  ::lutimes(path.c_str(), times);
}

size_t TemporaryFilesIn(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
  }
  return count;
}

// The copies of old bytes a save kept in the folder.
std::vector<fs::path> KeptCopiesIn(const fs::path& folder) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".vistrel-kept-") != std::string::npos) {
      copies.push_back(entry.path());
    }
  }
  return copies;
}

constexpr char kPermissionDenied[] = "Permission denied";
constexpr char kForeignLink[] =
    "Permission denied (the link is owned by another user in a shared folder)";
constexpr char kNotRegular[] = "Not a regular file (a device or FIFO is not a settings file)";

struct SaveCase {
  const char* name;
  std::function<void(SaveScene&)> prepare;  // may set the scene's reason for this saver
  std::function<void(SaveScene&)> check = [](SaveScene&) {};
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveCasesTest : public testing::TestWithParam<std::tuple<SaveCase, Runner>> {};

TEST_P(SaveCasesTest, WritesTheNamedFileOrLeavesItAsItWas) {
  const auto& [c, runner] = GetParam();
  const std::optional<Saver> saver = SaverFor(runner);
  if (!saver) GTEST_SKIP() << "only root can save as root";
  SaveScene scene(*saver);
  c.prepare(scene);
  if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;
  TDisplayInfo record = SampleRecord();
  record.wel_mess2 = std::string(9000, 'L');  // more than two pages of a disk
  const ByteString expected = WideToCodePage(SettingsFileText(record, kWindows1252), kWindows1252);

  scene.outcome = scene.Save(scene.typed, record);
  const SaveOutcome& outcome = scene.outcome;
  ASSERT_EQ(outcome.problem, "");
  if (!scene.reason) {
    EXPECT_TRUE(outcome.written) << outcome.error;
    EXPECT_EQ(ReadFileBytes(scene.target), expected);
  } else {
    EXPECT_FALSE(outcome.written);
    const std::string message = "Cannot create file \"" + scene.typed + "\". " + *scene.reason;
    if (scene.reason_continues) {
      EXPECT_THAT(outcome.error, testing::StartsWith(message));
    } else {
      EXPECT_EQ(outcome.error, message);
    }
    if (scene.old_bytes) {
      EXPECT_EQ(ReadFileBytes(scene.target), *scene.old_bytes);
    } else {
      EXPECT_FALSE(fs::exists(scene.target));
    }
  }
  c.check(scene);
  EXPECT_EQ(TemporaryFilesIn(fs::path(scene.target).parent_path()), 0u);
}

// A link of another user in a shared folder (sticky, everyone writes) that leads to `target`.
void PlantForeignLink(SaveScene& s, const std::string& target) {
  const std::string shared = s.folder.File("shared");
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  s.typed = shared + "/shop.ini";
  fs::create_symlink(target, s.typed);
  s.GiveTo(s.typed, kOtherUser);
  if (::geteuid() != 0) s.skip = "only root can plant another user's link";
  s.reason = kForeignLink;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCasesTest,
    testing::Combine(
        testing::Values(
            SaveCase{"NewFile",
                     [](SaveScene& s) {
                       s.typed = s.target = s.Folder("new") + "/shop.ini";
                     },
                     [](SaveScene& s) {
                       const mode_t mask = ::umask(0);
                       ::umask(mask);
                       EXPECT_EQ(ModeOf(s.target), 0666 & ~mask);
                       EXPECT_EQ(OwnerOf(s.target), s.saver.uid);
                     }},
            SaveCase{"ExistingFile", [](SaveScene& s) { s.MakeTarget("shop.ini"); }},
            SaveCase{"OwnSymbolicLink",
                     [](SaveScene& s) {
                       s.MakeTarget("real/shop.ini");
                       s.typed = s.folder.File("shop.ini");
                       fs::create_symlink("real/shop.ini", s.typed);
                       s.Give(s.typed);
                     },
                     [](SaveScene& s) {
                       EXPECT_TRUE(fs::is_symlink(s.typed));
                       EXPECT_EQ(fs::read_symlink(s.typed), "real/shop.ini");
                       EXPECT_EQ(TemporaryFilesIn(fs::path(s.typed).parent_path()), 0u);
                     }},
            SaveCase{"LinksToAFileNotYetThere",
                     [](SaveScene& s) {
                       const std::string folder = s.Folder("links");
                       s.target = folder + "/made.ini";
                       s.typed = folder + "/first.ini";
                       fs::create_symlink("second.ini", s.typed);
                       fs::create_symlink(s.target, folder + "/second.ini");
                       s.Give(s.typed);
                       s.Give(folder + "/second.ini");
                     },
                     [](SaveScene& s) {
                       EXPECT_TRUE(fs::is_symlink(s.typed));
                       EXPECT_EQ(OwnerOf(s.target), s.saver.uid);
                     }},
            SaveCase{"OwnLinkInASharedFolder",
                     [](SaveScene& s) {
                       s.MakeTarget("real/shop.ini");
                       const std::string shared = s.folder.File("shared");
                       fs::create_directories(shared);
                       ::chmod(shared.c_str(), 01777);
                       s.typed = shared + "/shop.ini";
                       fs::create_symlink(s.target, s.typed);
                       s.Give(s.typed);
                     },
                     [](SaveScene& s) { EXPECT_TRUE(fs::is_symlink(s.typed)); }},
            SaveCase{"FolderOwnersLinkInASharedFolder",
                     [](SaveScene& s) {
                       s.MakeTarget("real/shop.ini");
                       const std::string shared = s.folder.File("shared");
                       fs::create_directories(shared);
                       ::chmod(shared.c_str(), 01777);
                       s.GiveTo(shared, kOtherUser);
                       s.typed = shared + "/shop.ini";
                       fs::create_symlink(s.target, s.typed);
                       s.GiveTo(s.typed, kOtherUser);
                       if (::geteuid() != 0) s.skip = "only root can give a folder away";
                     }},
            // Another user's link in /tmp must not lead a save to a file the saver may write
            // (root: any file), nor make one where it points.
            SaveCase{"ForeignLinkInASharedFolder",
                     [](SaveScene& s) {
                       s.MakeTarget("private/victim.ini");
                       PlantForeignLink(s, s.target);
                     },
                     [](SaveScene& s) { EXPECT_TRUE(fs::is_symlink(s.typed)); }},
            SaveCase{"ForeignLinkToAFileNotYetThere",
                     [](SaveScene& s) {
                       s.target = s.Folder("private") + "/planted.ini";
                       PlantForeignLink(s, s.target);
                     }},
            SaveCase{"LinkToADevice",
                     [](SaveScene& s) {
                       s.typed = s.Folder("dev") + "/shop.ini";
                       s.target = "/dev/null";
                       fs::create_symlink(s.target, s.typed);
                       s.Give(s.typed);
                       s.reason = kNotRegular;
                       s.old_bytes = "";
                     },
                     [](SaveScene& s) { EXPECT_TRUE(fs::is_character_file(s.target)); }},
            // A FIFO nobody reads: refused at once, never opened (which would wait for a reader).
            SaveCase{"LinkToAFifo",
                     [](SaveScene& s) {
                       const std::string folder = s.Folder("fifo");
                       s.target = folder + "/pipe";
                       ::mkfifo(s.target.c_str(), 0666);
                       s.Give(s.target);
                       s.typed = folder + "/shop.ini";
                       fs::create_symlink("pipe", s.typed);
                       s.Give(s.typed);
                       s.reason = kNotRegular;
                       s.old_bytes = "";  // a FIFO reads as nothing
                     },
                     [](SaveScene& s) { EXPECT_TRUE(fs::is_fifo(s.target)); }},
            SaveCase{"HardLink",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       fs::create_hard_link(s.target, s.folder.File("other.ini"));
                     },
                     [](SaveScene& s) {
                       EXPECT_EQ(ReadFileBytes(s.folder.File("other.ini")),
                                 ReadFileBytes(s.target));
                       EXPECT_EQ(InodeOf(s.folder.File("other.ini")), InodeOf(s.target));
                       EXPECT_EQ(fs::hard_link_count(s.target), 2u);
                       EXPECT_TRUE(KeptCopiesIn(s.folder.File("")).empty());
                     }},
            SaveCase{"PrivateFile",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       ::chmod(s.target.c_str(), 0600);
                     },
                     [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0600u); }},
            SaveCase{"GroupExecutableFile",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       ::chmod(s.target.c_str(), 0674);
                     },
                     [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0674u); }},
            SaveCase{"FileOfAnotherUser",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       s.GiveTo(s.target, kOtherUser);
                       if (::geteuid() != 0) s.skip = "only root may give a file to another user";
                       // Root writes it and keeps its owner; an ordinary user may not.
                       if (!s.saver.root()) s.reason = kPermissionDenied;
                     },
                     [](SaveScene& s) { EXPECT_EQ(OwnerOf(s.target), kOtherUser); }},
            SaveCase{"ReadOnlyFile",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       ::chmod(s.target.c_str(), 0444);
                       s.reason = kPermissionDenied;
                     },
                     [](SaveScene& s) { EXPECT_EQ(ModeOf(s.target), 0444u); }},
            // A read-only disk refuses root as well.
            SaveCase{"ReadOnlyMount",
                     [](SaveScene& s) {
                       if (!s.Mount(64 * 1024)) return;
                       s.MakeTarget("disk/shop.ini");
                       if (!s.mount->MakeReadOnly()) s.skip = "cannot remount the tmpfs read-only";
                       s.reason = "Read-only file system";
                     }},
            // A file the saver may write, in a folder where it may make no new file (root may
            // make files anywhere): written where it is, the same file.
            SaveCase{"FolderWithoutNewFiles",
                     [](SaveScene& s) {
                       s.MakeTarget("locked/shop.ini");
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0555);
                     },
                     [](SaveScene& s) {
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0755);
                       EXPECT_TRUE(KeptCopiesIn(fs::path(s.target).parent_path()).empty());
                     }},
            SaveCase{"FolderWithoutNewFilesAndAFailedWrite",
                     [](SaveScene& s) {
                       s.MakeTarget("locked/shop.ini");
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0555);
                       if (s.saver.root()) s.skip = "root may make files in any folder";
                       s.failures = {0, 1};  // the new bytes fail; the old ones go back
                       s.reason = "Input/output error";
                     },
                     [](SaveScene& s) {
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0755);
                     }},
            SaveCase{"FolderWithoutNewFilesAndNoWayBack",
                     [](SaveScene& s) {
                       s.MakeTarget("locked/shop.ini");
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0555);
                       if (s.saver.root()) s.skip = "root may make files in any folder";
                       s.failures = {0, 2};  // the new bytes fail, and the old ones too
                       s.reason =
                           "Input/output error (the earlier contents could not be written back "
                           "either)";
                     },
                     [](SaveScene& s) {
                       ::chmod(fs::path(s.target).parent_path().c_str(), 0755);
                     }},
            SaveCase{"LeftoverTemporaryFiles",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       const auto leftover = [&s](const char* name, uid_t owner) {
                         WriteBytes(s.folder.File(name), "killed");
                         s.GiveTo(s.folder.File(name), owner);
                         SetAge(s.folder.File(name), std::chrono::minutes(2));
                       };
                       leftover(".vistrel-abcdefgh01.tmp", s.saver.uid);
                       leftover(".vistrel-notours.tmp", s.saver.uid);
                       leftover(".vistrel-0thers0000.tmp", kOtherUser);
                       // Not a regular file: a link of the same name to the saver's own file.
                       fs::create_symlink("shop.ini", s.folder.File(".vistrel-link000000.tmp"));
                       s.Give(s.folder.File(".vistrel-link000000.tmp"));
                       SetAge(s.folder.File(".vistrel-link000000.tmp"), std::chrono::minutes(2));
                     },
                     [](SaveScene& s) {
                       EXPECT_FALSE(fs::exists(s.folder.File(".vistrel-abcdefgh01.tmp")));
                       EXPECT_TRUE(fs::exists(s.folder.File(".vistrel-notours.tmp")));
                       EXPECT_EQ(fs::exists(s.folder.File(".vistrel-0thers0000.tmp")),
                                 ::geteuid() == 0);  // kept where it is another user's
                       EXPECT_TRUE(fs::is_symlink(s.folder.File(".vistrel-link000000.tmp")));
                       // Leave the folder without our names for the common check.
                       fs::remove(s.folder.File(".vistrel-0thers0000.tmp"));
                       fs::remove(s.folder.File(".vistrel-link000000.tmp"));
                     }},
            SaveCase{"DiskFull",
                     [](SaveScene& s) {
                       if (!s.Mount(64 * 1024)) return;
                       s.MakeTarget("disk/shop.ini");
                       s.mount->FillLeaving(0);
                       s.reason = "No space left on device";
                     }},
            SaveCase{"HardLinkOnAFullDisk",
                     [](SaveScene& s) {
                       // Room for the copy of the old text, not for the longer new one: the
                       // write in place fails half-way and the old text is put back.
                       if (!s.Mount(64 * 1024)) return;
                       s.MakeTarget("disk/shop.ini");
                       fs::create_hard_link(s.target, s.folder.File("disk/other.ini"));
                       s.mount->FillLeaving(4096);
                       s.reason = "No space left on device";
                     },
                     [](SaveScene& s) {
                       EXPECT_EQ(ReadFileBytes(s.folder.File("disk/other.ini")), *s.old_bytes);
                       EXPECT_TRUE(KeptCopiesIn(s.folder.File("disk")).empty());
                     }},
            // The new bytes fail and so does the way back: the copy of the old bytes is what the
            // message names, and a later save in the folder (its clean-up of leftovers) keeps it.
            SaveCase{"FailedInPlaceWriteKeepsItsCopy",
                     [](SaveScene& s) {
                       s.MakeTarget("shop.ini");
                       fs::create_hard_link(s.target, s.folder.File("other.ini"));
                       s.failures = {1, 2};  // the copy is written; the file's writes fail
                       s.reason = "Input/output error (the earlier contents are kept in ";
                       s.reason_continues = true;
                     },
                     [](SaveScene& s) {
                       const std::vector<fs::path> copies = KeptCopiesIn(s.folder.File(""));
                       ASSERT_EQ(copies.size(), 1u);
                       const std::string copy = copies.front().string();
                       EXPECT_THAT(s.outcome.error, testing::EndsWith(" kept in " + copy + ")"));
                       EXPECT_EQ(ReadFileBytes(copy), *s.old_bytes);
                       EXPECT_EQ(OwnerOf(copy), s.saver.uid);
                       EXPECT_EQ(ModeOf(copy), ModeOf(s.target));
                       // A save in the folder a few minutes later clears leftovers, not this.
                       SetAge(copy, std::chrono::minutes(5));
                       const SaveScene later(s.saver);
                       const SaveOutcome again =
                           later.Save(s.folder.File("next.ini"), SampleRecord());
                       EXPECT_TRUE(again.written) << again.error << again.problem;
                       EXPECT_EQ(ReadFileBytes(copy), *s.old_bytes);
                     }}),
        testing::Values(Runner::kRoot, Runner::kOrdinaryUser)),
    [](const testing::TestParamInfo<std::tuple<SaveCase, Runner>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Runner::kRoot ? "AsRoot" : "AsOrdinaryUser");
    });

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
