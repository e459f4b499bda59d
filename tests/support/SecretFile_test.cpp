/*
 * Exercises the reading of a settings file that holds secrets, on real files in a temporary
 * folder. The tests set modes, owners and groups, read the file and compare the outcome, the bytes
 * and the exposure, a sentence naming what opens the file to other users. An exposed file is still
 * read in full: the exposure is a warning beside the content, not a refusal. Cases that need a
 * group or an ownership change the machine doesn't allow are skipped, so a run as an ordinary user
 * may cover less than one as root.
 */
#include "support/SecretFile.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The cases with another owner count on this being neither root's uid nor the one the tests run
// under.
constexpr uid_t kOtherUser = 65534;

// The entry belongs to the C library and a later lookup may overwrite it, so only the number is
// kept. An empty result stands for a missing group and for a failed lookup alike.
std::optional<gid_t> GroupNamed(const char* name) {
  const group* entry = ::getgrnam(name);
  return entry != nullptr ? std::optional<gid_t>(entry->gr_gid) : std::nullopt;
}

// A private folder for one test (0700, in /tmp), removed afterwards.
class SecretFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/vistrel-secret-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root_ = name;
  }
  // Also runs when SetUp has failed; root_ is then empty and nothing is removed. The error code
  // keeps a failed removal from throwing.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

// The group that may read the settings file, and one that stands for every other group.
enum class Group { kDialout, kUsers };

// One arrangement of file and folder with the text expected for it. The folder's path comes before
// folder_problem, which therefore begins with a comma.
struct ExposureCase {
  const char* name;
  mode_t mode;
  bool other_owner;  // owned by another user than root or the one running
  Group group;
  mode_t folder_mode;    // of the folder the file is in
  const char* problems;  // what the exposure says before the file's details; "" for nothing
  const char* folder_problem = "";
};

// GoogleTest finds this by the argument's namespace and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const ExposureCase& c, std::ostream* os) { *os << c.name; }

class ExposureTest : public SecretFileTest, public ::testing::WithParamInterface<ExposureCase> {};

TEST_P(ExposureTest, NamesWhatOpensTheFileToOtherUsers) {
  const ExposureCase& c = GetParam();
  const std::optional<gid_t> group =
      GroupNamed(c.group == Group::kDialout ? kSettingsFileGroup : "users");
  if (!group) GTEST_SKIP() << "no such group on this machine";
  const fs::path folder = root_ / "config";
  fs::create_directory(folder);
  const fs::path file = folder / "vistrel.ini";
  std::ofstream(file) << "[vistrel]\nkey_a=0123456789ABCDEF\n";
  const uid_t owner = c.other_owner ? kOtherUser : ::geteuid();
  // An ordinary user can't give a file away, nor hand it to a group they don't belong to; such a
  // case is skipped, not failed.
  if (::chown(file.c_str(), owner, *group) != 0) {
    GTEST_SKIP() << "this user may not give the file that owner and group";
  }
  // Set explicitly, because the modes given at creation depend on the umask of whoever runs the
  // tests.
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);

  const SecretFileRead read = ReadSecretFile(file);
  ASSERT_EQ(read.outcome, SecretFileRead::Outcome::kRead);
  EXPECT_EQ(read.bytes, "[vistrel]\nkey_a=0123456789ABCDEF\n");
  std::string expected = c.problems;
  if (!expected.empty()) {
    // The details follow only when the file itself has a problem, for example " (mode 0640, owner
    // uid 65534)". The longest possible text has 41 characters, so the buffer is large enough.
    char details[64];
    std::snprintf(details, sizeof details, " (mode %04o, owner uid %u)",
                  static_cast<unsigned>(c.mode), static_cast<unsigned>(owner));
    expected += details;
  }
  // A folder's problem alone starts with "in "; after a file's problem it is joined on.
  // BothFileAndFolder gives "readable by users outside its group (mode 0604, owner uid ...), and
  // in .../config, a folder any user may change (mode 0757)".
  if (*c.folder_problem != '\0') {
    expected += (expected.empty() ? "in " : ", and in ") + folder.string() + c.folder_problem;
  }
  EXPECT_EQ(read.exposure, expected);
}

