#include "CliArgs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace vistrel::cli {

bool ParseNumber(const std::string& text, long min, long max, long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || end == nullptr || *end != '\0' || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  const auto end = std::remove(args.begin(), args.end(), flag);
  const bool found = end != args.end();
  args.erase(end, args.end());
  return found;
}

bool TakeOption(std::vector<std::string>& args, const std::string& option, size_t count,
                std::vector<std::string>& values, bool& found) {
  const auto at = std::find(args.begin(), args.end(), option);
  found = at != args.end();
  if (!found) return true;
  const size_t index = static_cast<size_t>(at - args.begin());
  if (args.size() - index - 1 < count) return false;
  values.assign(args.begin() + index + 1, args.begin() + index + 1 + count);
  args.erase(args.begin() + index, args.begin() + index + 1 + count);
  return true;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace vistrel::cli
