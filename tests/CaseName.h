#pragma once
// Names for the cases of a parameterised test, made from a case's own text ("zh_CN.UTF-8" ->
// "zh_CN_UTF_8"): GoogleTest takes letters, digits and underscores only.

#include <cctype>
#include <string>
#include <string_view>

namespace vistrel {

inline std::string CaseName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

}  // namespace vistrel
