#include "support/SecretFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SecretFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vistrel-secret-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = name;
  }
  void TearDown() override { fs::remove(path_); }
  fs::path path_;
};

struct ModeCase {
  mode_t mode;
  bool writable;  // by someone but the owner
  bool readable;  // by someone outside the group
};

TEST_F(SecretFileTest, OnlyOwnerWritesAndOwnerAndGroupRead) {
  const ModeCase cases[] = {
      {0600, false, false}, {0640, false, false}, {0400, false, false}, {0700, false, false},
      {0644, false, true},  {0604, false, true},  {0660, true, false},  {0620, true, false},
      {0602, true, false},  {0666, true, true},   {0755, false, true},  {0641, false, false},
  };
  for (const ModeCase& c : cases) {
    ASSERT_EQ(chmod(path_.c_str(), c.mode), 0);
    const std::string exposure = SecretFileExposure(path_);
    char mode_text[8];
    std::snprintf(mode_text, sizeof mode_text, "%04o", static_cast<unsigned>(c.mode));
    SCOPED_TRACE(mode_text);
    EXPECT_EQ(exposure.empty(), !c.writable && !c.readable) << exposure;
    EXPECT_EQ(exposure.find("writable by users other than its owner") != std::string::npos,
              c.writable);
    EXPECT_EQ(exposure.find("readable by users outside its group") != std::string::npos,
              c.readable);
    if (!exposure.empty()) {
      EXPECT_THAT(exposure, HasSubstr(std::string("mode ") + mode_text));
    }
  }
}

TEST_F(SecretFileTest, BothProblemsInOneText) {
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  EXPECT_THAT(SecretFileExposure(path_),
              ::testing::StartsWith("writable by users other than its owner and readable by users "
                                    "outside its group (mode 0666, owner uid "));
}

TEST_F(SecretFileTest, AFileOfAnotherUserIsOpenToThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
  ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
  EXPECT_THAT(SecretFileExposure(path_), HasSubstr("owned by a user other than root or you"));
  EXPECT_THAT(SecretFileExposure(path_), HasSubstr("owner uid 65534"));
}

TEST(SecretFileExposureTest, AMissingFileSaysNothing) {
  EXPECT_EQ(SecretFileExposure("/nonexistent/vistrel/vistrel.ini"), "");
}

}  // namespace
}  // namespace vistrel
