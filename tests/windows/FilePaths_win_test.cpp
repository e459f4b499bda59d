// File names with characters outside the ANSI code page on Windows: the program's UTF-8 names must
// reach the wide file API unchanged, and the user's settings of the program live under %APPDATA%.
#include "support/FilePaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "support/VistrelConfig.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, whose name holds characters that no single ANSI
// code page has together (German, Chinese, Greek).
class NonAnsiFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              PathFromUtf8("vistrel-Größe-设置-Ωμέγα-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Utf8Name(const std::string& name) const {
    return Utf8FromPath(folder_ / PathFromUtf8(name));
  }

  fs::path folder_;
};

TEST_F(NonAnsiFolderTest, SettingsFileIsWrittenAndReadUnderItsOwnName) {
  const std::string path = Utf8Name("显示-Ä.ini");
  WideText error;
  ASSERT_TRUE(WriteSettingsFile(path, DisplayInfo, 1252, error)) << WideToUtf8(error);
  // The file carries the exact characters, as Windows itself names them.
  const WideText wide = Utf8ToWide(path);
  EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str())),
            INVALID_FILE_ATTRIBUTES);
  const ByteString bytes = ReadFileBytes(path);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(ReadSettingsFileText(path, 1252), SettingsFileText(DisplayInfo, 1252));
  // Only the file itself is left in the folder: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(NonAnsiFolderTest, FixedNameKeepsEveryCharacter) {
  EXPECT_EQ(FixSettingsFileName(Utf8Name("显示-Ä.txt")), Utf8Name("显示-Ä.ini"));
  EXPECT_EQ(FixSettingsFileName(Utf8Name("Ωμέγα")), Utf8Name("Ωμέγα.ini"));
}

TEST_F(NonAnsiFolderTest, ReadFileBytesOfANameWrittenThroughTheWideApi) {
  std::ofstream(folder_ / L"\u4E2D\u6587.bin", std::ios::binary) << "abc";
  EXPECT_EQ(ReadFileBytes(Utf8Name("中文.bin")), ByteString("abc"));
}

// A name that is not valid UTF-8 (bytes of an ANSI code page) must not throw on its way to the
// wide file API: the broken bytes become U+FFFD.
TEST(PathFromUtf8Test, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(PathFromUtf8("a\xF6-b.txt").wstring(), L"a\uFFFD-b.txt");
  EXPECT_EQ(FixSettingsFileName("x\xF6.txt"), "x\xEF\xBF\xBD.ini");
  EXPECT_TRUE(ReadFileBytes("missing-\xF6.bin").empty());
}

TEST(ExecutablePathTest, NamesThisTestProgram) {
  const fs::path path = ExecutablePath();
  EXPECT_TRUE(fs::is_regular_file(path)) << Utf8FromPath(path);
  EXPECT_EQ(path.filename(), fs::path(L"windows_platform_test.exe"));
}

// The user's file in %APPDATA%\Vistrel overrides the shipped settings of the program.
TEST_F(NonAnsiFolderTest, UserSettingsOfTheProgramComeFromAppData) {
  const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  std::wstring saved(size, L'\0');
  if (size > 0) saved.resize(GetEnvironmentVariableW(L"APPDATA", saved.data(), size));
  fs::create_directories(folder_ / L"Vistrel");
  std::ofstream(folder_ / L"Vistrel" / L"vistrel.ini") << "[vistrel]\nservice_code=24680\n";
  _wputenv_s(L"APPDATA", folder_.wstring().c_str());
  const fs::path user_folder = UserConfigFolder();
  ReloadConfig();
  const WideText code = Utf8ToWide(std::string(Config().service_code.view()));
  _wputenv_s(L"APPDATA", saved.c_str());
  ReloadConfig();
  EXPECT_EQ(user_folder, folder_ / L"Vistrel");
  EXPECT_EQ(code, u"24680");
}

}  // namespace
}  // namespace vistrel
