#pragma once
// Windows language ids (a LANGID: the primary language and its country), by name: the ids the
// interface languages are chosen by (UiLanguages.txt) and those the locale names of Linux stand
// for (SystemLocale_posix.cpp).

namespace vistrel {

inline constexpr int kLanguageIdArabic = 1025;
inline constexpr int kLanguageIdBulgarian = 1026;
inline constexpr int kLanguageIdChineseTaiwan = 1028;
inline constexpr int kLanguageIdCzech = 1029;
inline constexpr int kLanguageIdDanish = 1030;
inline constexpr int kLanguageIdGermanGermany = 1031;
inline constexpr int kLanguageIdGreek = 1032;
inline constexpr int kLanguageIdEnglishUnitedStates = 1033;
inline constexpr int kLanguageIdFinnish = 1035;
inline constexpr int kLanguageIdFrenchFrance = 1036;
inline constexpr int kLanguageIdHebrew = 1037;
inline constexpr int kLanguageIdHungarian = 1038;
inline constexpr int kLanguageIdItalianItaly = 1040;
inline constexpr int kLanguageIdJapanese = 1041;
inline constexpr int kLanguageIdKorean = 1042;
inline constexpr int kLanguageIdDutchNetherlands = 1043;
inline constexpr int kLanguageIdNorwegianBokmal = 1044;
inline constexpr int kLanguageIdPolish = 1045;
inline constexpr int kLanguageIdPortugueseBrazil = 1046;
inline constexpr int kLanguageIdRomanian = 1048;
inline constexpr int kLanguageIdRussian = 1049;
inline constexpr int kLanguageIdCroatian = 1050;
inline constexpr int kLanguageIdSlovak = 1051;
inline constexpr int kLanguageIdSwedish = 1053;
inline constexpr int kLanguageIdThai = 1054;
inline constexpr int kLanguageIdTurkish = 1055;
inline constexpr int kLanguageIdUkrainian = 1058;
inline constexpr int kLanguageIdSlovenian = 1060;
inline constexpr int kLanguageIdEstonian = 1061;
inline constexpr int kLanguageIdLatvian = 1062;
inline constexpr int kLanguageIdLithuanian = 1063;
inline constexpr int kLanguageIdVietnamese = 1066;
inline constexpr int kLanguageIdChinesePrc = 2052;  // the one id of the Chinese interface
inline constexpr int kLanguageIdGermanSwitzerland = 2055;
inline constexpr int kLanguageIdEnglishUnitedKingdom = 2057;
inline constexpr int kLanguageIdSpanishMexico = 2058;
inline constexpr int kLanguageIdFrenchBelgium = 2060;
inline constexpr int kLanguageIdDutchBelgium = 2067;
inline constexpr int kLanguageIdPortuguesePortugal = 2070;
inline constexpr int kLanguageIdChineseHongKong = 3076;
inline constexpr int kLanguageIdGermanAustria = 3079;
inline constexpr int kLanguageIdEnglishAustralia = 3081;
inline constexpr int kLanguageIdSpanishSpain = 3082;
inline constexpr int kLanguageIdFrenchCanada = 3084;
inline constexpr int kLanguageIdChineseSingapore = 4100;
inline constexpr int kLanguageIdEnglishCanada = 4105;
inline constexpr int kLanguageIdFrenchSwitzerland = 4108;
inline constexpr int kLanguageIdChineseMacao = 5124;
inline constexpr int kLanguageIdEnglishNewZealand = 5129;
inline constexpr int kLanguageIdEnglishIreland = 6153;

}  // namespace vistrel
