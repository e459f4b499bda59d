#include "window/Screenshots.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "support/VistrelConfig.h"
#include "support/types.h"
#include "support/untUtils.h"
#include "window/BasicSettingsPage.h"
#include "window/DialogFolders.h"
#include "window/DisplayTestPage.h"
#include "window/DownloadFilePage.h"
#include "window/ExitQuestion.h"
#include "window/InterfaceLanguage.h"
#include "window/LineTracePane.h"
#include "window/VistrelMain.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

constexpr int kSettleMs = 300;  // time for the page to lay out and paint before it is grabbed
constexpr QSize kFileDialogSize{720, 460};

struct ScreenshotRun {
  TfrmVistrelMain* window;
  QString folder;
  int page = 0;
  bool failed = false;
};

// The window's control of that object name.
template <typename T>
T* Control(const ScreenshotRun& run, const char* name) {
  return run.window->findChild<T*>(QString::fromLatin1(name));
}

void Save(ScreenshotRun& run, QWidget& widget, const QString& name) {
  const QString file = run.folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!widget.grab().save(file)) {
    std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
    run.failed = true;
  }
}

// Shows a dialog without its modal loop, saves it once painted, closes it and goes on.
void ShootDialog(std::shared_ptr<ScreenshotRun> run, QWidget* dialog, const QString& name,
                 std::function<void()> next) {
  dialog->show();
  QTimer::singleShot(kSettleMs, run->window, [run, dialog, name, next] {
    Save(*run, *dialog, name);
    dialog->close();
    dialog->deleteLater();
    next();
  });
}

void Finish(const std::shared_ptr<ScreenshotRun>& run) {
  QCoreApplication::exit(run->failed ? 1 : 0);
}

// Select File's dialog, with Qt's own texts in the interface language.
void ShootFileDialog(std::shared_ptr<ScreenshotRun> run) {
  // Where the window's dialogs open at first: the user's Documents folder.
  const FileDialogRequest request{QStringLiteral("Bin Files(*.bin);;JPEG Image File (*.jpg)"),
                                  DocumentsFolder(), QString()};
  QFileDialog* dialog = MakeOpenFileDialog(request, run->window).release();
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->resize(kFileDialogSize);
  ShootDialog(run, dialog, QStringLiteral("OpenDialog2"), [run] { Finish(run); });
}

// The question Exit asks during a download: a message box with Qt's own buttons.
void ShootMessageBox(std::shared_ptr<ScreenshotRun> run) {
  QMessageBox* box = MakeExitQuestion(run->window).release();
  ShootDialog(run, box, QStringLiteral("msg_ExitDuringDownload"), [run] { ShootFileDialog(run); });
}

// The port bar's drop-down, open: each port with its description.
void ShootPortList(std::shared_ptr<ScreenshotRun> run) {
  QComboBox* ports = Control<QComboBox>(*run, "cbb_SerialPort");
  ports->showPopup();
  QTimer::singleShot(kSettleMs, run->window, [run] {
    QComboBox* shown = Control<QComboBox>(*run, "cbb_SerialPort");
    Save(*run, *shown->view()->window(), shown->objectName());
    shown->hidePopup();
    ShootMessageBox(run);
  });
}

// The line trace pane after a welcome Setting on the selected port (the virtual display): the
// handshake, the framed frames and the protocol's own lines.
void ShootTracePane(std::shared_ptr<ScreenshotRun> run) {
  LineTracePane& pane = run->window->TracePane();
  pane.show();
  Control<QTabWidget>(*run, "PageControl1")->setCurrentWidget(&run->window->BasicSettings());
  Control<QPushButton>(*run, "btn_DownloadSetting")->click();
  QTimer::singleShot(kSettleMs, run->window, [run] {
    LineTracePane& shown = run->window->TracePane();
    Save(*run, shown, shown.objectName());
    Save(*run, *run->window, QStringLiteral("frmVistrelMain_LineTrace"));  // docked below
    shown.hide();
    ShootPortList(run);
  });
}

void ShootNext(std::shared_ptr<ScreenshotRun> run) {
  QTabWidget* pages = Control<QTabWidget>(*run, "PageControl1");
  if (run->page >= pages->count()) {
    ShootTracePane(run);
    return;
  }
  pages->setCurrentIndex(run->page);
  // A test text with characters CP437 lacks: the code-page note and the preview's replacements.
  if (pages->widget(run->page) == &run->window->DisplayTest()) {
    Control<QLineEdit>(*run, "edt_Text")->setText(QStringLiteral("Caf\u00E9 5\u20AC \u4F60\u597D"));
  }
  // The service page with a font row chosen: its glyphs in the preview.
  if (pages->widget(run->page) == static_cast<QWidget*>(&run->window->DownloadFile())) {
    Control<QComboBox>(*run, "cbbCharset")->setCurrentIndex(0);
  }
  QTimer::singleShot(kSettleMs, run->window, [run] {
    QTabWidget* tabs = Control<QTabWidget>(*run, "PageControl1");
    Save(*run, *run->window, tabs->widget(run->page)->objectName());
    ++run->page;
    ShootNext(run);
  });
}

}  // namespace

void StartScreenshots(TfrmVistrelMain& window, const QString& folder) {
  QDir().mkpath(folder);
  // The service code, as an operator types it: the Download File page joins the tabs.
  const std::string_view code = Config().service_code.view();
  window.findChild<QLineEdit*>(QStringLiteral("edt_Text"))
      ->setText(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
  auto run = std::make_shared<ScreenshotRun>(ScreenshotRun{&window, folder});
  QTimer::singleShot(kSettleMs, &window, [run] { ShootNext(run); });
}

}  // namespace vistrel
