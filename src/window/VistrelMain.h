#pragma once
// The main window of Vistrel: the port bar, the tab pages, the bottom row of buttons and the
// status bar. Its methods are the event handlers; they run on the window's thread and do their
// device work synchronously through the core. The controls carry their handlers' names as object
// names. The class is split over files by page (the handlers of a page beside its layout); what
// the window adds for its operator beyond the handlers lives in units of its own that the window
// holds (the busy state, Detect, the Exit question, the interface texts).

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "support/types.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTranslator;

namespace vistrel {

class BusyState;
class PortDetection;
class CodePageCheckNote;
class DownloadJob;
class LineTracePane;
class PortListWatcher;
class TestTextPreview;
class WelcomePreview;
class FileDialogs;
class QtJobHost;
class RadioGroup;

class TfrmVistrelMain : public QMainWindow {
  Q_OBJECT

 public:
  // Client area of the window, fixed.
  static constexpr int kClientWidth = 856;
  static constexpr int kClientHeight = 671;

  // Builds the controls and runs FormCreate. The file dialogs are answered through `dialogs`.
  explicit TfrmVistrelMain(FileDialogs& dialogs, QWidget* parent = nullptr);
  ~TfrmVistrelMain() override;

  // --- Start-up and port bar (VistrelMain.cpp) ---
  void FormCreate();
  void cbb_SerialPortChange();
  void cbb_BaudRateChange();
  void btn_ExitClick();
  // Selects a listed port by name (the --port option); false when it is not listed.
  bool SelectPort(const QString& name);
  // Selects a listed baud rate by its text (the --baud option); false when it is not listed.
  bool SelectBaudRate(const QString& rate);

  // --- Progress, status and log (StatusAndLog.cpp) ---
  void StatusBar1DrawPanel(const QRect& rect);
  void ShowLogOnRichEdit(const WideText& text, bool Error);
  void BeginProgress(const ByteString& status, int maximum, int mode);
  void EndProgress();
  void SetProgress(int position);
  void ShowStatus(const ByteString& first, const ByteString& second);
  void SetProgressMax(int maximum);
  // The text of status panel 0..3.
  QString StatusPanelText(int panel) const;

  // --- Basic Setting page (BasicSettingsTab.cpp) ---
  void btn_commandSetClick();
  void btn_baudrateSetClick();
  void btn_DownloadSettingClick();
  void btn_brightness_setClick();
  void btn_welText_centerClick();
  void edt_line1Change();
  void edt_line2Change();

  // --- CodePage Setting and Display Testing pages, Restart Display (CodePageTabs.cpp) ---
  void rg_Down_InterCharClick();
  void rg_Down_CodePageClick();
  void btn_DownloadCodePageClick();
  void btn_TextSendClick();
  void btn_ClearDisplayClick();
  void btn_textText_centerClick();
  void edt_TextChange();
  void actCodePageTestExecute(QObject* sender);
  void actButtonCreatExecute();
  void btn_RestartDisplayClick();

  // --- Settings record, settings file and default settings (SettingsFileHandlers.cpp) ---
  void DisplayInfoChange();
  bool ExpSettingsJSON(const WideText& JSONStr, WideText& ErrStr);
  void actDefaultSettingExecute();
  void btn_DefaultClick();
  void btn_loadsettingsClick();
  void btn_savesettingsClick();
  void btn_GetSettingClick();
  void btn_AllDownloadClick();
  bool DownloadBasicSet(WideText& error);

  // --- Interface language (InterfaceLanguage.cpp) ---
  void actSelectLanguageExecute();

  // --- Download File page and the download jobs (DownloadPage.cpp) ---
  // Thin calls into the window's download job; each copies the job's counters into the window
  // fields below.
  void cbbCharsetChange();
  void btn_CharacterSetSelectFileClick();
  void btn_CharacterSetDownSingleClick();
  void btn_CharacterSetDownAllClick();
  void btn_FormatClick();
  void timOutTimer();
  void tmr1Timer();
  void OnCommNotify();  // the receive thread's notification, delivered on the window's thread
  bool NextDownload();
  bool TransmitSwap(const ByteString& sRead);
  bool TransmitExp(const ByteString& S);
  void SetDownListNull();
  int GetDownListTrueTotal() const;
  void actBtnDisableExecute();
  void actBtnEnableExecute();
  // The download job behind the page; it owns ReadDoneEvent and is made at FormCreate.
  const DownloadJob& Job() const;
  // Tests only: a fresh job whose watchdog fires after interval_ms instead of 10 s.
  void UseWatchdogIntervalForTests(int interval_ms);

