// The system language and ANSI code page on Linux, derived from the locale variables the way
// Windows derives them from the user's and the system's locale.
#include <cstdlib>
#include <string>

#include "support/LocaleNames.h"
#include "support/SystemLocale.h"

namespace vistrel {

namespace {

constexpr int kEnglishUs = 1033;
constexpr int kWesternAnsi = 1252;

struct LocaleId {
  std::string_view name;  // "ll_TT" for one country, "ll" for the language's default
  int language_id;
};

// Windows language ids of common locales. A language's own row (no country) serves the
// countries not listed. Chinese has no such row: each Chinese locale has its own id, and only
// the PRC's is 2052 (the Chinese interface), so an unlisted one must not borrow it.
constexpr LocaleId kLanguageIds[] = {
    {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_MO", 5124},
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129},
    {"en_IE", 6153}, {"en", 1033},    {"de_DE", 1031}, {"de_CH", 2055}, {"de_AT", 3079},
    {"de", 1031},    {"fr_FR", 1036}, {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},
    {"fr", 1036},    {"es_ES", 3082}, {"es_MX", 2058}, {"es", 3082},    {"it_IT", 1040},
    {"it", 1040},    {"pt_BR", 1046}, {"pt_PT", 2070}, {"pt", 2070},    {"nl_NL", 1043},
    {"nl_BE", 2067}, {"nl", 1043},    {"ja", 1041},    {"ko", 1042},    {"ru", 1049},
    {"uk", 1058},    {"bg", 1026},    {"pl", 1045},    {"cs", 1029},    {"sk", 1051},
    {"hu", 1038},    {"sl", 1060},    {"hr", 1050},    {"ro", 1048},    {"el", 1032},
    {"tr", 1055},    {"he", 1037},    {"ar", 1025},    {"th", 1054},    {"vi", 1066},
    {"lt", 1063},    {"lv", 1062},    {"et", 1061},    {"sv", 1053},    {"da", 1030},
    {"nb", 1044},    {"fi", 1035},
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
  return row != nullptr ? row->language_id : kEnglishUs;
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
