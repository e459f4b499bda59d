/*
 * Checks command line values and brings them into one form for the parser. Each factory returns a
 * validator whose function answers with an empty string to accept the text, or with the message to
 * show when it refuses. Numbers, listed names and baud rates are also rewritten in place, so later
 * steps see plain decimal or the listed spelling. The link rate check runs the port's rate check
 * first and builds on its rewritten text.
 */
#include "CliArgs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "catalogue/SettingsCheck.h"
#include "protocol/LinkRate.h"
#include "serial/untComm.h"
#include "support/types.h"
#include "support/untPublic.h"

namespace vistrel::cli {

// Leaves the value untouched when it returns false.
bool ParseNumber(const std::string& text, long min, long max, long& value) {
  // strtol would itself accept a leading sign or space, so these are refused beforehand.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  // "0x" alone is too short to count as hex; it is then read as decimal, stops at the x and is
  // refused. Without the prefix the base is fixed at 10, so "010" is ten, not octal.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would refuse a
  // good number.
  errno = 0;
  const long parsed = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno != 0 || end == nullptr || *end != '\0' || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

CLI::Validator NumberIn(long min, long max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& value) {
        long number = 0;
        if (!ParseNumber(value, min, max, number)) {
          return value + " is not a whole number from " + range + " (decimal, or hex with 0x)";
        }
        // "0x1F" goes on as "31".
        value = std::to_string(number);
        return std::string();
      },
      "");
}

CLI::Validator OneOf(std::vector<std::string> names, const std::string& what) {
  // The list is captured by copy because the validator outlives this call.
  return CLI::Validator(
      [names, what](std::string& value) {
        for (const auto& name : names) {
          if (!EqualIgnoringCase(name, value)) continue;
          value = name;
          return std::string();
        }
        return "unknown " + what + " " + value + " (one of " + JoinNames(names) + ")";
      },
      "");
}

CLI::Validator WelcomeLine(size_t count) {
  // The text is widened first, so the check does not work on UTF-8 bytes.
  return CLI::Validator(
      [count](std::string& value) { return WelcomeLineProblem(Utf8ToWide(value), count); },
      "at most " + std::to_string(count) + " characters");
}

CLI::Validator HexBytes() {
  return CLI::Validator(
      [](std::string& value) {
        try {
          // The bytes are discarded; only whether the conversion throws matters here, and the text
          // stays as typed.
          HexToBytes(value);
        } catch (const HexError&) {
          return value + " is not hexadecimal digits, two a byte";
        }
        return std::string();
      },
      "");
}

CLI::Validator PortBaudRate() {
  return CLI::Validator(
      [](std::string& value) {
        long rate = 0;
        // The upper bound INT_MAX keeps the cast to int from losing digits, and the port is asked
        // only once the number has parsed.
        if (ParseNumber(value, 1, INT_MAX, rate) && CommBaudRateSupported(static_cast<int>(rate))) {
          value = std::to_string(rate);
          return std::string();
        }
        std::vector<std::string> rates;
        for (const int supported : CommSupportedBaudRates()) {
          rates.push_back(std::to_string(supported));
        }
        return "the serial port does not take " + value + " baud" +
               (rates.empty() ? std::string(" (a positive whole number)")
                              : "; it takes one of " + JoinNames(rates));
      },
      "");
}

CLI::Validator LinkBaudRate() {
  return CLI::Validator(
      [](std::string& value) {
        std::string problem = PortBaudRate()(value);
        if (!problem.empty()) return problem;
        // Only the rates a stranded display is looked for at: a tool killed mid-file leaves the
        // display at its link rate, where the next command must still find it.
        const long rate = std::stol(value);
        // The port check has already rewritten the text as decimal ("0x2580" became "9600"), so
        // stol above reads the whole number.
        if (std::find(kLinkRates.begin(), kLinkRates.end(), rate) == kLinkRates.end()) {
          std::vector<std::string> rates;
          for (const int link_rate : kLinkRates) rates.push_back(std::to_string(link_rate));
          return "a download's link rate is one of " + JoinNames(rates) + ", not " + value;
        }
        return std::string();
      },
      "");
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Giving both ends makes texts of different length unequal. The casts are needed because tolower
  // is undefined for negative char values, such as UTF-8 bytes above 0x7F.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

}  // namespace vistrel::cli