  // The display previews of Display Testing and Basic Setting.
  const TestTextPreview& TestPreview() const { return *test_preview_; }
  const WelcomePreview& WelcomeMessagePreview() const { return *welcome_preview_; }
  // The port list's watcher (made at FormCreate).
  PortListWatcher& PortList() const { return *port_watcher_; }
  // The line trace pane (hidden until Ctrl+T or the --trace switch shows it).
  LineTracePane& TracePane() const { return *trace_pane_; }

  // The busy state of the operations that block the window (their buttons are wired through it).
  const BusyState& Busy() const { return *busy_; }
  // Detect beside the port bar: finds the display's port, rate and model.
  PortDetection& Detection() const { return *port_detection_; }

  // --- Port bar ---
  QGroupBox* grp_Settings = nullptr;
  QLabel* lab_SerialPort = nullptr;
  QComboBox* cbb_SerialPort = nullptr;
  QLabel* lab_BaudRate = nullptr;
  QComboBox* cbb_BaudRate = nullptr;

  // --- Pages ---
  QTabWidget* PageControl1 = nullptr;
  QWidget* tsBasicSet = nullptr;
  QWidget* tsCodepageSet = nullptr;
  QWidget* tsDisplayTest = nullptr;
  QWidget* tsDownloadFile = nullptr;
  QWidget* tsFirmwareUpdates = nullptr;

  // --- Basic Setting ---
  QGroupBox* grp_commandSet = nullptr;
  QLabel* lab_commandmode = nullptr;
  QComboBox* cbb_down_CommandMode = nullptr;
  QPushButton* btn_commandSet = nullptr;
  QGroupBox* grp_baudrateSet = nullptr;
  QLabel* lab_Set_BaudRate = nullptr;
  QComboBox* cbb_down_BaudRate = nullptr;
  QPushButton* btn_baudrateSet = nullptr;
  QGroupBox* grp_WelcomeMessage = nullptr;
  QLabel* lbl_codepage_welmsg = nullptr;
  QComboBox* cbb_CodePage = nullptr;
  QLabel* lbl_codepage_hint_welmsg = nullptr;
  QLabel* lab_Line1 = nullptr;
  QLineEdit* edt_line1 = nullptr;
  QLabel* lbl_mess1_count = nullptr;
  QCheckBox* chk_Scroll1 = nullptr;
  QLabel* lab_Line2 = nullptr;
  QLineEdit* edt_line2 = nullptr;
  QLabel* lbl_mess2_count = nullptr;
  QCheckBox* chk_Scroll2 = nullptr;
  QPushButton* btn_welText_center = nullptr;
  QPushButton* btn_DownloadSetting = nullptr;
  RadioGroup* rg_brightness = nullptr;
  QPushButton* btn_brightness_set = nullptr;

  // --- CodePage Setting ---
  RadioGroup* rg_Down_InterChar = nullptr;
  RadioGroup* rg_Down_CodePage = nullptr;
  QPushButton* btn_DownloadCodePage = nullptr;

  // --- Display Testing ---
  QGroupBox* grp_TestText = nullptr;
  QLabel* lbl_codeage_test = nullptr;
  QComboBox* cbb_codepage_test = nullptr;
  QLabel* lbl_codepage_hint_test = nullptr;
  QLabel* lab_TestContent = nullptr;
  QLineEdit* edt_Text = nullptr;
  QPushButton* btn_textText_center = nullptr;
  QCheckBox* chk_PositionAt = nullptr;
  QLabel* lab_Row = nullptr;
  QSpinBox* ud_Row = nullptr;  // the up-down; its edit field is named edt_Row
  QLineEdit* edt_Row = nullptr;
  QLabel* lab_Column = nullptr;
  QSpinBox* ud_Column = nullptr;  // its edit field is named edt_Column
  QLineEdit* edt_Column = nullptr;
  QPushButton* btn_ClearDisplay = nullptr;
  QPushButton* btn_TextSend = nullptr;
  QGroupBox* grp_Test_InterChar = nullptr;
  QPushButton* btn_203F = nullptr;
  QPushButton* btn_405F = nullptr;
  QPushButton* btn_607F = nullptr;
  QGroupBox* grp_Test_CodePage = nullptr;
  QPushButton* btn_809F = nullptr;
  QPushButton* btn_A0BF = nullptr;
  QPushButton* btn_C0DF = nullptr;
  QPushButton* btn_E0FF = nullptr;

  // --- Download File (its job handlers live with the download jobs) ---
  QComboBox* cbbCharset = nullptr;
  QLabel* pnlCharsetFilename = nullptr;
  QLabel* lbl_addr = nullptr;
  QLineEdit* edt_addr = nullptr;
  QLabel* lbl_filename = nullptr;
  QLineEdit* edt_filename = nullptr;
  QPushButton* btn_CharacterSetSelectFile = nullptr;
  QPushButton* btn_CharacterSetDownSingle = nullptr;
  QPushButton* btn_CharacterSetDownAll = nullptr;
  QPushButton* btn_Format = nullptr;
  QCheckBox* chk_FastTransfer = nullptr;
  QTextEdit* redt_log = nullptr;
  QLabel* img_CharsetPreview = nullptr;  // the selected font row's glyphs or the picked picture

