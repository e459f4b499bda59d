#pragma once
// The interface language: the language id the program runs in (UiLanguageId, from the system at
// start-up) resolved to one of the languages the program speaks, and texts kept as one column per
// language. The languages are the lines of UiLanguages.txt, in its order (the build makes
// kUiLanguages and kUiLanguageOfIds of it); English is the first and the language of every id no
// other language claims.
//
// Adding a language: its line in UiLanguages.txt (its code, a locale that selects it, Qt's
// catalogue of its texts, its Windows language ids, named in LanguageIds.h), and a column in each
// text table: the caption table, the port-open texts, the character-set names (each fails the
// build without it). The scripts that take pictures of the window and the Windows packages read
// the list themselves.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "support/LanguageIds.h"

namespace vistrel {

// A language of the list, by its place in it. Only English, the first, is named: the others are
// the list's.
enum class UiLanguage : int {
  kEnglish = 0,
};

struct UiLanguageRow {
  std::string_view code;          // "zh": the name of the pictures' folders and of the scripts
  std::string_view locale;        // a locale of Linux that selects the language
  std::string_view qt_catalogue;  // Qt's catalogue of its own texts in the language; "" for none
};

struct LanguageOfId {
  int language_id;
  UiLanguage language;
};

// kUiLanguages (the rows in the list's order) and kUiLanguageOfIds (the language ids each
// language other than English claims), made from UiLanguages.txt by the build.
#include "support/UiLanguageList.inc"

inline constexpr int kUiLanguageCount = static_cast<int>(kUiLanguages.size());

// The language id the program's texts are chosen by (the window's and the command-line tool's).
extern int UiLanguageId;

// The interface language of a language id; English for any id no language claims.
UiLanguage UiLanguageOfId(int language_id);
// The interface language of UiLanguageId.
UiLanguage CurrentUiLanguage();
// The language of that code in the list ("zh"); none for a code it lacks.
std::optional<UiLanguage> UiLanguageOfCode(std::string_view code);

constexpr const UiLanguageRow& RowOf(UiLanguage language) {
  return kUiLanguages[static_cast<size_t>(language)];
}

// A text in each interface language, in the order of the list (UTF-8).
using LanguageTexts = std::array<const char*, kUiLanguageCount>;

// The column of the language.
inline const char* InLanguage(const LanguageTexts& texts, UiLanguage language) {
  return texts[static_cast<size_t>(language)];
}

// True when the texts have every language's column.
constexpr bool HasEveryLanguage(const LanguageTexts& texts) {
  for (const char* text : texts) {
    if (text == nullptr) return false;
  }
  return true;
}

// True when each row's texts (the member `texts` of a row) have every language's column, for a
// static_assert beside a table: a language added to the list without its column fails the build.
template <typename Rows, typename Row>
constexpr bool EveryLanguageHasText(const Rows& rows, LanguageTexts Row::*texts) {
  for (const Row& row : rows) {
    if (!HasEveryLanguage(row.*texts)) return false;
  }
  return true;
}
template <size_t N>
constexpr bool EveryLanguageHasText(const LanguageTexts (&rows)[N]) {
  for (const LanguageTexts& texts : rows) {
    if (!HasEveryLanguage(texts)) return false;
  }
  return true;
}

}  // namespace vistrel
