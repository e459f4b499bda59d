// File names with characters outside the ANSI code page on Windows: the program's UTF-8 names must
// reach the wide file API unchanged; the settings of the program live beside it, under
// %ProgramData% and under %APPDATA%, and no display's settings file is ever saved over them.
#include "support/FilePaths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// Points %ProgramData% and %APPDATA% into the test's folder, and back again afterwards.
class ConfigFoldersTest : public NonAnsiFolderTest {
 protected:
  void SetUp() override {
    NonAnsiFolderTest::SetUp();
    for (const wchar_t* name : {L"ProgramData", L"APPDATA"}) {
      const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
      std::wstring value(size, L'\0');
      if (size > 0) value.resize(GetEnvironmentVariableW(name, value.data(), size));
      saved_.emplace_back(name, value);
      const fs::path folder = folder_ / name;
      fs::create_directories(folder / L"Vistrel");
      _wputenv_s(name, folder.wstring().c_str());
    }
    ReloadConfig();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) _wputenv_s(name.c_str(), value.c_str());
    ReloadConfig();
    NonAnsiFolderTest::TearDown();
  }
  fs::path SettingsOf(const wchar_t* folder) const {
    return folder_ / folder / L"Vistrel" / L"vistrel.ini";
  }

  std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

// The administrator's file in %ProgramData%\Vistrel overrides the shipped settings, and the user's
// in %APPDATA%\Vistrel overrides both.
TEST_F(ConfigFoldersTest, SettingsComeFromBesideTheProgramThenProgramDataThenAppData) {
  const std::vector<fs::path> files = ConfigFilePaths();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1], SettingsOf(L"ProgramData"));
  EXPECT_EQ(files[2], SettingsOf(L"APPDATA"));

  std::ofstream(SettingsOf(L"ProgramData")) << "[vistrel]\nservice_code=13579\n";
  ReloadConfig();
  EXPECT_EQ(Utf8ToWide(std::string(Config().service_code.view())), u"13579");
  std::ofstream(SettingsOf(L"APPDATA")) << "[vistrel]\nservice_code=24680\n";
  ReloadConfig();
  EXPECT_EQ(Utf8ToWide(std::string(Config().service_code.view())), u"24680");
}

// Windows names ignore case: "Vistrel.ini" beside the program is the program's vistrel.ini, and
// "VISTREL.INI" under %ProgramData% the administrator's. Each is refused, whether the file is
// there yet or not, and left as it was; the same name elsewhere is written.
TEST_F(ConfigFoldersTest, TheProgramsOwnSettingsFilesAreNeverSavedOver) {
  const std::string keys = "[vistrel]\r\nservice_code=13579\r\n";
  std::ofstream(SettingsOf(L"ProgramData"), std::ios::binary) << keys;
  const fs::path beside = ExecutablePath().parent_path();
  const fs::path shipped = PathFromUtf8(DefaultConfigPath());
  std::wstring shipped_upper = shipped.wstring();
  CharUpperW(shipped_upper.data());
  const fs::path refused[] = {
      beside / L"Vistrel.ini",
      beside / L"VISTREL.INI",
      fs::path(shipped_upper),
      folder_ / L"ProgramData" / L"Vistrel" / L"VISTREL.INI",
      folder_ / L"APPDATA" / L"vistrel" / L"Vistrel.ini",
  };
  for (const fs::path& path : refused) {
    SCOPED_TRACE(Utf8FromPath(path));
    const bool existed = fs::exists(path);
    const ByteString before = ReadFileBytes(Utf8FromPath(path));
    ASSERT_TRUE(IsProgramConfigFile(path));
    WideText error;
    EXPECT_FALSE(WriteSettingsFile(Utf8FromPath(path), DisplayInfo, 1252, error));
    EXPECT_NE(error.find(u"the program's own settings file"), WideText::npos) << WideToUtf8(error);
    EXPECT_EQ(fs::exists(path), existed);
    EXPECT_EQ(ReadFileBytes(Utf8FromPath(path)), before);
  }
  EXPECT_EQ(ReadFileBytes(Utf8FromPath(SettingsOf(L"ProgramData"))), keys);

  const std::string elsewhere = Utf8Name("Vistrel.ini");
  EXPECT_FALSE(IsProgramConfigFile(PathFromUtf8(elsewhere)));
  WideText error;
  EXPECT_TRUE(WriteSettingsFile(elsewhere, DisplayInfo, 1252, error)) << WideToUtf8(error);
}

}  // namespace
}  // namespace vistrel