  // --- Firmware Updates ---
  QLabel* lbl_DevModel = nullptr;
  QLabel* lbl_CurrentVersion = nullptr;
  QLabel* lbl_LatestVersion = nullptr;
  QPushButton* btn_update = nullptr;

  // --- Bottom row ---
  QPushButton* btn_Default = nullptr;
  QPushButton* btn_loadsettings = nullptr;
  QPushButton* btn_savesettings = nullptr;
  QPushButton* btn_GetSetting = nullptr;
  QPushButton* btn_AllDownload = nullptr;
  QPushButton* btn_ResetDisplay = nullptr;
  QPushButton* btn_RestartDisplay = nullptr;
  QPushButton* btn_Exit = nullptr;

  // --- Status bar and timers ---
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, 4> StatusPanels{};  // panel 0 hosts the progress bar
  QProgressBar* cxProgressBar1 = nullptr;
  QTimer* timOut = nullptr;  // the download watchdog, 10000 ms
  QTimer* tmr1 = nullptr;    // the elapsed-seconds ticker, 1000 ms

  // --- Window fields ---
  ByteString sReadBuff;     // the receive buffer of the transfer's receive path
  int Fwait = 0;            // seconds the current job has run
  bool CharSetAll = false;  // true during a Font Download job
  int Statistics_S = 0;     // files confirmed in the current job
  int Statistics_F = 0;     // files failed in the current job

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing waits for a blocking operation and asks before it stops a running download.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Start-up steps: the lists filled from the tables and the catalogue, the port list.
  void FillTableLists();
  void FillPortList();

  // Layout (MainWindowLayout.cpp and the page files).
  void BuildWindow();
  void BuildPortBar(QWidget* client);
  void BuildPages(QWidget* client);
  void BuildBottomRow(QWidget* client);
  void BuildStatusBar();
  void BuildTimers();
  void BuildBasicSettingsPage();
  void BuildCodePageSettingPage();
  void BuildDisplayTestPage();
  void BuildDownloadFilePage();
  void BuildFirmwareUpdatesPage();
  // Connects the handlers, the Download File page's and the timers' included (each runs inside
  // VistrelApplication::RunHandler).
  void WireHandlers();
  template <typename Sender, typename Signal>
  void Wire(Sender* sender, Signal signal, void (TfrmVistrelMain::*handler)());
  // A button whose operation blocks the window: the handler runs in the busy state.
  void WireBlocking(QPushButton* button, void (TfrmVistrelMain::*handler)());
  void RunBlocking(QPushButton* button, const std::function<void()>& operation);
  // Says in the status bar which input the busy state refused.
  void ReportRefusedInput(const QStringList& captions);

  // The common first step of the Setting buttons: the handshake, its failure shown.
  void HandshakeStep();
  // Sets the welcome-line and test-text code page lists to the code page group's selection.
  void FollowCodePageSelection();
  void RepaintNow();

  // The Download File page (DownloadPage.cpp): the preview control, the job with its host.
  void BuildDownloadPreview();
  void CreateDownloadJob(int watchdog_interval_ms);
  void ShowCharsetPreview();
  void MirrorJobFields();

  // Logs the characters a text that went out held as replacements (nothing when all fit).
  void LogReplacements(const CodePageCheckNote& check);

  FileDialogs& dialogs_;
  std::unique_ptr<BusyState> busy_;
  PortDetection* port_detection_ = nullptr;  // a child of the window
  // The code-page checks under the test text and the welcome lines (children of their pages).
  CodePageCheckNote* test_text_check_ = nullptr;
  CodePageCheckNote* line1_check_ = nullptr;
  CodePageCheckNote* line2_check_ = nullptr;
  // The live pictures of the display on Display Testing and Basic Setting (children of the pages).
  TestTextPreview* test_preview_ = nullptr;
  WelcomePreview* welcome_preview_ = nullptr;
  LineTracePane* trace_pane_ = nullptr;           // a child tool window
  PortListWatcher* port_watcher_ = nullptr;       // keeps cbb_SerialPort in step (a child of it)
  std::unique_ptr<QTranslator> qt_translations_;  // Qt's own texts in Chinese; null in English
  QString settings_save_folder_;  // dlgSave_settings' initial folder, remembered for the run
  // The download job (made at FormCreate) and its host, declared first: the job refers to it.
  std::unique_ptr<QtJobHost> job_host_;
  std::unique_ptr<DownloadJob> download_job_;
};

// The one window of the program (the receive path posts to it); null when none exists.
extern TfrmVistrelMain* frmVistrelMain;

}  // namespace vistrel
