// The system language and ANSI code page on Linux, derived from the locale variables the way
// Windows derives them from the user's and the system's locale.
#include <cstdlib>
#include <string>

#include "support/LanguageIds.h"
#include "support/LocaleNames.h"
#include "support/SystemLocale.h"

namespace vistrel {

namespace {

constexpr int kWesternAnsi = 1252;

struct LocaleId {
  std::string_view name;  // "ll_TT" for one country, "ll" for the language's default
  int language_id;
};

// Windows language ids of common locales. A language's own row (no country) serves the
// countries not listed. Chinese has no such row: each Chinese locale has its own id, and only
// the PRC's is 2052 (the Chinese interface), so an unlisted one must not borrow it.
constexpr LocaleId kLanguageIds[] = {
    {"zh_CN", kLanguageIdChinesePrc},
    {"zh_SG", kLanguageIdChineseSingapore},
    {"zh_TW", kLanguageIdChineseTaiwan},
    {"zh_HK", kLanguageIdChineseHongKong},
    {"zh_MO", kLanguageIdChineseMacao},
    {"en_US", kLanguageIdEnglishUnitedStates},
    {"en_GB", kLanguageIdEnglishUnitedKingdom},
    {"en_AU", kLanguageIdEnglishAustralia},
    {"en_CA", kLanguageIdEnglishCanada},
    {"en_NZ", kLanguageIdEnglishNewZealand},
    {"en_IE", kLanguageIdEnglishIreland},
    {"en", kLanguageIdEnglishUnitedStates},
    {"de_DE", kLanguageIdGermanGermany},
    {"de_CH", kLanguageIdGermanSwitzerland},
    {"de_AT", kLanguageIdGermanAustria},
    {"de", kLanguageIdGermanGermany},
    {"fr_FR", kLanguageIdFrenchFrance},
    {"fr_BE", kLanguageIdFrenchBelgium},
    {"fr_CA", kLanguageIdFrenchCanada},
    {"fr_CH", kLanguageIdFrenchSwitzerland},
    {"fr", kLanguageIdFrenchFrance},
    {"es_ES", kLanguageIdSpanishSpain},
    {"es_MX", kLanguageIdSpanishMexico},
    {"es", kLanguageIdSpanishSpain},
    {"it_IT", kLanguageIdItalianItaly},
    {"it", kLanguageIdItalianItaly},
    {"pt_BR", kLanguageIdPortugueseBrazil},
    {"pt_PT", kLanguageIdPortuguesePortugal},
    {"pt", kLanguageIdPortuguesePortugal},
    {"nl_NL", kLanguageIdDutchNetherlands},
    {"nl_BE", kLanguageIdDutchBelgium},
    {"nl", kLanguageIdDutchNetherlands},
    {"ja", kLanguageIdJapanese},
    {"ko", kLanguageIdKorean},
    {"ru", kLanguageIdRussian},
    {"uk", kLanguageIdUkrainian},
    {"bg", kLanguageIdBulgarian},
    {"pl", kLanguageIdPolish},
    {"cs", kLanguageIdCzech},
    {"sk", kLanguageIdSlovak},
    {"hu", kLanguageIdHungarian},
    {"sl", kLanguageIdSlovenian},
    {"hr", kLanguageIdCroatian},
    {"ro", kLanguageIdRomanian},
    {"el", kLanguageIdGreek},
    {"tr", kLanguageIdTurkish},
    {"he", kLanguageIdHebrew},
    {"ar", kLanguageIdArabic},
    {"th", kLanguageIdThai},
    {"vi", kLanguageIdVietnamese},
    {"lt", kLanguageIdLithuanian},
    {"lv", kLanguageIdLatvian},
    {"et", kLanguageIdEstonian},
    {"sv", kLanguageIdSwedish},
    {"da", kLanguageIdDanish},
    {"nb", kLanguageIdNorwegianBokmal},
    {"fi", kLanguageIdFinnish},
};

struct AnsiPage {
  std::string_view name;
  int code_page;
};

// The ANSI code page Windows uses for a language (or language and country).
constexpr AnsiPage kAnsiPages[] = {
    {"zh_TW", 950}, {"zh_HK", 950}, {"zh_MO", 950}, {"zh", 936},  {"ja", 932},  {"ko", 949},
    {"ru", 1251},   {"uk", 1251},   {"bg", 1251},   {"be", 1251}, {"mk", 1251}, {"sr", 1251},
    {"kk", 1251},   {"el", 1253},   {"tr", 1254},   {"az", 1254}, {"he", 1255}, {"ar", 1256},
    {"fa", 1256},   {"ur", 1256},   {"lt", 1257},   {"lv", 1257}, {"et", 1257}, {"vi", 1258},
    {"th", 874},    {"pl", 1250},   {"cs", 1250},   {"sk", 1250}, {"hu", 1250}, {"sl", 1250},
    {"hr", 1250},   {"ro", 1250},   {"sq", 1250},   {"bs", 1250},
};

// "zh_CN.UTF-8@euro" -> "zh_CN"; "zh" stays "zh".
std::string_view LanguageAndCountry(std::string_view locale) {
  return locale.substr(0, locale.find_first_of(".@"));
}

std::string_view LanguageOnly(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], std::string_view locale) {
  const std::string_view full = LanguageAndCountry(locale);
  const std::string_view language = LanguageOnly(locale);
  for (const auto& row : rows) {
    if (row.name == full) return &row;
  }
  for (const auto& row : rows) {
    if (row.name == language) return &row;
  }
  return nullptr;
}

// The first of the variables that is set and not empty.
std::string_view FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

int LanguageIdForLocale(std::string_view locale) {
  const LocaleId* row = FindRow(kLanguageIds, locale);
  return row != nullptr ? row->language_id : kLanguageIdEnglishUnitedStates;
}

int AnsiCodePageForLocale(std::string_view locale) {
  const AnsiPage* row = FindRow(kAnsiPages, locale);
  return row != nullptr ? row->code_page : kWesternAnsi;
}

int SystemDefaultLanguageId() {
  return LanguageIdForLocale(FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

int AskedAnsiCodePage() {
  const std::string_view forced = FirstSetVariable({"VISTREL_ANSI_CODEPAGE"});
  if (!forced.empty() && forced.find_first_not_of("0123456789") == std::string_view::npos &&
      forced.size() <= 5) {
    const int code_page = std::stoi(std::string(forced));
    if (code_page > 0) return code_page;
  }
  return AnsiCodePageForLocale(FirstSetVariable({"LC_ALL", "LC_CTYPE", "LANG"}));
}

int SystemAnsiCodePage() { return UsableAnsiCodePage(AskedAnsiCodePage()); }

}  // namespace vistrel
