// Saving a file on Windows: the named file is written (hard links see the new bytes), a read-only
// file is refused unchanged, its attributes stay, and leftovers of a killed save are removed.
#include "catalogue/ReplaceFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process id and the running test, so that
// neither other tests nor a parallel run can change what it counts. Tests save through
// ReplaceFileContents with the UTF-8 paths from File, then inspect the folder directly.
class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vistrel-replace-" + std::to_string(GetCurrentProcessId()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused: with a folder left by an earlier run, create_directories would
    // return false and fail the assertion.
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }
  void TearDown() override {
    // Windows refuses to delete a file while it is read-only, and one test leaves locked.ini that
    // way, so attributes are reset before the folder goes.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string File(const std::string& name) const { return Utf8FromPath(folder_ / name); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  size_t TemporaryFiles() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      count += IsTemporaryName(Utf8FromPath(entry.path().filename())) ? 1 : 0;
    }
    return count;
  }

  fs::path folder_;
};

TEST_F(ReplaceFileTest, NewAndExistingFiles) {
  std::string reason;
  ASSERT_TRUE(ReplaceFileContents(File("new.ini"), "first", reason)) << reason;
  EXPECT_EQ(ReadFileBytes(File("new.ini")), "first");
  ASSERT_TRUE(ReplaceFileContents(File("new.ini"), "second, longer", reason)) << reason;
  EXPECT_EQ(ReadFileBytes(File("new.ini")), "second, longer");
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(ReplaceFileTest, AttributesOfTheFileStay) {
  Write("hidden.ini", "old");
  const fs::path path = folder_ / "hidden.ini";
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  std::string reason;
  ASSERT_TRUE(ReplaceFileContents(File("hidden.ini"), "new", reason)) << reason;
  EXPECT_EQ(ReadFileBytes(File("hidden.ini")), "new");
  // Only the hidden bit is checked: Windows sets the archive bit itself when a file is written, so
  // that bit would prove nothing.
  EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(ReplaceFileTest, ReadOnlyFileIsRefusedUnchanged) {
  Write("locked.ini", "old");
  const fs::path path = folder_ / "locked.ini";
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string reason;
  EXPECT_FALSE(ReplaceFileContents(File("locked.ini"), "new", reason));
  // The reason holds the Win32 error number in parentheses, which stays the same in every system
  // language.
  EXPECT_NE(reason.find("(5)"), std::string::npos) << reason;  // access denied
  EXPECT_EQ(ReadFileBytes(File("locked.ini")), "old");
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(ReplaceFileTest, HardLinksSeeTheNewBytes) {
  Write("shop.ini", "old");
  // Both names now lead to one file. A save that renamed a new file over shop.ini would split them
  // and leave "old" in other.ini.
  ASSERT_TRUE(
      CreateHardLinkW((folder_ / "other.ini").c_str(), (folder_ / "shop.ini").c_str(), nullptr));
  std::string reason;
  ASSERT_TRUE(ReplaceFileContents(File("shop.ini"), "new bytes", reason)) << reason;
  EXPECT_EQ(ReadFileBytes(File("shop.ini")), "new bytes");
  EXPECT_EQ(ReadFileBytes(File("other.ini")), "new bytes");
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(ReplaceFileTest, LeftoversOfAKilledSaveAreRemoved) {
  Write(".vistrel-abcdefgh01.tmp", "killed");
  Write(".vistrel-0123456789.tmp", "being written");
  const fs::path old_leftover = folder_ / ".vistrel-abcdefgh01.tmp";
  {
    // Attribute access is enough to set file times. The handle shares nothing, so it must be
    // closed before the save can remove the file.
    HANDLE file = CreateFileW(old_leftover.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    // File times count units of 100 ns, 10,000,000 to the second, so 120 seconds are 1,200,000,000
    // units.
    time.QuadPart -= 120ULL * 10'000'000ULL;  // two minutes ago
    const FILETIME old_time{time.LowPart, time.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old_time));
    CloseHandle(file);
  }
  std::string reason;
  ASSERT_TRUE(ReplaceFileContents(File("shop.ini"), "new", reason)) << reason;
  EXPECT_FALSE(fs::exists(old_leftover));
  // Saving shop.ini clears the aged leftover but spares the fresh one, which another save may
  // still be writing.
  EXPECT_EQ(ReadFileBytes(File(".vistrel-0123456789.tmp")), "being written");
}

// A device is not a settings file: its name is refused before anything is opened.
TEST_F(ReplaceFileTest, ADeviceNameIsRefused) {
  // A bare device name, a device path, and a reserved name with an extension inside an ordinary
  // folder.
  for (const std::string& name :
       {std::string("NUL"), std::string("\\\\.\\COM1"), File("con.ini")}) {
    std::string reason;
    EXPECT_FALSE(ReplaceFileContents(name, "new", reason)) << name;
    EXPECT_EQ(reason, "Not a regular file (a device or FIFO is not a settings file)") << name;
  }
}

}  // namespace
}  // namespace vistrel
