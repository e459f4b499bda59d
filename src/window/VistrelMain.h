#pragma once
// The main window of Vistrel: the port bar, the tab pages, the bottom row of buttons, the status
// bar with its progress bar, the busy state and the interface language. Each tab page is a class
// of its own that owns its controls, its handlers and the units on it (BasicSettingsPage,
// CodePagePage, DisplayTestPage, DownloadFilePage); the window connects what one page reports to
// the others. Controls carry their handlers' names as object names; tests find them by those.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "support/types.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTranslator;

namespace vistrel {

class BasicSettingsPage;
class BusyState;
class CodePagePage;
class DisplayTestPage;
class DownloadFilePage;
class JobStatusBar;
class FileDialogs;
class LanguageSwitch;
class LineTracePane;
class PortDetection;
class PortListWatcher;
class SettingsRecordControls;

class TfrmVistrelMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the controls and runs FormCreate. The file dialogs are answered through `dialogs`.
  explicit TfrmVistrelMain(FileDialogs& dialogs, QWidget* parent = nullptr);
  ~TfrmVistrelMain() override;

  // Centres the window with its frame in the screen's work area.
  void CentreOnScreen();

  // Selects a listed port by name (--port); false when it is not listed.
  bool SelectPort(const QString& name);
  // Selects a listed baud rate by its text (--baud); false when it is not listed.
  bool SelectBaudRate(const QString& rate);

  // The log (the service page's log pane).
  void ShowLogOnRichEdit(const WideText& text, bool Error);
  // What became of the display outside a job (one brought back to the operator's rate): a line in
  // the log and, for a while, in the status bar.
  void ShowDisplayNotice(const WideText& text);
  // Every control that could start another exchange, off while a job runs: the tabs and the
  // pages' controls (on the service page all but its log and Stop), the port bar, the bottom row
  // but Exit.
  void actBtnDisableExecute();
  void actBtnEnableExecute();

  // The pages, the settings record's controls and the units the window holds.
  BasicSettingsPage& BasicSettings() const { return *basic_page_; }
  CodePagePage& CodePageSetting() const { return *code_page_page_; }
  DisplayTestPage& DisplayTest() const { return *test_page_; }
  DownloadFilePage& DownloadFile() const { return *download_page_; }
  SettingsRecordControls& Settings() const { return *settings_; }
  LineTracePane& TracePane() const { return *trace_pane_; }  // hidden until Ctrl+T or --trace
  PortListWatcher& PortList() const { return *port_watcher_; }
  PortDetection& Detection() const { return *port_detection_; }  // Detect beside the port bar
  const BusyState& Busy() const { return *busy_; }
  JobStatusBar& JobStatus() const { return *job_status_; }  // a job's part of the status bar

 protected:
  // Closing waits for a blocking operation and asks before it stops a running download.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Start-up, the port bar and the bottom row (VistrelMain.cpp; the settings file's buttons are
  // handled by SettingsRecordControls).
  void FormCreate();
  void FillTableLists();
  void FillPortList();
  void actSelectLanguageExecute();
  void cbb_SerialPortChange();
  void cbb_BaudRateChange();
  void btn_ExitClick();
  void btn_RestartDisplayClick();
  void RevealServicePage();
  // What a page reports that the window or another page follows.
  void ConnectPages();
  void ReportRefusedInput(const QStringList& captions);
  // Layout (MainWindowLayout.cpp), each part with its controls wired.
  void BuildWindow();
  void BuildPortBar(QWidget* client);
  void BuildPages(QWidget* client);
  QWidget* BuildBottomRow(QWidget* client);
  void BuildStatusBar();
  // Tab follows the screen: the port bar, the tabs, the shown page top to bottom and left to
  // right, the bottom row, Exit; each part's controls in the order of its layout (FocusChain.h).
  void SetTabOrder();
  // The size the window opens at and its minimum: the designed size where the screen has room.
  void FitToScreen();

  FileDialogs& dialogs_;
  std::unique_ptr<BusyState> busy_;
  std::unique_ptr<LanguageSwitch> language_;
  std::unique_ptr<QTranslator> qt_translations_;  // Qt's own texts; null in English
  QGroupBox* grp_Settings = nullptr;
  QComboBox* cbb_SerialPort = nullptr;
  QComboBox* cbb_BaudRate = nullptr;
  QScrollArea* pages_scroll_ = nullptr;  // scrolls the pages in a window smaller than they are
  QTabWidget* PageControl1 = nullptr;
  BasicSettingsPage* basic_page_ = nullptr;
  CodePagePage* code_page_page_ = nullptr;
  DisplayTestPage* test_page_ = nullptr;
  DownloadFilePage* download_page_ = nullptr;
  QPushButton* btn_Exit = nullptr;
  // What actBtnDisable switches off besides the pages: the port bar, the bottom row but Exit.
  std::array<QWidget*, 8> job_controls_{};
  void SetJobControlsEnabled(bool enabled);
  QStatusBar* StatusBar1 = nullptr;
  JobStatusBar* job_status_ = nullptr;  // the panels and the progress bar, a child of StatusBar1
  std::unique_ptr<SettingsRecordControls> settings_;
  PortDetection* port_detection_ = nullptr;  // a child of the window
  LineTracePane* trace_pane_ = nullptr;      // docked below the bottom row
  QWidget* bottom_row_ = nullptr;
  PortListWatcher* port_watcher_ = nullptr;  // keeps cbb_SerialPort in step (made at FormCreate)
  // The service page until the service code adds it to the tabs (then the tabs own it). Last, so
  // that it goes first.
  std::unique_ptr<DownloadFilePage> unrevealed_service_page_;
};

// The one window of the program; null when none exists.
extern TfrmVistrelMain* frmVistrelMain;

}  // namespace vistrel
