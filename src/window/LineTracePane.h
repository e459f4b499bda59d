#pragma once
// The line trace pane: docked at the bottom of the main window, below its bottom row of buttons,
// hidden until the operator asks for it (Ctrl+T, or the program's --trace switch), listing every
// exchange on the serial line and the framed protocol's trace lines (support/LineTrace.h), with
// Clear and Save (a text file). It never covers the pages: shown, it makes the window taller where
// the screen has room (the pages scroll where it has not), and hidden it gives the room back. Each
// showing starts with a header line (the program, its version, the date and time).
//
// It is the trace's sink only while it is shown: hidden, nothing is traced and nothing is kept.
// Lines from other threads (a download's receive thread) are handed to the window's thread.

#include <QDockWidget>
#include <QString>

#include "support/LineTrace.h"

class QMainWindow;
class QPlainTextEdit;
class QPushButton;

namespace vistrel {

class FileDialogs;
class LanguageSwitch;

class LineTracePane final : public QDockWidget, public LineTraceSink {
  Q_OBJECT

 public:
  // A pane for `owner` to dock; Ctrl+T shows or hides it. Its title follows the interface
  // language.
  LineTracePane(FileDialogs& dialogs, QMainWindow& owner, const LanguageSwitch& language);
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
  // Shown, the main window grows by the pane's height where the screen has room; hidden, it
  // shrinks by what it grew.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Append(const QString& line);
  void MakeRoomInOwner();
  void GiveRoomBack();

  FileDialogs& dialogs_;
  QMainWindow& owner_;
  int grown_by_ = 0;    // what the main window grew for the pane
  int widened_by_ = 0;  // and widened, where it could not grow enough
  QPlainTextEdit* lines_;
  QPushButton* save_;
  QPushButton* clear_;
};

}  // namespace vistrel
