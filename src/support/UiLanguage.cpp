/*
 * Looks languages up by linear search of the built tables; nothing is cached, so a change to
 * UiLanguageId shows at the next call.
 */
#include "support/UiLanguage.h"

namespace vistrel {

int UiLanguageId = 0;

UiLanguage UiLanguageOfId(int language_id) {
  for (const LanguageOfId& row : kUiLanguageOfIds) {
    if (row.language_id == language_id) return row.language;
  }
  return UiLanguage::kEnglish;
}

UiLanguage CurrentUiLanguage() { return UiLanguageOfId(UiLanguageId); }

std::optional<UiLanguage> UiLanguageOfCode(std::string_view code) {
  for (size_t i = 0; i < kUiLanguages.size(); ++i) {
    // The index becomes the enum value, so both must keep the list's order; the match is
    // case-sensitive.
    if (kUiLanguages[i].code == code) return static_cast<UiLanguage>(i);
  }
  return std::nullopt;
}

}  // namespace vistrel
