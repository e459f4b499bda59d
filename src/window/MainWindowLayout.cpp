// The frame of the main window: fixed client area, the port bar, the page control, the bottom
// row of buttons, the status bar with the progress bar in panel 0, and the two timers.

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "window/LayoutHelpers.h"
#include "window/VistrelMain.h"

namespace vistrel {
namespace {

constexpr int kStatusBarHeight = 26;
constexpr std::array<int, 4> kPanelWidths{400, 200, 100, 50};

QFont PixelFont(int pixels) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

void TfrmVistrelMain::BuildWindow() {
  setObjectName(QStringLiteral("frmVistrelMain"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(PixelFont(14));
  setWindowTitle(QStringLiteral("Vistrel"));
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  BuildPortBar(client);
  BuildPages(client);
  BuildBottomRow(client);
  BuildStatusBar();
  BuildTimers();
  setFixedSize(kClientWidth, kClientHeight);
}

void TfrmVistrelMain::BuildPortBar(QWidget* client) {
  grp_Settings = Named<QGroupBox>("grp_Settings", client);
  grp_Settings->setGeometry(9, 8, 840, 64);
  lab_SerialPort = MakeLabel("lab_SerialPort", "Serial Port:", grp_Settings);
  cbb_SerialPort = MakeList("cbb_SerialPort", grp_Settings);
  cbb_SerialPort->setMinimumWidth(190);
  lab_BaudRate = MakeLabel("lab_BaudRate", "Baud Rate:", grp_Settings);
  cbb_BaudRate = MakeList("cbb_BaudRate", grp_Settings);
  cbb_BaudRate->setMinimumWidth(140);
  auto* row = new QHBoxLayout(grp_Settings);
  row->setContentsMargins(16, 4, 16, 6);
  row->addWidget(lab_SerialPort);
  row->addWidget(cbb_SerialPort);
  row->addSpacing(24);
  row->addWidget(lab_BaudRate);
  row->addWidget(cbb_BaudRate);
  row->addStretch(1);
}

void TfrmVistrelMain::BuildPages(QWidget* client) {
  PageControl1 = Named<QTabWidget>("PageControl1", client);
  PageControl1->setGeometry(8, 78, 841, 515);
  tsBasicSet = Named<QWidget>("tsBasicSet");
  tsCodepageSet = Named<QWidget>("tsCodepageSet");
  tsDisplayTest = Named<QWidget>("tsDisplayTest");
  tsDownloadFile = Named<QWidget>("tsDownloadFile");
  tsFirmwareUpdates = Named<QWidget>("tsFirmwareUpdates");
  PageControl1->addTab(tsBasicSet, QStringLiteral("Basic Setting"));
  PageControl1->addTab(tsCodepageSet, QStringLiteral("CodePage Setting"));
  PageControl1->addTab(tsDisplayTest, QStringLiteral("Display Testing"));
  PageControl1->addTab(tsDownloadFile, QStringLiteral("Download File"));
  PageControl1->addTab(tsFirmwareUpdates, QStringLiteral("Firmware Updates"));
  BuildBasicSettingsPage();
  BuildCodePageSettingPage();
  BuildDisplayTestPage();
  BuildDownloadFilePage();
  BuildFirmwareUpdatesPage();
}

void TfrmVistrelMain::BuildBottomRow(QWidget* client) {
  auto* bar = new QWidget(client);
  bar->setObjectName(QStringLiteral("BottomRow"));
  bar->setGeometry(8, 601, 841, 38);
  btn_Default = MakeButton("btn_Default", "Default Setting", bar);
  btn_loadsettings = MakeButton("btn_loadsettings", "Load Setting", bar);
  btn_savesettings = MakeButton("btn_savesettings", "Save Setting", bar);
  btn_GetSetting = MakeButton("btn_GetSetting", "Get Setting", bar);
  btn_AllDownload = MakeButton("btn_AllDownload", "All Download", bar);
  btn_ResetDisplay = MakeButton("btn_ResetDisplay", "Reset Display", bar);
  btn_RestartDisplay = MakeButton("btn_RestartDisplay", "Restart Display", bar);
  btn_Exit = MakeButton("btn_Exit", "Exit", bar);
  btn_Exit->setFont(PixelFont(15));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 2, 0, 2);
  for (QPushButton* button : {btn_Default, btn_loadsettings, btn_savesettings, btn_GetSetting,
                              btn_AllDownload, btn_ResetDisplay, btn_RestartDisplay}) {
    button->setMinimumWidth(118);
    row->addWidget(button);
  }
  row->addStretch(1);
  btn_Exit->setMinimumWidth(100);
  row->addWidget(btn_Exit);
  for (QPushButton* hidden : {btn_GetSetting, btn_AllDownload, btn_ResetDisplay}) {
    hidden->setVisible(false);
  }
}

void TfrmVistrelMain::BuildStatusBar() {
  StatusBar1 = Named<QStatusBar>("StatusBar1", this);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(kStatusBarHeight);
  setStatusBar(StatusBar1);
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
    panel->setFixedWidth(kPanelWidths[i]);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    StatusBar1->addWidget(panel);
    StatusPanels[i] = panel;
  }
  // The progress bar is hosted by panel 0 and follows its size (StatusBar1DrawPanel).
  cxProgressBar1 = Named<QProgressBar>("cxProgressBar1", StatusPanels[0]);
  cxProgressBar1->setTextVisible(false);
  StatusPanels[0]->installEventFilter(this);
}

void TfrmVistrelMain::BuildTimers() {
  timOut = Named<QTimer>("timOut", this);
  timOut->setInterval(10000);
  tmr1 = Named<QTimer>("tmr1", this);
  tmr1->setInterval(1000);
}

bool TfrmVistrelMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StatusPanels[0] &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    StatusBar1DrawPanel(StatusPanels[0]->contentsRect());
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vistrel
