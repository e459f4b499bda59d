#include "serial/PortHolder.h"

#include "support/EscapedText.h"

namespace vistrel {

std::string PortHoldersText(const std::vector<PortHolder>& holders) {
  std::string text = holders.size() == 1 ? "process " : "processes ";
  for (size_t i = 0; i < holders.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(holders[i].pid);
    // A program's name is its own choice: shown escaped.
    if (!holders[i].name.empty()) text += " (" + EscapeControls(holders[i].name) + ")";
  }
  return text;
}

}  // namespace vistrel