// Reading by the dialout group is accepted, but writing by it is not (0640 against 0620). Problems
// come in a fixed order: owner, writing, reading by the group, reading by others. The sticky bit
// clears an open folder (01777 against 0777), since there other users can't rename or delete a
// file they don't own.
INSTANTIATE_TEST_SUITE_P(
    ModesAndOwners, ExposureTest,
    ::testing::Values(
        ExposureCase{"OwnerOnly", 0600, false, Group::kUsers, 0755, ""},
        ExposureCase{"ReadOnlyForTheOwner", 0400, false, Group::kUsers, 0700, ""},
        ExposureCase{"TheDialoutGroupReads", 0640, false, Group::kDialout, 0755, ""},
        ExposureCase{"AnotherGroupReads", 0640, false, Group::kUsers, 0755,
                     "readable by the users of its group users (not dialout)"},
        ExposureCase{"EveryoneReads", 0644, false, Group::kDialout, 0755,
                     "readable by users outside its group"},
        ExposureCase{"EveryoneReadsAndAnotherGroup", 0644, false, Group::kUsers, 0755,
                     "readable by the users of its group users (not dialout) and readable by "
                     "users outside its group"},
        ExposureCase{"TheGroupWrites", 0620, false, Group::kDialout, 0755,
                     "writable by users other than its owner"},
        ExposureCase{"EveryoneWrites", 0602, false, Group::kDialout, 0755,
                     "writable by users other than its owner"},
        ExposureCase{"EveryoneReadsAndWrites", 0666, false, Group::kDialout, 0755,
                     "writable by users other than its owner and readable by users outside its "
                     "group"},
        ExposureCase{"AnotherOwner", 0600, true, Group::kDialout, 0755,
                     "owned by a user other than root or you"},
        ExposureCase{"AnotherOwnerAndGroup", 0640, true, Group::kUsers, 0755,
                     "owned by a user other than root or you and readable by the users of its "
                     "group users (not dialout)"},
        ExposureCase{"AFolderAnyUserMayChange", 0600, false, Group::kDialout, 0777, "",
                     ", a folder any user may change (mode 0777)"},
        ExposureCase{"AFolderWithTheStickyBit", 0600, false, Group::kDialout, 01777, ""},
        ExposureCase{"BothFileAndFolder", 0604, false, Group::kDialout, 0757,
                     "readable by users outside its group",
                     ", a folder any user may change (mode 0757)"}),
    [](const ::testing::TestParamInfo<ExposureCase>& info) { return info.param.name; });

// The open folder is two levels above the file's own. Whoever may write to it could replace the
// whole branch below, so the check has to climb the path and not stop at the parent.
TEST_F(SecretFileTest, AFolderAnyUserMayChangeHigherUpIsNamed) {
  const fs::path open_folder = root_ / "shared";
  const fs::path file = open_folder / "ann" / "vistrel" / "vistrel.ini";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[vistrel]\n";
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(open_folder.c_str(), 0777), 0);
  EXPECT_EQ(ReadSecretFile(file).exposure,
            "in " + open_folder.string() + ", a folder any user may change (mode 0777)");
}

// The names end in .ini like a settings file's, so the refusal must come from the file's type. The
// kind is wording meant to go into a message.
TEST_F(SecretFileTest, WhatIsNotARegularFileIsNotRead) {
  const fs::path fifo = root_ / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = root_ / "folder.ini";
  fs::create_directory(folder);
  const struct {
    fs::path path;
    const char* kind;
  } cases[] = {{fifo, "a FIFO"}, {folder, "a folder"}, {"/dev/null", "a character device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // A FIFO without a writer would keep a reader waiting for ever: this returns at once.
    const SecretFileRead read = ReadSecretFile(c.path);
    EXPECT_EQ(read.outcome, SecretFileRead::Outcome::kNotRegular);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.bytes, "");
  }
}

// No file is the ordinary case of a machine without settings, so it has an outcome of its own and
// gives no warning, even though the folders are missing too.
TEST(ReadSecretFileTest, AMissingFileSaysNothing) {
  const SecretFileRead read = ReadSecretFile("/nonexistent/vistrel/vistrel.ini");
  EXPECT_EQ(read.outcome, SecretFileRead::Outcome::kMissing);
  EXPECT_EQ(read.exposure, "");
}

}  // namespace
}  // namespace vistrel
