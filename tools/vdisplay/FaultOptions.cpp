#include "FaultOptions.h"

#include <algorithm>
#include <charconv>

#include "support/untPublic.h"

namespace vistrel::vdisplay {

FaultParse ParseFaultOption(const std::vector<std::string>& args, size_t& at, Faults& faults,
                            std::string& problem) {
  const auto row = std::find_if(kFaultOptions.begin(), kFaultOptions.end(),
                                [&](const FaultOption& o) { return o.option == args[at]; });
  if (row == kFaultOptions.end()) return FaultParse::kNotAFault;
  if (row->flag != nullptr) {
    faults.*(row->flag) = true;
    ++at;
    return FaultParse::kTaken;
  }
  const char* value_kind = row->number != nullptr ? " takes a number" : " takes hex digits";
  // The value is the next argument, whatever it looks like. On failure at stays put, so the caller
  // still sees the option.
  if (at + 1 >= args.size()) {
    problem = std::string(row->option) + value_kind;
    return FaultParse::kBadValue;
  }
  if (row->number != nullptr) {
    const std::string& text = args[at + 1];
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so comparing end refuses "12ms"; it does accept a
    // minus sign, hence the check for values below 0.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) {
      problem = std::string(row->option) + value_kind + ", not " + text;
      return FaultParse::kBadValue;
    }
    faults.*(row->number) = value;
    at += 2;
    return FaultParse::kTaken;
  }
  try {
    faults.*(row->bytes) = HexToBytes(args[at + 1]);
  } catch (const HexError&) {
    problem = std::string(row->option) + " takes hex digits, not " + args[at + 1];
    return FaultParse::kBadValue;
  }
  at += 2;
  return FaultParse::kTaken;
}

std::string FaultOptionsHelp() {
  std::string help = "Fault modes:\n";
  for (const FaultOption& row : kFaultOptions) {
    std::string name(row.option);
    if (row.bytes != nullptr) name += " HEX";
    if (row.number != nullptr) name += " " + std::string(row.number_name);
    name.resize(std::max<size_t>(name.size() + 2, 29), ' ');
    help += "  " + name + std::string(row.help) + "\n";
  }
  return help;
}

}  // namespace vistrel::vdisplay
