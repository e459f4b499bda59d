#pragma once
// What apply may send: the values of a settings record checked against the rules the single
// setting commands keep (each number a member of its table, the welcome lines no longer than
// the window's fields), so that a file with a value the display does not offer is refused before
// anything is sent.

#include <string>
#include <vector>

#include "catalogue/DisplaySettings.h"

namespace vistrel::cli {

// One line for each key whose value apply must not send, naming the key; empty when every
// value may go out. back_light and temp2 take any value (every back_light maps to a level).
std::vector<std::string> ValuesApplyRefuses(const TDisplayInfo& record);

}  // namespace vistrel::cli
