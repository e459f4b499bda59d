/*
 * Checks a settings record without changing or sending it. Each coded number is looked up in the
 * column of its catalogue table, and each welcome line is decoded and measured in characters. Both
 * kinds of check append to one shared list and never stop early, so a caller sees every problem at
 * once, in the order the checks run.
 */
#include "SettingsCheck.h"

#include <algorithm>

#include "catalogue/untDefine.h"
#include "protocol/untLCD.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel::cli {
namespace {

// The callback picks the column, so one template serves tables with different row types. The
// sorting is for the list shown in the message; the search in CheckMember does not depend on it.
template <typename Table, typename Number>
std::vector<int> NumbersOf(const Table& table, Number number_of) {
  std::vector<int> numbers;
  for (const auto& row : table) numbers.push_back(number_of(row));
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string Listed(const std::vector<int>& numbers) {
  std::string text;
  for (const int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
  return text;
}

// "Settings key "Baud_Rate": baud-rate code 7 is not one the display offers (one of 0, ...)"
void CheckMember(std::vector<std::string>& problems, const char* key, const char* what, int value,
                 const std::vector<int>& numbers) {
  if (std::find(numbers.begin(), numbers.end(), value) != numbers.end()) return;
  problems.push_back(std::string("Settings key \"") + key + "\": " + what + " " +
                     std::to_string(value) + " is not one the display offers (one of " +
                     Listed(numbers) + ")");
}

// The length of a welcome line as the window's field would hold it: its bytes read through the
// Windows code page of the record's display code page (the ANSI code page when it has none).
void CheckLine(std::vector<std::string>& problems, const char* key, const ByteString& bytes,
               uint8_t display_code_page, size_t width) {
  // A code page number without a row has already been reported by CheckMember; the lines are still
  // measured, so a line that is too long is named in the same run.
  const int row = IndexOfCodePage(CodePages, LastRow(CodePages), display_code_page);
  const int code_page =
      row >= 0 ? CodePages[static_cast<size_t>(row)].CodePageName : SystemAnsiCodePage();
  // Characters are counted, not bytes: in a double-byte code page, four bytes can be two
  // characters. A length equal to the width passes.
  const size_t length = bytes.empty() ? 0 : CodePageToWide(bytes, code_page).size();
  if (length <= width) return;
  problems.push_back(std::string("Settings key \"") + key + "\": the line holds " +
                     std::to_string(length) + " characters, at most " + std::to_string(width) +
                     " fit the display's line");
}

}  // namespace

std::vector<std::string> ValuesApplyRefuses(const TDisplayInfo& record) {
  std::vector<std::string> problems;
  CheckMember(problems, "Baud_Rate", "baud-rate code", record.Baud_Rate,
              NumbersOf(BaudRates, [](const TBaudRates& row) { return row.BaudRateNo; }));
  CheckMember(problems, "Char_No", "character set", record.Char_No,
              NumbersOf(InterChars, [](const TInterChars& row) { return row.InterCharNo; }));
  // The same number also selects the code page by which both welcome lines are decoded below.
  CheckMember(problems, "Expand_Char_No", "code page", record.Expand_Char_No,
              NumbersOf(CodePages, [](const TCodePages& row) { return row.CodePageNoNew; }));
  CheckMember(problems, "Comm_No", "command mode", record.Comm_No,
              NumbersOf(CommandModes, [](const TCommandModes& row) { return row.CommandNo; }));
  CheckLine(problems, "wel_mess1", record.wel_mess1, record.Expand_Char_No, kLine1Width);
  CheckLine(problems, "wel_mess2", record.wel_mess2, record.Expand_Char_No, kLine2Width);
  return problems;
}

}  // namespace vistrel::cli
