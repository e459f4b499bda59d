#pragma once
// The port list of the port bar, kept in step with the machine (serial/PortWatcher.h): ports that
// appear are added and ports that go are removed while the list stays put on the selected port;
// the list is looked at again whenever its drop-down opens. A selected port that goes stays
// selected and is marked missing (the next operation then gives the usual open error), never
// replaced by another. Each port shows what the system knows of it in the drop-down, and a note
// beside the port bar's lists shows it for the selected port, or the hint to join the dialout
// group when this user may not open it.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "serial/PortWatcher.h"

class QBoxLayout;
class QComboBox;
class QLabel;

namespace vistrel {

class WrappingNote;

class LanguageSwitch;

class PortListWatcher final : public QObject {
  Q_OBJECT

 public:
  // Watches for `ports` (the port bar's list, its texts the port names) and puts its note at the
  // end of `row`; its texts follow the interface language. `on_selected` runs when the watcher
  // selects a port of its own accord (the first one to appear in an empty list), as a change of
  // the operator's would.
  PortListWatcher(QComboBox& ports, QBoxLayout& row, const LanguageSwitch& language,
                  std::function<void()> on_selected);
  ~PortListWatcher() override;

  // Looks at the machine's ports now.
  void Refresh();
  // The note beside the lists (its tooltip holds the whole text).
  WrappingNote* Note() const { return note_; }
  // Re-reads the texts after the interface language is set.
  void ApplyInterfaceLanguage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(const std::vector<PortEntry>& entries);
  void ShowSelectedNote();
  void WidenDropDown();

  QComboBox& ports_;
  WrappingNote* note_;
  std::function<void()> on_selected_;
  std::vector<PortEntry> entries_;
  std::unique_ptr<PortWatcher> watcher_;  // last: its thread stops before the rest goes
};

}  // namespace vistrel
