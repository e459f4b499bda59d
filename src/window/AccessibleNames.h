#pragma once
// What assistive technology (a screen reader, an accessibility client over AT-SPI) is told of the
// window's controls: a name that says what each control is and which group it belongs to, and
// where it helps a description, both in the interface language. The texts are rows of the caption
// table named after the control: acc_<object name> for the name, dsc_<object name> for the
// description. They are set again whenever the language is applied.
//
// Two kinds of control need more than a name: a drop-down list, which Qt's own accessibility on
// Linux names by its current entry (so two lists showing "9600" would sound alike), is named by
// its name and tells its entry as its value; and the display previews, which are drawn pictures,
// are images whose description is the text they show. A read-only field is text one reads, not
// an editable one.

#include <QObject>
#include <QPointer>
#include <vector>

#include "support/UiLanguage.h"

class QWidget;

namespace vistrel {

class LanguageSwitch;

class AccessibleNames final : public QObject {
  Q_OBJECT

 public:
  // `roots`: the window and the pages outside it; every control under them with a row is named.
  AccessibleNames(std::vector<QWidget*> roots, const LanguageSwitch& language, QObject* parent);

  void Apply();

 private:
  std::vector<QPointer<QWidget>> roots_;
};

// Installs the accessible interfaces of the drop-down lists and the display previews (once per
// program).
void InstallAccessibleInterfaces();

}  // namespace vistrel
