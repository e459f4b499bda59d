// The interface language of a language id: only the PRC's Chinese is served in Chinese.

#include "support/UiLanguage.h"

#include <gtest/gtest.h>

#include <array>

namespace vistrel {
namespace {

TEST(UiLanguageTest, OnlyThePrcsChineseIdSelectsChinese) {
  struct Case {
    int language_id;
    UiLanguage expected;
  };
  for (const Case& c : {Case{2052, UiLanguage::kChinese}, Case{4100, UiLanguage::kEnglish},
                        Case{1028, UiLanguage::kEnglish}, Case{3076, UiLanguage::kEnglish},
                        Case{1033, UiLanguage::kEnglish}, Case{1031, UiLanguage::kEnglish},
                        Case{0, UiLanguage::kEnglish}}) {
    EXPECT_EQ(UiLanguageOfId(c.language_id), c.expected) << c.language_id;
  }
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

TEST(UiLanguageTest, TextsAreTakenFromTheLanguagesColumn) {
  const LanguageTexts texts = {"Cancel", "取消"};
  const int saved = UiLanguageId;
  UiLanguageId = kChineseLanguageId;
  EXPECT_STREQ(InLanguage(texts, CurrentUiLanguage()), "取消");
  UiLanguageId = 1033;
  EXPECT_STREQ(InLanguage(texts, CurrentUiLanguage()), "Cancel");
  UiLanguageId = saved;
}

TEST(UiLanguageTest, ARowWithoutOneLanguagesTextIsFound) {
  constexpr LanguageTexts complete[] = {{"OK", "OK"}, {"Exit", "退出"}};
  constexpr LanguageTexts short_one[] = {{"OK", "OK"}, {"Exit"}};
  static_assert(EveryLanguageHasText(complete));
  EXPECT_FALSE(EveryLanguageHasText(short_one));
}

}  // namespace
}  // namespace vistrel
