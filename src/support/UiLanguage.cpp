#include "support/UiLanguage.h"

namespace vistrel {
namespace {

struct LanguageOfId {
  int language_id;
  UiLanguage language;
};

// The language ids each language other than English claims. Only the PRC's Chinese is served in
// Chinese: Singapore (4100), Taiwan (1028), Hong Kong (3076) and Macao (5124) get English.
constexpr LanguageOfId kUiLanguageOfIds[] = {
    {kChineseLanguageId, UiLanguage::kChinese},
};

}  // namespace

int UiLanguageId = 0;

UiLanguage UiLanguageOfId(int language_id) {
  for (const LanguageOfId& row : kUiLanguageOfIds) {
    if (row.language_id == language_id) return row.language;
  }
  return UiLanguage::kEnglish;
}

UiLanguage CurrentUiLanguage() { return UiLanguageOfId(UiLanguageId); }

}  // namespace vistrel
