// The file version on Windows: read from the version resource every program of the build carries,
// with its icon and manifest.
#include "support/untUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/FilePaths.h"

namespace vistrel {
namespace {

std::string OwnExecutablePath() { return Utf8FromPath(ExecutablePath()); }

// The version macros come from the build, so this compares the resource linked into the test
// program with the project's own numbers. The text form joins two parts only: major 1 and minor 0
// read "1.0".
TEST(FileVersionTest, OwnExecutableCarriesTheProjectVersion) {
  FileVersionInfo info;
  ASSERT_TRUE(ReadFileVersion(OwnExecutablePath(), info));
  EXPECT_EQ(info.major, VISTREL_PROJECT_VERSION_MAJOR);
  EXPECT_EQ(info.minor, VISTREL_PROJECT_VERSION_MINOR);
  EXPECT_EQ(FileVersionText(OwnExecutablePath()),
            Utf8ToWide(std::to_string(VISTREL_PROJECT_VERSION_MAJOR) + "." +
                       std::to_string(VISTREL_PROJECT_VERSION_MINOR)));
}

// What Explorer's properties show of a program: every text of the version record.
TEST(FileVersionTest, OwnExecutableCarriesAFullVersionRecordAnIconAndAManifest) {
  const std::wstring path = ExecutablePath().wstring();
  DWORD unused = 0;
  // The size call returns 0 when a program has no version resource, which leaves the vector empty
  // and ends the test at the next line.
  std::vector<char> record(GetFileVersionInfoSizeW(path.c_str(), &unused));
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(
      GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));
  // Looks up one string in the block for US English (0409) and Unicode (04B0). The pointer that
  // comes back lies inside the record, so the text is copied out. A name the block lacks gives an
  // empty string, which then fails its comparison.
  const auto text = [&](const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
      return std::wstring();
    }
    // The length counts the terminating null: "Vistrel" is reported as 8 and copied as 7. A length
    // of 0 must not be reduced, as it is unsigned and would wrap.
    return std::wstring(value, length > 0 ? length - 1 : 0);
  };
  EXPECT_EQ(text(L"CompanyName"), L"The Vistrel developers");
  EXPECT_EQ(text(L"LegalCopyright"), L"Copyright (C) The Vistrel developers. All rights reserved.");
  EXPECT_EQ(text(L"OriginalFilename"), L"windows_platform_test.exe");
  EXPECT_EQ(text(L"InternalName"), L"windows_platform_test");
  EXPECT_EQ(text(L"ProductName"), L"Vistrel");
  EXPECT_FALSE(text(L"FileDescription").empty());

  EXPECT_NE(FindResourceW(nullptr, L"IDI_ICON1", MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
  // Type 24 is RT_MANIFEST, and id 1 is the manifest Windows applies when it starts a program.
  const HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
  // Resource data carries no terminating null, so the string takes its length from the resource's
  // size.
  const std::string xml(bytes, SizeofResource(nullptr, manifest));
  EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
  EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10
  EXPECT_EQ(xml.find("activeCodePage"), std::string::npos);  // settings files stay ANSI
}

TEST(FileVersionTest, AFileWithoutVersionInformationGivesNothing) {
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  // GetTempPathW ends the folder with a backslash, so the name can follow directly. The cast works
  // because wchar_t has 16 bits on Windows.
  const std::string path =
      WideToUtf8(reinterpret_cast<const char16_t*>(folder)) + "vistrel-no-version.txt";
  // The unnamed stream closes at the end of this statement, so the text is on disk before the file
  // is read.
  std::ofstream(path) << "no version here";
  FileVersionInfo info;
  // A value other than zero, so that the check below can tell a cleared record from an untouched
  // one.
  info.major = 9;
  EXPECT_FALSE(ReadFileVersion(path, info));
  EXPECT_EQ(info.major, 0);  // the record is cleared all the same
  EXPECT_TRUE(FileVersionText(path).empty());
  EXPECT_TRUE(FileVersionText(path + ".missing").empty());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vistrel
