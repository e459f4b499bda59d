// The national variants of ISO 646 at the twelve replaceable positions (0x23 0x24 0x40 0x5B 0x5C
// 0x5D 0x5E 0x60 0x7B 0x7C 0x7D 0x7E), as the international character sets of receipt printers
// and customer displays carry them. SLAVONIC follows the Slovenian/Croatian set (ISO 646-YU);
// RUSSIA takes the letters KOI-7 N1 puts at those positions.

#include <array>
#include <string_view>

#include "FontLayout.h"

namespace vistrel::fontgen {

namespace {

struct NationalSet {
  std::string_view name;
  std::u32string_view chars;  // twelve characters, in kNationalPositions order
};

constexpr std::array<NationalSet, 13> kSets = {{
    {"USA", U"#$@[\\]^`{|}~"},
    {"FRANCE", U"#$\u00E0\u00B0\u00E7\u00A7^`\u00E9\u00F9\u00E8\u00A8"},
    {"GERMANY", U"#$\u00A7\u00C4\u00D6\u00DC^`\u00E4\u00F6\u00FC\u00DF"},
    {"UK", U"\u00A3$@[\\]^`{|}~"},
    {"DENMARK_I", U"#$@\u00C6\u00D8\u00C5^`\u00E6\u00F8\u00E5~"},
    {"SWEDEN", U"#\u00A4\u00C9\u00C4\u00D6\u00C5\u00DC\u00E9\u00E4\u00F6\u00E5\u00FC"},
    {"ITALY", U"#$@\u00B0\\\u00E9^\u00F9\u00E0\u00F2\u00E8\u00EC"},
    {"SPAIN", U"\u20A7$@\u00A1\u00D1\u00BF^`\u00A8\u00F1}~"},
    {"JAPAN", U"#$@[\u00A5]^`{|}~"},
    {"NORWAY", U"#\u00A4\u00C9\u00C6\u00D8\u00C5\u00DC\u00E9\u00E6\u00F8\u00E5\u00FC"},
    {"DENMARK_II", U"#$\u00C9\u00C6\u00D8\u00C5\u00DC\u00E9\u00E6\u00F8\u00E5\u00FC"},
    {"SLAVONIC", U"#$\u017D\u0160\u0110\u0106\u010C\u017E\u0161\u0111\u0107\u010D"},
    {"RUSSIA", U"#\u00A4\u044E\u0448\u044D\u0449\u0447\u042E\u0428\u042D\u0429\u0427"},
}};

static_assert([] {
  for (const NationalSet& set : kSets) {
    if (set.chars.size() != 12) return false;
  }
  return true;
}());

}  // namespace

std::u32string NationalCharacters(std::string_view set_name) {
  for (const NationalSet& set : kSets) {
    if (set.name == set_name) return std::u32string(set.chars);
  }
  return {};
}

}  // namespace vistrel::fontgen
