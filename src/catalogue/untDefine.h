#pragma once
// The fixed tables of what a display can be set to (baud rates, command sets, international
// character sets, code pages) and their lookups. The window fills its lists in table order, so a
// list's item index is the table row; the lookups map a display's number back to a row (-1: none).

#include <array>
#include <iterator>
#include <span>
#include <string_view>

#include "support/UiLanguage.h"

namespace vistrel {

struct TBaudRates {
  std::string_view BaudRateName;
  int BaudRateNo;
};

struct TCommandModes {
  std::string_view CommandName;
  int CommandNo;
};

struct TInterChars {
  LanguageTexts DisplayName;  // in each interface language (UTF-8)
  int InterCharNo;
  int SetCodePageNo;
  int DownCodePageNo;
};

struct TCodePages {
  std::string_view DisplayName;
  int CodePageName;  // the Windows code page used to convert text for this display code page
  int CodePageNoOld;
  int CodePageNoNew;
};

inline constexpr auto BaudRates = std::to_array<TBaudRates>({
    {"9600", 0},
    {"19200", 1},
    {"38400", 2},
    {"57600", 3},
    {"115200", 4},
});

inline constexpr auto CommandModes = std::to_array<TCommandModes>({
    {"LD220", 0},
    {"EPSON Esc/POS", 1},
    {"AEDEX", 2},
    {"UTC/S", 3},
    {"UTC/E", 4},
    {"ADM788", 5},
    {"DSP800", 6},
    {"CD5220", 7},
    {"EMAX", 8},
    {"LOGIC CONTROL", 9},
    {"ICD2002", 10},
    {"EZ-202", 11},
    {"PL-200", 12},
    {"KV812", 13},
    {"AUTO", 255},  // the display's number for automatic detection, not 14
});

inline constexpr auto InterChars = std::to_array<TInterChars>({
    {{"USA", "美国"}, 0, 0, 0},
    {{"France", "法国"}, 1, 19, 19},
    {{"Germany", "德国"}, 2, 19, 19},
    {{"U.K.", "英国"}, 3, 19, 19},
    {{"Denmark I", "丹麦I"}, 4, 19, 19},
    {{"Sweden", "瑞典"}, 5, 19, 19},
    {{"Italy", "意大利"}, 6, 19, 19},
    {{"Spain", "西班牙语系"}, 7, 19, 19},
    {{"Japan", "日本"}, 8, 1, 1},
    {{"Norway", "挪威"}, 9, 19, 19},
    {{"Denmark II", "丹麦II"}, 10, 2, 2},
    {{"Slavonic", "斯拉夫语系"}, 11, 18, 18},
    {{"Russia", "俄罗斯"}, 12, 17, 17},
    {{"Greek", "希腊语系"}, 13, 21, 21},
    {{"Czech", "捷克语系"}, 14, 18, 18},
    {{"Lithuania", "立陶宛"}, 15, 51, 51},
    {{"Portugal", "葡萄牙语系"}, 16, 3, 3},
    {{"Turkey", "土耳其"}, 17, 9, 9},
    {{"Baltic States", "波罗的海国家"}, 18, 51, 51},
    {{"Other", "其他"}, 255, 0, 0},
});

static_assert(EveryLanguageHasText(InterChars, &TInterChars::DisplayName));

inline constexpr auto CodePages = std::to_array<TCodePages>({
    {"CP437", 437, 0, 0},
    {"CP737", 737, 17, 21},
    {"CP737_S", 737, 0, 23},
    // The display's fonts for this code page are ISO 8859-7 (their files are named 28597), so text
    // is converted with Windows code page 28597.
    {"CP737_S1", 28597, 0, 54},
    {"CP850", 850, 2, 2},
    {"CP852", 852, 16, 18},
    {"CP857", 857, 9, 9},
    {"CP858", 858, 18, 19},
    {"CP860", 860, 3, 3},
    {"CP863", 863, 4, 4},
    {"CP864", 864, 19, 22},
    {"CP865", 865, 5, 5},
    {"CP866", 866, 15, 17},
    {"CP866_AT", 866, 0, 15},
    {"CP874", 874, 0, 55},
    {"CP932", 932, 1, 1},
    {"CP936_GBK", 936, 0, 25},
    {"CP949", 949, 0, 129},
    {"CP950_BIG5", 950, 0, 146},
    {"WCP1250", 1250, 11, 11},
    {"WCP1251", 1251, 14, 14},
    {"WCP1252", 1252, 8, 16},
    {"WCP1253", 1253, 12, 47},
    {"WCP1255", 1255, 13, 49},
    {"WCP1256", 1256, 0, 24},
    {"WCP1257", 1257, 21, 51},
    {"WCP1258", 1258, 0, 52},
});

// The index of a table's last row: the bound the lookups are usually given.
template <typename Table>
constexpr int LastRow(const Table& table) {
  return static_cast<int>(std::size(table)) - 1;
}

// The character set's name in the interface language.
std::string_view InterCharName(const TInterChars& row, UiLanguage language);

// The number a Setting sends to the display for a row of the command-mode list: the row itself.
// The one quirk: for "AUTO" (the last row) the display is sent its row number, 14, although the
// table's number for it, the one settings records hold, is 255. A row outside the table (-1: none
// selected) passes as it is.
int CommandModeCodeOfRow(int row);
// The number a Setting sends to the display for a row of the baud-rate list: the table's number
// (which equals the row). A row outside the table passes as it is.
int BaudRateCodeOfRow(int row);

// Each walks the rows from the first to last_index (at most the table's last) and returns the
// first row whose number equals the value, or -1.
int IndexOfBaudRate(std::span<const TBaudRates> table, int last_index, int number);
int IndexOfCommandMode(std::span<const TCommandModes> table, int last_index, int number);
int IndexOfInterChar(std::span<const TInterChars> table, int last_index, int number);
int IndexOfCodePage(std::span<const TCodePages> table, int last_index, int number);

}  // namespace vistrel
