// A trace file on Linux: made for its owner alone; an existing file or FIFO taken only when it is
// the running user's own (its rights narrowed to 0600, its old bytes gone), another user's left
// as it was; a device takes the trace as before.

#include "support/PrivateFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vistrel-private-file-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Existing(const std::string& name, mode_t mode) const {
    const std::string path = (folder_ / name).string();
    std::ofstream(path) << "old bytes";
    ::chmod(path.c_str(), mode);
    return path;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  static bool WriteTrace(const std::string& path, std::string& reason) {
    PrivateFile file;
    return file.Create(path, reason) && file.Write("trace\n", reason) && file.Close(reason);
  }

  fs::path folder_;
};

TEST_F(PrivateFileTest, ANewFileIsForItsOwnerAlone) {
  const std::string path = (folder_ / "trace.txt").string();
  std::string reason;
  ASSERT_TRUE(WriteTrace(path, reason)) << reason;
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ReadFileBytes(path), "trace\n");
}

// A file the user made earlier, readable by everyone: narrowed, and the old bytes gone.
TEST_F(PrivateFileTest, AnOwnFileOpenToOthersIsNarrowedAndEmptied) {
  for (const mode_t mode : {0644u, 0666u, 0640u, 0600u, 0400u | 0200u}) {
    const std::string path = Existing("own.txt", mode);
    std::string reason;
    ASSERT_TRUE(WriteTrace(path, reason)) << reason;
    EXPECT_EQ(ModeOf(path), 0600u) << std::oct << mode;
    EXPECT_EQ(ReadFileBytes(path), "trace\n");
  }
}

// Another user's file under the name (made in a shared folder before the trace was asked for,
// writable by all): refused before a byte of it changes, its rights as they were.
TEST_F(PrivateFileTest, AnotherUsersFileIsRefusedAndKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ::chmod(folder_.c_str(), 01777);
  const std::string path = Existing("theirs.txt", 0666);
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
  std::string reason;
  EXPECT_FALSE(WriteTrace(path, reason));
  EXPECT_EQ(reason, "Permission denied (the file belongs to another user, uid 65534)");
  EXPECT_EQ(ReadFileBytes(path), "old bytes");
  EXPECT_EQ(ModeOf(path), 0666u);

  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::chown(fifo.c_str(), kOtherUser, kOtherUser), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // someone reading it
  EXPECT_FALSE(WriteTrace(fifo, reason));
  EXPECT_EQ(reason, "Permission denied (the file belongs to another user, uid 65534)");
  ::close(reader);
}

TEST_F(PrivateFileTest, ADeviceTakesTheTrace) {
  std::string reason;
  EXPECT_TRUE(WriteTrace("/dev/null", reason)) << reason;
}

}  // namespace
}  // namespace vistrel
