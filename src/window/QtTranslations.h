#pragma once
// Qt's own texts in the interface language: the buttons of the message boxes ("OK", "Yes", "No")
// and the whole file dialog. The window's captions come from the caption table; these come from
// Qt's translation catalogue (qtbase_zh_CN.qm of the system's Qt, or a copy in translations/
// beside the program).

#include <QTranslator>
#include <memory>

#include "support/UiLanguage.h"

namespace vistrel {

// For a language other than English, its catalogue installed on the application; it is removed
// again when the returned object goes. English needs none (null). A missing catalogue leaves Qt's
// texts English and says so in the debugger trace.
std::unique_ptr<QTranslator> LoadQtTranslations(UiLanguage language);

}  // namespace vistrel
