// The frame of the main window: the port bar, the page control with the pages, the bottom row of
// buttons, the status bar with a job's panels and progress bar (JobStatusBar). The window lays
// itself out: at its designed size every part sits where it always did; the window may be made
// larger, and when the screen is smaller than the design the window fits the screen and the pages
// scroll.

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "window/BasicSettingsPage.h"
#include "window/BusyState.h"
#include "window/CodePagePage.h"
#include "window/DisplayTestPage.h"
#include "window/DownloadFilePage.h"
#include "window/FocusChain.h"
#include "window/HandlerWiring.h"
#include "window/InterfaceLanguage.h"
#include "window/JobStatusBar.h"
#include "window/LayoutHelpers.h"
#include "window/LineTracePane.h"
#include "window/SettingsRecordControls.h"
#include "window/VistrelMain.h"

namespace vistrel {
namespace {

// The window's designed size, and the places of its parts in it.
constexpr int kClientWidth = 856;
constexpr int kClientHeight = 671;
constexpr QSize kPortBarSize{840, 64};
constexpr QSize kPagesSize{841, 515};
constexpr int kBottomRowHeight = 38;
// What a window frame adds around the client area before the window is shown and the window
// system says (a title bar and thin borders).
constexpr QSize kFrameGuess{16, 40};
constexpr int kStatusBarHeight = 26;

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
  busy_ = std::make_unique<BusyState>(*client);
  language_ = std::make_unique<LanguageSwitch>();
  BuildStatusBar();  // before the service page, whose jobs show their progress in it
  BuildPortBar(client);
  BuildPages(client);
  bottom_row_ = BuildBottomRow(client);
  // Left 8, port bar 1 further in; top 8; 6 between port bar and pages, 8 before the bottom row.
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(8, 8, kClientWidth - 8 - kPagesSize.width(), 6);
  column->setSpacing(0);
  auto* bar_row = new QHBoxLayout;
  bar_row->setContentsMargins(1, 0, 0, 0);
  bar_row->addWidget(grp_Settings);
  column->addLayout(bar_row);
  column->addSpacing(6);
  column->addWidget(pages_scroll_, 1);
  column->addSpacing(8);
  column->addWidget(bottom_row_);
  resize(kClientWidth, kClientHeight);
}

// The pages need their designed size, or more when their contents ask for it (larger fonts); the
// window's minimum is what that leaves for the whole window, bounded by the screen's work area,
// and it opens at that size. A smaller window scrolls the pages.
void TfrmVistrelMain::FitToScreen() {
  ensurePolished();  // the style's sizes, as the window will be shown
  PageControl1->setMinimumSize(PageControl1->minimumSizeHint().expandedTo(kPagesSize));
  grp_Settings->setFixedHeight(
      std::max(kPortBarSize.height(), grp_Settings->minimumSizeHint().height()));
  const QSize natural =
      QSize(kClientWidth, kClientHeight) + PageControl1->minimumSize() - kPagesSize;
  QSize frame = frameGeometry().size() - size();
  if (!isVisible() || frame.isEmpty()) frame = kFrameGuess;
  const QScreen* shown_on = screen();
  const QSize room = shown_on != nullptr ? shown_on->availableGeometry().size() - frame : natural;
  QSize fitting = natural.boundedTo(room);
  // Pages that scroll up and down keep their width beside the scroll bar where there is room.
  if (fitting.height() < natural.height()) {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pages_scroll_);
    fitting.setWidth(std::max(fitting.width(), std::min(natural.width() + bar, room.width())));
  }
  setMinimumSize(fitting);
  resize(fitting);
}

void TfrmVistrelMain::CentreOnScreen() {
  const QScreen* shown_on = screen();
  if (shown_on == nullptr) return;
  const QRect room = shown_on->availableGeometry();
  QSize frame = frameGeometry().size() - size();
  if (!isVisible() || frame.isEmpty()) frame = kFrameGuess;
  const QSize outer = size() + frame;
  // The frame's corner; the title bar stays on the screen when the window is as tall as it.
  move(std::max(room.left(), room.center().x() - outer.width() / 2),
       std::max(room.top(), room.center().y() - outer.height() / 2));
}

void TfrmVistrelMain::BuildPortBar(QWidget* client) {
  grp_Settings = Named<QGroupBox>("grp_Settings", client);
  grp_Settings->setMinimumHeight(kPortBarSize.height());
  QLabel* lab_SerialPort = MakeLabel("lab_SerialPort", "Serial Port:", grp_Settings);
  cbb_SerialPort = MakeList("cbb_SerialPort", grp_Settings);
  cbb_SerialPort->setMinimumWidth(190);
  QLabel* lab_BaudRate = MakeLabel("lab_BaudRate", "Baud Rate:", grp_Settings);
  cbb_BaudRate = MakeList("cbb_BaudRate", grp_Settings);
  cbb_BaudRate->setMinimumWidth(140);
  lab_SerialPort->setBuddy(cbb_SerialPort);
  lab_BaudRate->setBuddy(cbb_BaudRate);
  auto* row = new QHBoxLayout(grp_Settings);
  row->setContentsMargins(16, 2, 16, 3);
  row->addWidget(lab_SerialPort);
  row->addWidget(cbb_SerialPort);
  row->addSpacing(24);
  row->addWidget(lab_BaudRate);
  row->addWidget(cbb_BaudRate);
  row->addStretch(1);
  WireHandler(this, cbb_SerialPort, &QComboBox::currentIndexChanged,
              &TfrmVistrelMain::cbb_SerialPortChange);
  WireHandler(this, cbb_BaudRate, &QComboBox::currentIndexChanged,
              &TfrmVistrelMain::cbb_BaudRateChange);
}

