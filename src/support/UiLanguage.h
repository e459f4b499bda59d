#pragma once
// The interface language: the language id the program runs in (UiLanguageId, from the system at
// start-up) resolved to one of the languages the program speaks, and texts kept as one column per
// language. English is the first column and the language of every other id.
//
// Adding a language: a value before kUiLanguageCount, a column in each text table (the caption
// table, the port-open texts, the character-set names, Qt's catalogue names; each fails the build
// without it) and its language ids in kUiLanguageOfIds (UiLanguage_test fails without them).

#include <array>
#include <cstddef>
#include <string_view>

namespace vistrel {

enum class UiLanguage : int {
  kEnglish = 0,
  kChinese = 1,  // Simplified Chinese, the PRC's
};
inline constexpr int kUiLanguageCount = 2;

// The Windows language id of Chinese as used in the PRC: the one id that selects Chinese.
inline constexpr int kChineseLanguageId = 2052;

// The language id the program's texts are chosen by (the window's and the command-line tool's).
extern int UiLanguageId;

// The interface language of a language id; English for any id no language claims.
UiLanguage UiLanguageOfId(int language_id);
// The interface language of UiLanguageId.
UiLanguage CurrentUiLanguage();

// A text in each interface language, in the order of UiLanguage (UTF-8).
using LanguageTexts = std::array<const char*, kUiLanguageCount>;

// The column of the language.
inline const char* InLanguage(const LanguageTexts& texts, UiLanguage language) {
  return texts[static_cast<size_t>(language)];
}

// True when each row's texts (the member `texts` of a row) have every language's column, for a
// static_assert beside a table: a language added to UiLanguage without its column fails the build.
template <typename Row, size_t N>
constexpr bool EveryLanguageHasText(const Row (&rows)[N], LanguageTexts Row::*texts) {
  for (const Row& row : rows) {
    for (const char* text : row.*texts) {
      if (text == nullptr) return false;
    }
  }
  return true;
}
template <size_t N>
constexpr bool EveryLanguageHasText(const LanguageTexts (&rows)[N]) {
  for (const LanguageTexts& row : rows) {
    for (const char* text : row) {
      if (text == nullptr) return false;
    }
  }
  return true;
}

}  // namespace vistrel
