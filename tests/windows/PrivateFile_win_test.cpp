// A trace file on Windows: made anew with an access list for its owner alone, every byte written,
// and a failure (a folder that does not exist) reported with the system's reason.
#include "support/PrivateFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFileTest, WritesAFileAnewAndClosesIt) {
  const fs::path path = fs::temp_directory_path() /
                        ("vistrel-private-" + std::to_string(GetCurrentProcessId()) + ".txt");
  std::string reason;
  for (const std::string& text :
       {std::string("first, the longer text\n"), std::string("second\n")}) {
    PrivateFile file;
    ASSERT_TRUE(file.Create(Utf8FromPath(path), reason)) << reason;
    ASSERT_TRUE(file.Write(text, reason)) << reason;
    ASSERT_TRUE(file.Close(reason)) << reason;
    EXPECT_EQ(ReadFileBytes(Utf8FromPath(path)), text);
  }
  fs::remove(path);
}

TEST(PrivateFileTest, AFolderThatDoesNotExistIsReported) {
  PrivateFile file;
  std::string reason;
  EXPECT_FALSE(file.Create("C:\\no-such-folder-of-vistrel\\trace.txt", reason));
  EXPECT_NE(reason.find("(3)"), std::string::npos) << reason;  // the path was not found
  EXPECT_FALSE(file.Close(reason));
}

}  // namespace
}  // namespace vistrel
