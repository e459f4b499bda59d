#pragma once
// Every byte of the code pages the program converts with, as Python's codecs and the system's own
// tables (those Wine ships) read it: data/codepage_bytes.txt, written by
// scripts/codepage-tables.py. Shared by the Linux tests and the Windows tests under Wine.

#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/types.h"

namespace vistrel::testing {

using ByteCharacters = std::array<std::optional<char16_t>, 256>;

struct CodePageBytes {
  int code_page = 0;
  bool double_byte = false;
  ByteCharacters python;                  // the published tables
  std::optional<ByteCharacters> windows;  // the system's tables; none where Wine has none

  // What the program's own conversion gives: the published character where there is one, else
  // the character Windows gives a byte the published tables leave undefined.
  std::optional<char16_t> Expected(int byte) const {
    if (python[byte]) return python[byte];
    return windows ? (*windows)[byte] : std::nullopt;
  }
};

inline std::string CodePageBytesFile() {
  return std::string(VISTREL_TEST_DATA_DIR) + "/codepage_bytes.txt";
}

// The pages in file order; empty when the file cannot be read or a line is malformed.
inline std::vector<CodePageBytes> ReadCodePageBytes(const std::string& path = CodePageBytesFile()) {
  std::ifstream file(path);
  std::map<int, CodePageBytes> pages;
  std::vector<int> order;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int code_page = 0;
    std::string source, kind;
    if (!(fields >> code_page >> source >> kind)) return {};
    ByteCharacters characters;
    for (auto& character : characters) {
      std::string entry;
      if (!(fields >> entry)) return {};
      if (entry != "-") character = static_cast<char16_t>(std::stoul(entry, nullptr, 16));
    }
    if (!pages.count(code_page)) order.push_back(code_page);
    CodePageBytes& page = pages[code_page];
    page.code_page = code_page;
    page.double_byte = kind == "double";
    if (source == "python") {
      page.python = characters;
    } else if (source == "windows") {
      page.windows = characters;
    } else {
      return {};
    }
  }
  std::vector<CodePageBytes> result;
  for (int code_page : order) result.push_back(pages[code_page]);
  return result;
}

inline std::string Hex2(int byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

}  // namespace vistrel::testing
