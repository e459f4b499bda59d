#pragma once
// The line trace pane: a window of its own beside the main window, hidden until the operator asks
// for it (Ctrl+T, or the program's --trace switch), listing every exchange on the serial line and
// the framed protocol's trace lines (support/LineTrace.h), with Save (a text file) and Clear. Each
// showing starts with a header line (the program, its version, the date and time).
//
// It is the trace's sink only while it is shown: hidden, nothing is traced and nothing is kept.
// Lines from other threads (a download's receive thread) are handed to the window's thread.

#include <QString>
#include <QWidget>

#include "support/LineTrace.h"

class QPlainTextEdit;
class QPushButton;

namespace vistrel {

class FileDialogs;
class LanguageSwitch;

class LineTracePane final : public QWidget, public LineTraceSink {
  Q_OBJECT

 public:
  // A tool window over `owner`; Ctrl+T in either window shows or hides it. Its title follows the
  // interface language.
  LineTracePane(FileDialogs& dialogs, QWidget& owner, const LanguageSwitch& language);
  ~LineTracePane() override;

  void Toggle();
  // The lines so far, one a line.
  QString Text() const;
  // Asks for a file and writes the lines into it (UTF-8, a file for its owner alone, never through
  // a link); a failure, a full disk at the flush included, is shown in a message box.
  void SaveToFile();
  // The captions in the interface language (the caption table's rows).
  void ApplyInterfaceLanguage();

  void OnLineTrace(const LineTraceEntry& entry) override;
  // The first showing places the pane beside the main window.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Append(const QString& line);
  void PlaceBesideOwner();

  FileDialogs& dialogs_;
  QWidget& owner_;
  bool placed_ = false;
  QPlainTextEdit* lines_;
  QPushButton* save_;
  QPushButton* clear_;
};

}  // namespace vistrel
