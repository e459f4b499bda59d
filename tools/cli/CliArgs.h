#pragma once
// Small helpers the command files share to read their arguments.

#include <string>
#include <string_view>
#include <vector>

namespace vistrel::cli {

// A whole decimal number, or hexadecimal with 0x, within [min, max].
bool ParseNumber(const std::string& text, long min, long max, long& value);
// Removes every occurrence of the flag from the arguments; true when there was one.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);
// Removes the option and the count values after it; false when it is there without enough values.
// Found tells whether it was there.
bool TakeOption(std::vector<std::string>& args, const std::string& option, size_t count,
                std::vector<std::string>& values, bool& found);

// Names given on the command line (code pages, catalogue rows, command modes) match in any case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vistrel::cli