void TfrmVistrelMain::BuildPages(QWidget* client) {
  pages_scroll_ = Named<QScrollArea>("PageControl1_Scroll", client);
  pages_scroll_->setFrameShape(QFrame::NoFrame);
  pages_scroll_->setWidgetResizable(true);
  pages_scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls; it scrolls to them
  PageControl1 = Named<QTabWidget>("PageControl1", client);
  PageControl1->setMinimumSize(kPagesSize);
  pages_scroll_->setWidget(PageControl1);
  basic_page_ = new BasicSettingsPage(
      *busy_, *language_, [this] { settings_->DisplayInfoChange(); }, PageControl1);
  code_page_page_ = new CodePagePage(*busy_, PageControl1);
  test_page_ = new DisplayTestPage(*busy_, *language_, PageControl1);
  // The service page stays outside the window until the service code is typed.
  unrevealed_service_page_ = std::make_unique<DownloadFilePage>(
      *busy_, dialogs_, *job_status_,
      [this](bool enabled) { enabled ? actBtnEnableExecute() : actBtnDisableExecute(); }, nullptr);
  download_page_ = unrevealed_service_page_.get();
  PageControl1->addTab(basic_page_, QStringLiteral("Basic Setting"));
  PageControl1->addTab(code_page_page_, QStringLiteral("CodePage Setting"));
  PageControl1->addTab(test_page_, QStringLiteral("Display Testing"));
  settings_ = std::make_unique<SettingsRecordControls>(basic_page_->Controls(),
                                                       code_page_page_->InterCharGroup(),
                                                       code_page_page_->CodePageGroup(), dialogs_);
}

QWidget* TfrmVistrelMain::BuildBottomRow(QWidget* client) {
  auto* bar = new QWidget(client);
  bar->setObjectName(QStringLiteral("BottomRow"));
  bar->setMinimumHeight(kBottomRowHeight);
  QPushButton* btn_Default = MakeButton("btn_Default", "Default Setting", bar);
  QPushButton* btn_loadsettings = MakeButton("btn_loadsettings", "Load Setting", bar);
  QPushButton* btn_savesettings = MakeButton("btn_savesettings", "Save Setting", bar);
  QPushButton* btn_GetSetting = MakeButton("btn_GetSetting", "Get Setting", bar);
  QPushButton* btn_AllDownload = MakeButton("btn_AllDownload", "All Download", bar);
  QPushButton* btn_ResetDisplay = MakeButton("btn_ResetDisplay", "Reset Display", bar);
  QPushButton* btn_RestartDisplay = MakeButton("btn_RestartDisplay", "Restart Display", bar);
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
  job_controls_ = {grp_Settings,   btn_Default,     btn_loadsettings, btn_savesettings,
                   btn_GetSetting, btn_AllDownload, btn_ResetDisplay, btn_RestartDisplay};

  WireHandler(this, btn_Exit, &QPushButton::clicked, &TfrmVistrelMain::btn_ExitClick);
  WireBlocking(this, *busy_, btn_RestartDisplay, &TfrmVistrelMain::btn_RestartDisplayClick);
  SettingsRecordControls* settings = settings_.get();
  WireHandler(settings, btn_Default, &QPushButton::clicked,
              &SettingsRecordControls::btn_DefaultClick);
  WireHandler(settings, btn_loadsettings, &QPushButton::clicked,
              &SettingsRecordControls::btn_loadsettingsClick);
  WireHandler(settings, btn_savesettings, &QPushButton::clicked,
              &SettingsRecordControls::btn_savesettingsClick);
  WireHandler(settings, btn_GetSetting, &QPushButton::clicked,
              &SettingsRecordControls::btn_GetSettingClick);
  WireHandler(settings, btn_AllDownload, &QPushButton::clicked,
              &SettingsRecordControls::btn_AllDownloadClick);
  return bar;
}

void TfrmVistrelMain::BuildStatusBar() {
  StatusBar1 = Named<QStatusBar>("StatusBar1", this);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(kStatusBarHeight);
  setStatusBar(StatusBar1);
  job_status_ = new JobStatusBar(*StatusBar1);
}

// Tab follows the screen: the port bar, the tabs, each page, the bottom row, the line trace pane
// docked below it and the status bar, each part's controls in the order its layout places them.
void TfrmVistrelMain::SetTabOrder() {
  std::vector<QWidget*> chain = FocusChainOf(*grp_Settings);
  chain.push_back(PageControl1);
  for (int page = 0; page < PageControl1->count(); ++page) {
    const std::vector<QWidget*> controls = FocusChainOf(*PageControl1->widget(page));
    chain.insert(chain.end(), controls.begin(), controls.end());
  }
  for (const QWidget* part :
       {bottom_row_, trace_pane_->widget(), static_cast<QWidget*>(StatusBar1)}) {
    const std::vector<QWidget*> controls = FocusChainOf(*part);
    chain.insert(chain.end(), controls.begin(), controls.end());
  }
  ChainFocus(chain);
}

}  // namespace vistrel
