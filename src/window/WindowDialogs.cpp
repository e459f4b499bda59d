#include "window/WindowDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "window/OpenErrorHint.h"

namespace vistrel {
namespace {

// The presenter AskMessageBox uses; set together with ShowMessageBox's.
MessageBoxPresenter* ask_presenter = nullptr;
// ShowMessageBox's boxes reach the installed presenter through it: the open error with its hint.
OpenErrorHintPresenter hinted_presenter;

QString ToQString(const WideText& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Bits 4 to 7 hold one icon value, so they are compared as a whole and not tested bit by bit; an
// unlisted value gives a box without an icon.
QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0u) {
    case kBoxIconError:
      return QMessageBox::Critical;
    case kBoxIconQuestion:
      return QMessageBox::Question;
    case kBoxIconWarning:
      return QMessageBox::Warning;
    case kBoxIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Qt takes folder and pre-filled name as one path: "/home/op" and "a.ini" give "/home/op/a.ini".
// With both empty the result is empty and Qt picks the folder.
QString StartPath(const FileDialogRequest& request) {
  if (request.file_name.isEmpty()) return request.folder;
  if (request.folder.isEmpty()) return request.file_name;
  return request.folder + QLatin1Char('/') + request.file_name;
}

bool IsYesNo(unsigned flags) { return (flags & 0x0Fu) == kBoxYesNo; }

}  // namespace

QString MessageBoxText(const WideText& text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const WideText& text, const WideText& caption,
                                            unsigned flags, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(
      IconOf(flags), ToQString(caption), MessageBoxText(text),
      IsYesNo(flags) ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);  // a file name is never taken for markup
  if (IsYesNo(flags) && (flags & kBoxDefaultNo) != 0) {
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
  }
  return box;
}

int QtMessageBoxPresenter::Show(const WideText& text, const WideText& caption, unsigned flags) {
  const std::unique_ptr<QMessageBox> box =
      MakeMessageBox(text, caption, flags, QApplication::activeWindow());
  const int answer = box->exec();
  // A box with only OK has one outcome, however it is closed; for Yes/No, anything but Yes counts
  // as No.
  if (!IsYesNo(flags)) return kAnswerOk;
  return answer == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

void InstallMessageBoxPresenter(MessageBoxPresenter* presenter) {
  ask_presenter = presenter;
  hinted_presenter.inner = presenter;
  SetMessageBoxPresenter(presenter != nullptr ? &hinted_presenter : nullptr);
}

MessageBoxPresenter* InstalledMessageBoxPresenter() { return ask_presenter; }

int AskMessageBox(const WideText& text, const WideText& caption, unsigned flags) {
  // ShowMessageBox takes no caption, so the caption is dropped on this path.
  if (ask_presenter == nullptr) return ShowMessageBox(text, flags);
  return ask_presenter->Show(text, caption, flags);
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(const FileDialogRequest& request, QWidget* parent) {
  auto dialog =
      std::make_unique<QFileDialog>(parent, QString(), StartPath(request), request.filter);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);  // the named file need not exist
  return dialog;
}

FileDialogRequest QtFileDialogs::Placed(const FileDialogRequest& request) const {
  FileDialogRequest placed = request;
  placed.folder = folders_.StartFolder(request.folder);
  return placed;
}

// Qt names files with '/' on every system; the operator reads (and Windows writes) '\'.
std::optional<std::string> QtFileDialogs::Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  folders_.Remember(path);
  return QDir::toNativeSeparators(path).toStdString();
}

std::optional<std::string> QtFileDialogs::OpenFile(const FileDialogRequest& request) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(Placed(request), parent_);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return Chosen(dialog->selectedFiles().first());
}

std::optional<std::string> QtFileDialogs::SaveFile(const FileDialogRequest& request) {
  return Chosen(QFileDialog::getSaveFileName(parent_, QString(), StartPath(Placed(request)),
                                             request.filter, nullptr,
                                             QFileDialog::DontConfirmOverwrite));
}

}  // namespace vistrel
