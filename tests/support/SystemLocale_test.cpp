/*
 * Checks how a locale name, or the environment variables that carry one, becomes a Windows
 * language id and an ANSI code page. A table of locale names goes straight to the two lookup
 * functions, without touching the environment. The remaining tests set variables through ScopedEnv
 * and then ask for the system-wide values, so the order in which variables are consulted is tested
 * apart from the table. The last one also captures trace lines through a sink.
 */
#include "support/SystemLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "ScopedEnv.h"
#include "support/DebugTrace.h"
#include "support/LocaleNames.h"

namespace vistrel {
namespace {

struct LocaleCase {
  const char* locale;
  int language_id;
  int ansi_code_page;
};

// GoogleTest finds this by argument-dependent lookup and shows the locale name for a failing
// parameter instead of the struct's raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.locale << '"'; }

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The two results fall back separately: zh_MY.UTF-8 gets the default id 1033 yet keeps 936 from
// its language. The language part has to match whole, so zhx_CN gets 1033 and 1252.
TEST_P(LocaleTest, LanguageIdAndAnsiCodePage) {
  EXPECT_EQ(LanguageIdForLocale(GetParam().locale), GetParam().language_id);
  EXPECT_EQ(AnsiCodePageForLocale(GetParam().locale), GetParam().ansi_code_page);
}

// Language ids and ANSI code pages as Windows lists them for these locales.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(LocaleCase{"zh_CN.UTF-8", 2052, 936}, LocaleCase{"zh_SG", 4100, 936},
                      LocaleCase{"zh_SG.GBK", 4100, 936}, LocaleCase{"zh_TW.UTF-8", 1028, 950},
                      LocaleCase{"zh_HK.Big5", 3076, 950}, LocaleCase{"zh_MO", 5124, 950},
                      // Chinese of no listed country is not the PRC's: no 2052 for it.
                      LocaleCase{"zh", 1033, 936}, LocaleCase{"zh_MY.UTF-8", 1033, 936},
                      LocaleCase{"en_US.UTF-8", 1033, 1252}, LocaleCase{"en_GB", 2057, 1252},
                      LocaleCase{"en_ZA", 1033, 1252}, LocaleCase{"de_DE.UTF-8@euro", 1031, 1252},
                      LocaleCase{"de_AT", 3079, 1252}, LocaleCase{"fr_CA", 3084, 1252},
                      LocaleCase{"ja_JP.eucJP", 1041, 932}, LocaleCase{"ko_KR", 1042, 949},
                      LocaleCase{"ru_RU.KOI8-R", 1049, 1251}, LocaleCase{"uk_UA", 1058, 1251},
                      LocaleCase{"el_GR", 1032, 1253}, LocaleCase{"tr_TR", 1055, 1254},
                      LocaleCase{"he_IL", 1037, 1255}, LocaleCase{"ar_EG", 1025, 1256},
                      LocaleCase{"lt_LT", 1063, 1257}, LocaleCase{"vi_VN", 1066, 1258},
                      LocaleCase{"th_TH", 1054, 874}, LocaleCase{"pl_PL", 1045, 1250},
                      LocaleCase{"cs_CZ", 1029, 1250}, LocaleCase{"C", 1033, 1252},
                      LocaleCase{"POSIX", 1033, 1252}, LocaleCase{"C.UTF-8", 1033, 1252},
                      LocaleCase{"", 1033, 1252}, LocaleCase{"xx_YY", 1033, 1252},
                      LocaleCase{"zhx_CN", 1033, 1252}),
    [](const auto& info) { return CaseName(info.param.locale); });

TEST(SystemLocaleTest, FirstSetVariableDecides) {
  struct Case {
    // nullopt unsets the variable, while "" sets it to an empty value; the rows need both.
    std::optional<std::string> lc_all, lc_messages, lang;
    int language_id;
  };
  const Case cases[] = {
      {"zh_CN.UTF-8", "en_US.UTF-8", "de_DE", 2052},
      {std::nullopt, "zh_TW.UTF-8", "zh_CN", 1028},
      {"", "", "zh_HK", 3076},  // empty counts as not set
      {std::nullopt, std::nullopt, "ja_JP", 1041},
      {std::nullopt, std::nullopt, std::nullopt, 1033},
      {"C", "zh_CN", "zh_CN", 1033},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so its destructor puts the earlier environment back before the next
    // row starts.
    ScopedEnv env;
    env.Set("LC_ALL", c.lc_all);
    env.Set("LC_MESSAGES", c.lc_messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(SystemDefaultLanguageId(), c.language_id)
        << c.lc_all.value_or("-") << " " << c.lc_messages.value_or("-") << " "
        << c.lang.value_or("-");
  }
}

TEST(SystemLocaleTest, AnsiCodePageFollowsTheLocaleUnlessOverridden) {
  ScopedEnv env;
  env.Set("LC_ALL", std::nullopt);
  env.Set("LC_CTYPE", std::nullopt);
  env.Set("LANG", "zh_CN.UTF-8");
  env.Set("VISTREL_ANSI_CODEPAGE", std::nullopt);
  EXPECT_EQ(SystemAnsiCodePage(), 936);
  // LC_CTYPE wins over LANG, which still says zh_CN.
  env.Set("LC_CTYPE", "ru_RU.UTF-8");
  EXPECT_EQ(SystemAnsiCodePage(), 1251);
  env.Set("VISTREL_ANSI_CODEPAGE", "1253");
  EXPECT_EQ(SystemAnsiCodePage(), 1253);
  // The expected 1251 comes from LC_CTYPE, so a rejected value is seen to fall back to the locale
  // and not to a fixed 1252.
  for (const char* ignored : {"", "abc", "-5", "0", "12a", "99999999999"}) {
    env.Set("VISTREL_ANSI_CODEPAGE", ignored);
    EXPECT_EQ(SystemAnsiCodePage(), 1251) << ignored;
  }
}

TEST(SystemLocaleTest, AnAnsiCodePageThatCannotBeConvertedBecomes1252WithATraceLine) {
  std::vector<std::string> trace;
  SetTraceSink([&trace](const WideText& line) { trace.push_back(WideToUtf8(line)); });
  ScopedEnv env;
  env.Set("VISTREL_ANSI_CODEPAGE", "65001");  // UTF-8 is converted: it stays
  EXPECT_EQ(SystemAnsiCodePage(), 65001);
  EXPECT_TRUE(trace.empty());
  // The trace is not cleared between pages; the number in the expected text keeps the line for
  // 28579 from passing as the one for 12345.
  for (const char* page : {"28579", "12345"}) {
    env.Set("VISTREL_ANSI_CODEPAGE", page);
    EXPECT_EQ(SystemAnsiCodePage(), 1252) << page;
    ASSERT_FALSE(trace.empty()) << page;
    EXPECT_EQ(trace.back(),
              "ANSI code page " + std::string(page) + " cannot be converted; using 1252");
  }
  SetTraceSink({});
}

}  // namespace
}  // namespace vistrel
