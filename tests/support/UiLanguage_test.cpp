// The interface language of a language id: only the PRC's Chinese is served in Chinese.

#include "support/UiLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vistrel {
namespace {

TEST(UiLanguageTest, OnlyThePrcsChineseIdSelectsChinese) {
  const std::optional<UiLanguage> chinese = UiLanguageOfCode("zh");
  ASSERT_TRUE(chinese.has_value());
  struct Case {
    int language_id;
    UiLanguage expected;
  };
  for (const Case& c :
       {Case{kLanguageIdChinesePrc, *chinese},
        Case{kLanguageIdChineseSingapore, UiLanguage::kEnglish},
        Case{kLanguageIdChineseTaiwan, UiLanguage::kEnglish},
        Case{kLanguageIdChineseHongKong, UiLanguage::kEnglish},
        Case{kLanguageIdEnglishUnitedStates, UiLanguage::kEnglish},
        Case{kLanguageIdGermanGermany, UiLanguage::kEnglish}, Case{0, UiLanguage::kEnglish}}) {
    EXPECT_EQ(UiLanguageOfId(c.language_id), c.expected) << c.language_id;
  }
  EXPECT_EQ(kLanguageIdChinesePrc, 2052);  // Windows' id of Chinese as used in the PRC
}

// A language the program speaks is reachable: some language id selects it (English is the
// language of every id no other claims). A language added without its ids fails here.
TEST(UiLanguageTest, EveryLanguageIsSelectedBySomeLanguageId) {
  std::array<bool, kUiLanguageCount> selected{};
  for (int language_id = 0; language_id <= 0xFFFF; ++language_id) {
    selected[static_cast<size_t>(UiLanguageOfId(language_id))] = true;
  }
  for (int language = 0; language < kUiLanguageCount; ++language) {
    EXPECT_TRUE(selected[static_cast<size_t>(language)]) << "language " << language;
  }
}

// The list: English first, each code and locale once, a catalogue for each language but English.
TEST(UiLanguageTest, TheListHasEnglishFirstAndEachLanguageOnce) {
  ASSERT_GE(kUiLanguages.size(), 1u);
  EXPECT_EQ(kUiLanguages[0].code, "en");
  EXPECT_EQ(kUiLanguages[0].qt_catalogue, "");
  std::set<std::string_view> codes;
  std::set<std::string_view> locales;
  for (size_t i = 0; i < kUiLanguages.size(); ++i) {
    const UiLanguageRow& row = kUiLanguages[i];
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    EXPECT_TRUE(locales.insert(row.locale).second) << row.locale;
    EXPECT_EQ(UiLanguageOfCode(row.code), static_cast<UiLanguage>(i)) << row.code;
    if (i > 0) {
      EXPECT_NE(row.qt_catalogue, "") << row.code;
    }
  }
  EXPECT_FALSE(UiLanguageOfCode("xx").has_value());
}

// Each language's column of a text table is the text of that language.
TEST(UiLanguageTest, TextsAreTakenFromTheLanguagesColumn) {
  LanguageTexts texts{};
  std::vector<std::string> written(kUiLanguages.size());
  for (size_t i = 0; i < kUiLanguages.size(); ++i) {
    written[i] = "Cancel in " + std::string(kUiLanguages[i].code);
    texts[i] = written[i].c_str();
  }
  const int saved = UiLanguageId;
  for (const LanguageOfId& claimed : kUiLanguageOfIds) {
    UiLanguageId = claimed.language_id;
    EXPECT_EQ(InLanguage(texts, CurrentUiLanguage()),
              "Cancel in " + std::string(RowOf(claimed.language).code));
  }
  UiLanguageId = kLanguageIdEnglishUnitedStates;
  EXPECT_STREQ(InLanguage(texts, CurrentUiLanguage()), "Cancel in en");
  UiLanguageId = saved;
}

TEST(UiLanguageTest, ARowWithoutOneLanguagesTextIsFound) {
  LanguageTexts complete{};
  complete.fill("OK");
  LanguageTexts short_one = complete;
  short_one.back() = nullptr;
  EXPECT_TRUE(HasEveryLanguage(complete));
  EXPECT_FALSE(HasEveryLanguage(short_one));
  const LanguageTexts rows[] = {complete, short_one};
  EXPECT_FALSE(EveryLanguageHasText(rows));
}

}  // namespace
}  // namespace vistrel
