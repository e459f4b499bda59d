#pragma once
// The interface language (CurrentUiLanguage) in the window: the caption table, which holds the
// captions of the controls and the texts the window adds beyond them (the refusals, the Exit
// question, the preview hints, Detect's progress, each row named txt_...), and the switch that
// tells the units with texts of their own when the language is applied.

#include <QObject>
#include <QString>
#include <string_view>
#include <vector>

#include "support/UiLanguage.h"

class QTabWidget;
class QWidget;

namespace vistrel {

// The text of the caption table's row of that name in the interface language; empty for a name
// the table does not hold.
QString InterfaceText(std::string_view name);

// The rows of the caption table in two parts, applied in this order around the filling of the
// character-set group: the captions before it, then those of the Firmware Updates page.
enum class CaptionPart { kBeforeCharacterSets, kFirmwareUpdates };
// Sets the captions of the controls the part names, found under `roots` (the window and the pages
// not in it yet); a tab page's caption is its tab's text in `pages`.
void ApplyCaptions(const std::vector<QWidget*>& roots, QTabWidget& pages, UiLanguage language,
                   CaptionPart part);

// Applied once the window's captions are set: every unit with texts of its own connects to it
// and reads them again, so the window names no unit.
class LanguageSwitch final : public QObject {
  Q_OBJECT

 public:
  void Apply(UiLanguage language) { emit applied(language); }

 signals:
  void applied(UiLanguage language);
};

}  // namespace vistrel
