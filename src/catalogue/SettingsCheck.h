#pragma once
// The one check of a settings record, made wherever a record comes from a file (the window's Load
// Setting, vistrel-cli's settings show, settings write --from and apply) and before a welcome
// Setting goes out: each number a member of its table, each welcome line no longer than the
// display's line and free of control characters (which the display takes as commands, and a zero
// byte, which ends the line early). A record that fails it is refused whole: nothing of it is
// loaded, shown as loaded or sent.

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DisplaySettings.h"
#include "support/types.h"

namespace vistrel {

// What is wrong with one key's value, as one line that names the key:
// Settings key "Baud_Rate": baud-rate code 7 is not one the display offers (one of 0, ...)
struct SettingsProblem {
  std::string_view key;
  std::string text;
};

// Every problem of the record, in the order of the settings file's keys; empty when none.
// back_light and temp2 take any value (every back_light reads as a level; temp2 is flags).
std::vector<SettingsProblem> SettingsRecordProblems(const TDisplayInfo& record);

// Why a welcome line as an edit holds it (text, before padding) cannot be sent in a line of
// `width` characters ("the line holds 43 characters, at most 20 fit the display's line"); empty
// when it can.
std::string WelcomeLineProblem(const WideText& line, size_t width);
// The problems of the two welcome lines as the controls hold them.
std::vector<SettingsProblem> WelcomeLineProblems(const WideText& line1, const WideText& line2);

// Reading a settings JSON text over a record, as Load Setting does.
struct SettingsLoad {
  enum class Outcome {
    kLoaded,     // the record holds the text's values
    kNotParsed,  // the text is not JSON ("Parsing failed!"); the record is unchanged
    kRefused,    // the text is not a settings object, a member cannot be read, or the record it
                 // gives fails the check; the record is unchanged, `problems` says why
  };
  Outcome outcome = Outcome::kLoaded;
  std::vector<std::string> problems;  // one line each
};

// Reads the members over a copy of the record (the reading rules), derives back_light_set from
// back_light, and checks the copy; the record takes it only when nothing is wrong.
SettingsLoad LoadSettingsText(const WideText& json, TDisplayInfo& record, int ansi_code_page);

}  // namespace vistrel
