/*
 * Judges whether a settings record can be used and loads one from JSON text only when it can.
 * LoadSettingsText reads into a copy, derives the brightness level and passes the copy to
 * SettingsRecordProblems. That function compares four codes with the display's tables, then has
 * the welcome texts, decoded by ControlValuesOf, go through the same line check that
 * WelcomeLineProblem offers for a single edit. Findings are gathered across keys, with at most one
 * for each key.
 */
#include "catalogue/SettingsCheck.h"

#include <algorithm>

#include "catalogue/SettingsControls.h"
#include "catalogue/untDefine.h"
#include "protocol/untLCD.h"
#include "support/EscapedText.h"

namespace vistrel {
namespace {

// number_of picks the code out of a row, because each table names that field differently. The
// sorting serves only the list in the message; CheckMember searches from front to back.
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

std::string KeyText(std::string_view key) { return "Settings key \"" + std::string(key) + "\": "; }

void CheckMember(std::vector<SettingsProblem>& problems, std::string_view key, const char* what,
                 int value, const std::vector<int>& numbers) {
  if (std::find(numbers.begin(), numbers.end(), value) != numbers.end()) return;
  // The problem keeps key as a view, so it must outlive this call; the callers here pass string
  // literals.
  problems.push_back({key, KeyText(key) + what + " " + std::to_string(value) +
                               " is not one the display offers (one of " + Listed(numbers) + ")"});
}

// 0x00 to 0x1F and 0x7F to 0x9F count as controls; a space (0x20) does not, so padding passes.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void CheckLine(std::vector<SettingsProblem>& problems, std::string_view key, const WideText& line,
               size_t width) {
  if (std::string problem = WelcomeLineProblem(line, width); !problem.empty()) {
    problems.push_back({key, KeyText(key) + problem});
  }
}

}  // namespace

std::string WelcomeLineProblem(const WideText& line, size_t width) {
  // Length comes first: an overlong line is reported for its length alone, even when it also holds
  // a control character.
  if (line.size() > width) {
    return "the line holds " + std::to_string(line.size()) + " characters, at most " +
           std::to_string(width) + " fit the display's line";
  }
  const auto control = std::find_if(line.begin(), line.end(), IsControl);
  if (control == line.end()) return {};
  // Places count from 1, so a tab at index 4 is reported as character 5. Later control characters
  // are not mentioned.
  const std::string place = "character " + std::to_string(control - line.begin() + 1) + " is " +
                            EscapeControls(WideToUtf8(WideText(1, *control)));
  return place + (*control == 0 ? ", a zero byte, which would end the line early"
                                : ", a control character, which the display would take as a "
                                  "command, not as text");
}

std::vector<SettingsProblem> WelcomeLineProblems(const WideText& line1, const WideText& line2) {
  std::vector<SettingsProblem> problems;
  CheckLine(problems, "wel_mess1", line1, kLine1Width);
  CheckLine(problems, "wel_mess2", line2, kLine2Width);
  return problems;
}

std::vector<SettingsProblem> SettingsRecordProblems(const TDisplayInfo& record) {
  std::vector<SettingsProblem> problems;
  CheckMember(problems, "Baud_Rate", "baud-rate code", record.Baud_Rate,
              NumbersOf(BaudRates, [](const TBaudRates& row) { return row.BaudRateNo; }));
  CheckMember(problems, "Char_No", "character set", record.Char_No,
              NumbersOf(InterChars, [](const TInterChars& row) { return row.InterCharNo; }));
  CheckMember(problems, "Expand_Char_No", "code page", record.Expand_Char_No,
              NumbersOf(CodePages, [](const TCodePages& row) { return row.CodePageNoNew; }));
  CheckMember(problems, "Comm_No", "command mode", record.Comm_No,
              NumbersOf(CommandModes, [](const TCommandModes& row) { return row.CommandNo; }));
  // The lines are measured as decoded text, so the width limits UTF-16 units, not the bytes stored
  // in the record.
  const SettingsControlValues shown = ControlValuesOf(record);
  for (SettingsProblem& problem : WelcomeLineProblems(shown.line1, shown.line2)) {
    problems.push_back(std::move(problem));
  }
  return problems;
}

SettingsLoad LoadSettingsText(const WideText& json, TDisplayInfo& record, int ansi_code_page) {
  // An exception from the reader or a failed check leaves changes only in this copy.
  TDisplayInfo read = record;
  try {
    ReadSettingsJson(json, read, ansi_code_page);
  } catch (const SettingsParseError&) {
    return {SettingsLoad::Outcome::kNotParsed, {}};
  } catch (const SettingsValueError& error) {
    return {SettingsLoad::Outcome::kRefused, {error.what()}};
  }
  // Must follow the read, so that the level matches the back_light that the copy now holds.
  read.back_light_set = BrightnessLevelForBackLight(read.back_light);
  SettingsLoad load;
  for (const SettingsProblem& problem : SettingsRecordProblems(read)) {
    load.problems.push_back(problem.text);
  }
  if (!load.problems.empty()) {
    load.outcome = SettingsLoad::Outcome::kRefused;
    return load;
  }
  // The outcome still has its default, kLoaded, here.
  record = std::move(read);
  return load;
}

}  // namespace vistrel
