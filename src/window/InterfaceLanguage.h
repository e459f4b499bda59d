#pragma once
// The interface language chosen at start-up (TfrmVistrelMain::actSelectLanguageExecute, from
// UiLanguageId) and the texts the window adds beyond its captions: the refusals, the Exit
// question, the preview hints. They come from the caption table, each row named txt_...

#include <QString>
#include <string_view>

namespace vistrel {

// True when UiLanguageId selects the Chinese interface (2052 only).
bool ChineseInterface();

// The text of the caption table's row of that name in the interface language; empty for a name
// the table does not hold.
QString InterfaceText(std::string_view name);

}  // namespace vistrel
