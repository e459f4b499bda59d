// The file version on Windows: read from the version resource every program of the build carries.
#include "support/untUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/FilePaths.h"

namespace vistrel {
namespace {

std::string OwnExecutablePath() { return Utf8FromPath(ExecutablePath()); }

TEST(FileVersionTest, OwnExecutableCarriesTheProjectVersion) {
  FileVersionInfo info;
  ASSERT_TRUE(ReadFileVersion(OwnExecutablePath(), info));
  EXPECT_EQ(info.major, VISTREL_PROJECT_VERSION_MAJOR);
  EXPECT_EQ(info.minor, VISTREL_PROJECT_VERSION_MINOR);
  EXPECT_EQ(FileVersionText(OwnExecutablePath()),
            Utf8ToWide(std::to_string(VISTREL_PROJECT_VERSION_MAJOR) + "." +
                       std::to_string(VISTREL_PROJECT_VERSION_MINOR)));
}

TEST(FileVersionTest, AFileWithoutVersionInformationGivesNothing) {
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::string path =
      WideToUtf8(reinterpret_cast<const char16_t*>(folder)) + "vistrel-no-version.txt";
  std::ofstream(path) << "no version here";
  FileVersionInfo info;
  info.major = 9;
  EXPECT_FALSE(ReadFileVersion(path, info));
  EXPECT_EQ(info.major, 0);  // the record is cleared all the same
  EXPECT_TRUE(FileVersionText(path).empty());
  EXPECT_TRUE(FileVersionText(path + ".missing").empty());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vistrel
