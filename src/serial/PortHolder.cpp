#include "serial/PortHolder.h"

namespace vistrel {

std::string PortHoldersText(const std::vector<PortHolder>& holders) {
  std::string text = holders.size() == 1 ? "process " : "processes ";
  for (size_t i = 0; i < holders.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(holders[i].pid);
    if (!holders[i].name.empty()) text += " (" + holders[i].name + ")";
  }
  return text;
}

}  // namespace vistrel
