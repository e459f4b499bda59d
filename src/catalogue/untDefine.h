#pragma once
// The fixed tables of what a display can be set to (baud rates, command sets, international
// character sets, code pages) and their lookups. The window fills its lists in table order, so a
// list's item index is the table row; the lookups map a display's number back to a row (-1: none).

#include <array>
#include <string_view>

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
  std::string_view DisplayNameEn;
  std::string_view DisplayNameZh;  // UTF-8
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

extern const std::array<TBaudRates, 5> BaudRates;
extern const std::array<TCommandModes, 15> CommandModes;
extern const std::array<TInterChars, 20> InterChars;
extern const std::array<TCodePages, 27> CodePages;

// Each walks rows 0..last_index and returns the first row whose number equals the value, or -1.
int IndexOfBaudRate(const std::array<TBaudRates, 5>& table, int last_index, int number);
int IndexOfCommandMode(const std::array<TCommandModes, 15>& table, int last_index, int number);
int IndexOfInterChar(const std::array<TInterChars, 20>& table, int last_index, int number);
int IndexOfCodePage(const std::array<TCodePages, 27>& table, int last_index, int number);

}  // namespace vistrel
