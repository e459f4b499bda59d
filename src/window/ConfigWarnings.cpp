/*
 * Builds the list of start-up warnings once and feeds it to the log, the status bar and a message
 * box. The settings' warnings come first and the code page one last, so the status bar shows a
 * settings warning whenever there is one. With an empty list the window is left untouched.
 */
#include "window/ConfigWarnings.h"

#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

#include "support/SystemLocale.h"
#include "support/VistrelConfig.h"
#include "support/untUtils.h"
#include "window/InterfaceLanguage.h"
#include "window/VistrelMain.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

constexpr int kFirstWarningShownMs = 20000;

}  // namespace

QStringList StartupWarnings() {
  QStringList warnings;
  for (const WideText& warning : Config().warnings) warnings << ToQ(warning);
  const int asked = AskedAnsiCodePage();
  const int used = SystemAnsiCodePage();
  if (asked != used) {
    warnings << InterfaceText("txt_AnsiCodePageNotServed").arg(asked).arg(used);
  }
  return warnings;
}

void ShowStartupWarnings(TfrmVistrelMain& window) {
  const QStringList warnings = StartupWarnings();
  if (warnings.isEmpty()) return;
  for (const QString& warning : warnings) window.ShowLogOnRichEdit(ToWide(warning), true);
  QStatusBar* status = window.statusBar();
  status->showMessage(warnings.first(), kFirstWarningShownMs);
  auto* button = new QPushButton(status);
  button->setObjectName(QStringLiteral("btn_StartupWarnings"));
  button->setFlat(true);
  button->setIcon(button->style()->standardIcon(QStyle::SP_MessageBoxWarning));
  button->setText(QString::number(warnings.size()));
  button->setToolTip(warnings.first());
  button->setAccessibleName(InterfaceText("txt_StartupWarnings").arg(warnings.size()));
  status->addPermanentWidget(button);
  // The lambda holds its own copy of the list, since the local one is gone by the time of a click.
  QObject::connect(button, &QPushButton::clicked, button, [warnings] {
    ShowMessageBox(ToWide(warnings.join(QStringLiteral("\n\n"))), kBoxIconWarning);
  });
}

}  // namespace vistrel
