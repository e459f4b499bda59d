/*
 * Lookups between list rows and the display's numbers: the four IndexOf functions share one linear
 * search and differ only in the field compared, while the CodeOfRow functions go from row to
 * number.
 */
#include "catalogue/untDefine.h"

#include <algorithm>

namespace vistrel {
namespace {

// The rows up to last_index (clamped to the table), the first whose number matches, or -1.
template <typename Row, typename Field>
int FirstRowWith(std::span<const Row> table, int last_index, int number, Field field) {
  // An empty table or a negative last_index makes this negative, so the loop is skipped and the
  // result is -1.
  const int last = std::min(last_index, LastRow(table));
  for (int row = 0; row <= last; ++row) {
    if (table[row].*field == number) return row;
  }
  return -1;
}

}  // namespace

std::string_view InterCharName(const TInterChars& row, UiLanguage language) {
  return InLanguage(row.DisplayName, language);
}

int CommandModeCodeOfRow(int row) { return row; }

int BaudRateCodeOfRow(int row) {
  // Checked before the cast, since -1 as size_t would index far outside the table.
  if (row < 0 || row > LastRow(BaudRates)) return row;
  return BaudRates[static_cast<size_t>(row)].BaudRateNo;
}

int IndexOfBaudRate(std::span<const TBaudRates> table, int last_index, int number) {
  return FirstRowWith(table, last_index, number, &TBaudRates::BaudRateNo);
}

// In CommandModes, 255 gives row 14 and 14 gives -1.
int IndexOfCommandMode(std::span<const TCommandModes> table, int last_index, int number) {
  return FirstRowWith(table, last_index, number, &TCommandModes::CommandNo);
}

int IndexOfInterChar(std::span<const TInterChars> table, int last_index, int number) {
  return FirstRowWith(table, last_index, number, &TInterChars::InterCharNo);
}

// Compares CodePageNoNew only: in CodePages, 19 finds CP858, not CP864, whose CodePageNoOld is 19.
int IndexOfCodePage(std::span<const TCodePages> table, int last_index, int number) {
  return FirstRowWith(table, last_index, number, &TCodePages::CodePageNoNew);
}

}  // namespace vistrel
