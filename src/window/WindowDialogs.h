#pragma once
// The window's modal dialogs behind small interfaces, so that tests answer them without a modal
// loop: the message box presenter of ShowMessageBox (QMessageBox), a way to ask with another
// caption than the application title, and the file open and save dialogs (QFileDialog).

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "support/types.h"
#include "support/untUtils.h"
#include "window/DialogFolders.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace vistrel {

// ShowMessageBox's presenter for the window: a QMessageBox with the caption, the icon of the
// flags, and OK or Yes/No buttons (Yes gives kAnswerYes, No kAnswerNo).
class QtMessageBoxPresenter final : public MessageBoxPresenter {
 public:
  int Show(const WideText& text, const WideText& caption, unsigned flags) override;
};

// A message as the box shows it: the texts of the program break their lines with a lone CR (the
// handshake failure message), which Qt would run together, so every CR or CR LF becomes a line
// break. The text itself, as the command-line tool prints it, is unchanged.
QString MessageBoxText(const WideText& text);
// The box the presenter shows, not yet shown (the screenshots show it too).
std::unique_ptr<QMessageBox> MakeMessageBox(const WideText& text, const WideText& caption,
                                            unsigned flags, QWidget* parent);

// Installs the presenter for ShowMessageBox, whose open errors get their hint on the way
// (window/OpenErrorHint.h), and for AskMessageBox (nullptr removes it).
void InstallMessageBoxPresenter(MessageBoxPresenter* presenter);
// The presenter installed last; null when none is.
MessageBoxPresenter* InstalledMessageBoxPresenter();
// A message box with its own caption (the Format question asks under "Ask"); through the
// installed presenter, or ShowMessageBox's fallback when none is installed.
int AskMessageBox(const WideText& text, const WideText& caption, unsigned flags);

// What a file dialog is asked to show.
struct FileDialogRequest {
  QString filter;     // Qt form, e.g. "Settings Files(*.ini)"
  QString folder;     // the initial folder; empty: DialogFolders decides (the last one, Documents)
  QString file_name;  // pre-filled name; empty for none
};

// The dialog QtFileDialogs::OpenFile runs, not yet shown (the screenshots show it too).
std::unique_ptr<QFileDialog> MakeOpenFileDialog(const FileDialogRequest& request, QWidget* parent);

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen file's full path (with the system's separators), or nothing when the operator
  // cancels.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
};

// The real dialogs. The open dialog accepts a name that does not exist and shows no read-only
// box; the save dialog does not ask before replacing a file. Both open where DialogFolders says.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

  // The parent of the dialogs (the main window); may stay null.
  void SetParent(QWidget* parent) { parent_ = parent; }
  const DialogFolders& folders() const { return folders_; }

 private:
  FileDialogRequest Placed(const FileDialogRequest& request) const;
  std::optional<std::string> Chosen(const QString& path);

  QWidget* parent_ = nullptr;
  DialogFolders folders_;
};

}  // namespace vistrel
