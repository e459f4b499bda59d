// The system language and ANSI code page on Windows. scripts/test-windows.sh runs this program
// under a Chinese (PRC) locale as well, naming what it expects in VISTREL_EXPECT_LANGUAGE_ID and
// VISTREL_EXPECT_ANSI_CODEPAGE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/SystemLocale.h"

namespace vistrel {
namespace {

int ExpectedFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

TEST(SystemLocaleTest, LanguageAndAnsiCodePageOfTheSystem) {
  const int language = ExpectedFromEnvironment("VISTREL_EXPECT_LANGUAGE_ID");
  const int ansi = ExpectedFromEnvironment("VISTREL_EXPECT_ANSI_CODEPAGE");
  if (language == 0 || ansi == 0) {
    GTEST_SKIP()
        << "VISTREL_EXPECT_LANGUAGE_ID and VISTREL_EXPECT_ANSI_CODEPAGE name no expectation";
  }
  EXPECT_EQ(SystemDefaultLanguageId(), language);
  EXPECT_EQ(SystemAnsiCodePage(), ansi);
}

TEST(SystemLocaleTest, TheAnsiCodePageCanBeForced) {
  const char* before = std::getenv("VISTREL_ANSI_CODEPAGE");
  const std::string saved = before != nullptr ? before : "";
  _putenv_s("VISTREL_ANSI_CODEPAGE", "1251");
  EXPECT_EQ(SystemAnsiCodePage(), 1251);
  _putenv_s("VISTREL_ANSI_CODEPAGE", "not a number");
  const int system_page = SystemAnsiCodePage();
  EXPECT_NE(system_page, 0);
  _putenv_s("VISTREL_ANSI_CODEPAGE", saved.c_str());  // an empty value removes it
}

}  // namespace
}  // namespace vistrel
