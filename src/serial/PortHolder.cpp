/*
 * Formats port holders as one phrase of comma-separated process ids, with the program's name in
 * parentheses where it is known.
 */
#include "serial/PortHolder.h"

#include "support/EscapedText.h"

namespace vistrel {
namespace {

constexpr LanguageTexts kProcess = {"process ", "进程 "};
constexpr LanguageTexts kProcesses = {"processes ", "进程 "};
static_assert(EveryLanguageHasText({kProcess, kProcesses}));

}  // namespace

std::string PortHoldersText(const std::vector<PortHolder>& holders, UiLanguage language) {
  // An empty list takes the plural too and yields the bare lead word, so InUseText tests for it
  // beforehand.
  std::string text = InLanguage(holders.size() == 1 ? kProcess : kProcesses, language);
  for (size_t i = 0; i < holders.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(holders[i].pid);
    // A program's name is its own choice: shown escaped.
    if (!holders[i].name.empty()) text += " (" + EscapeControls(holders[i].name) + ")";
  }
  return text;
}

}  // namespace vistrel
