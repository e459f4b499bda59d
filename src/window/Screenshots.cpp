#include "window/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "window/VistrelMain.h"

namespace vistrel {
namespace {

constexpr int kSettleMs = 300;  // time for the page to lay out and paint before it is grabbed

struct ScreenshotRun {
  TfrmVistrelMain* window;
  QString folder;
  int page = 0;
  bool failed = false;
};

void ShootNext(std::shared_ptr<ScreenshotRun> run) {
  QTabWidget* pages = run->window->PageControl1;
  if (run->page >= pages->count()) {
    QCoreApplication::exit(run->failed ? 1 : 0);
    return;
  }
  pages->setTabVisible(run->page, true);
  pages->setCurrentIndex(run->page);
  QTimer::singleShot(kSettleMs, run->window, [run] {
    QTabWidget* tabs = run->window->PageControl1;
    const QString file = run->folder + QLatin1Char('/') + tabs->widget(run->page)->objectName() +
                         QStringLiteral(".png");
    if (!run->window->grab().save(file)) {
      std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
      run->failed = true;
    }
    ++run->page;
    ShootNext(run);
  });
}

}  // namespace

void StartScreenshots(TfrmVistrelMain& window, const QString& folder) {
  QDir().mkpath(folder);
  auto run = std::make_shared<ScreenshotRun>(ScreenshotRun{&window, folder});
  QTimer::singleShot(kSettleMs, &window, [run] { ShootNext(run); });
}

}  // namespace vistrel
