#pragma once
// The checks the commands put on their arguments (CLI11 validators): each refuses a value with a
// readable reason, which the parser reports as a usage error, and some turn the value into the
// form the command reads (a number into decimal, a name into the table's spelling).

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::cli {

// A whole decimal number, or hexadecimal with 0x, within [min, max].
bool ParseNumber(const std::string& text, long min, long max, long& value);
// The same as a validator; the value becomes the number in decimal.
CLI::Validator NumberIn(long min, long max);
// One of the names, in any case; the value becomes the name as the list spells it.
CLI::Validator OneOf(std::vector<std::string> names, const std::string& what);
// A welcome line: UTF-8 text of at most that many characters (counted as the window's edit
// fields count them), none a control character (the record check's rule for a line).
CLI::Validator WelcomeLine(size_t count);
// Hexadecimal digits, two a byte.
CLI::Validator HexBytes();
// A baud rate the serial port can be set to.
CLI::Validator PortBaudRate();
// A download's link rate: a baud rate the serial port can be set to, 115200 or more.
CLI::Validator LinkBaudRate();

// Names given on the command line (code pages, catalogue rows, command modes) match in any case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// "a, b, c"
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace vistrel::cli
