#include "window/VistrelMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <charconv>
#include <vector>

#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "protocol/CRC16.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/SystemLocale.h"
#include "support/untUtils.h"
#include "window/AccessibleNames.h"
#include "window/BasicSettingsPage.h"
#include "window/BusyState.h"
#include "window/CodePagePage.h"
#include "window/DisplayTestPage.h"
#include "window/DownloadFilePage.h"
#include "window/EnterClicksButtons.h"
#include "window/ExitQuestion.h"
#include "window/HandlerWiring.h"
#include "window/InterfaceLanguage.h"
#include "window/JobStatusBar.h"
#include "window/LineTracePane.h"
#include "window/PortDetection.h"
#include "window/PortListWatcher.h"
#include "window/QtTranslations.h"
#include "window/SettingsRecordControls.h"
#include "window/WindowText.h"

namespace vistrel {

TfrmVistrelMain* frmVistrelMain = nullptr;

namespace {

// A list text as the port bar stores it: ValueOrDefault with "0", then a decimal integer.
int BaudRateOfText(const QString& text) {
  const Variant value =
      ValueOrDefault(Variant(ByteString(text.toStdString())), Variant(ByteString("0")));
  const ByteString& digits = std::get<ByteString>(value);
  int rate = 0;
  // Parsing stops at the first character that is not a digit: "9600" gives 9600, while text with
  // no leading number, or one too large for an int, leaves rate at 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), rate);
  return rate;
}

constexpr int kRefusalShownMs = 8000;
constexpr int kNoticeShownMs = 8000;
constexpr int kRateNoticeShownMs = 30000;

// "Restart Display" in the interface language's quotes; input that reached no button is named
// as such.
QString NameOfRefused(const QString& caption) {
  if (caption.isEmpty()) return InterfaceText("txt_RefusedInput");
  return InterfaceText("txt_QuotedCaption").arg(caption);
}

}  // namespace

TfrmVistrelMain::TfrmVistrelMain(FileDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
  frmVistrelMain = this;
  // Before any control exists: an accessibility client may ask for a control's interface as soon
  // as the control is made.
  InstallAccessibleInterfaces();
  BuildWindow();
  trace_pane_ = new LineTracePane(dialogs_, *this, *language_);
  addDockWidget(Qt::BottomDockWidgetArea, trace_pane_);
  busy_->SetRefusalReport([this](const QStringList& captions) { ReportRefusedInput(captions); });
  port_detection_ = new PortDetection(
      {grp_Settings, cbb_SerialPort, cbb_BaudRate, centralWidget(), StatusBar1,
       [this](const WideText& line, bool error) { ShowLogOnRichEdit(line, error); }},
      this);
  ConnectPages();
  new AccessibleNames({this, download_page_, download_page_->FirmwareUpdatesPage()}, *language_,
                      this);
  FormCreate();
  const auto* keys = new EnterClicksButtons(*this);
  busy_->SetKeyForAClosedBox([keys] { return keys->KeyArrivesAsABoxCloses(); });
  SetTabOrder();
  FitToScreen();
}

TfrmVistrelMain::~TfrmVistrelMain() {
  // The pointer is cleared only if it still names this window; a newer window that has taken it
  // over stays registered.
  if (frmVistrelMain == this) frmVistrelMain = nullptr;
}

void TfrmVistrelMain::FormCreate() {
  setWindowTitle(QString::fromUtf16(kApplicationTitle) + QStringLiteral(" v") +
                 ToQ(FileVersionText(QCoreApplication::applicationFilePath().toStdString())));
  job_status_->EndProgress();
  PageControl1->setCurrentIndex(0);  // the service pages are not among the tabs (BuildPages)
  UiLanguageId = SystemDefaultLanguageId();
  FillTableLists();
  actSelectLanguageExecute();
  settings_->actDefaultSettingExecute();
  Crc16Init();
  test_page_->actButtonCreatExecute();
  FillPortList();
  if (port_watcher_ == nullptr) {
    port_watcher_ =
        new PortListWatcher(*cbb_SerialPort, *qobject_cast<QBoxLayout*>(grp_Settings->layout()),
                            *language_, [this] { cbb_SerialPortChange(); });
  }
  CurrentPortName = ToWide(cbb_SerialPort->currentText());
  CurrentBaudRate = BaudRateOfText(cbb_BaudRate->currentText());
  // The download job, and with it ReadDoneEvent of the receive path (once per window).
  download_page_->CreateDownloadJobOnce();
  grp_Settings->setEnabled(true);
  basic_page_->FinishStartUp();
}

// Items are added in table order, so a list index is also the row number in BaudRates or
// CodePages; sorting or skipping items here would break lookups by row.
void TfrmVistrelMain::FillTableLists() {
  cbb_BaudRate->clear();
  for (const auto& row : BaudRates) cbb_BaudRate->addItem(TrimmedQ(row.BaudRateName));
  cbb_BaudRate->setCurrentIndex(0);
  QStringList code_pages;
  for (const auto& row : CodePages) code_pages << TrimmedQ(row.DisplayName);
  basic_page_->FillTableLists(code_pages);
  code_page_page_->SetCodePageNames(code_pages);
  test_page_->SetCodePageNames(code_pages);
  download_page_->FillCatalogue();
}

void TfrmVistrelMain::FillPortList() {
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message)) {
    // A failed listing is reported but does not stop start-up: whatever was collected is dropped
    // and the port list stays empty.
    ShowMessageBox(message, kBoxIconError);
    ports.clear();
  }
  cbb_SerialPort->clear();
  for (const WideText& port : ports) cbb_SerialPort->addItem(ToQ(port));
  cbb_SerialPort->setCurrentIndex(cbb_SerialPort->count() > 0 ? 0 : -1);
}

// The captions, the character-set names (the one list whose texts depend on the language), Qt's
// own texts; then every unit with texts of its own hears of it through the language switch.
void TfrmVistrelMain::actSelectLanguageExecute() {
  const UiLanguage language = CurrentUiLanguage();
  qt_translations_ = LoadQtTranslations(language);
  const std::vector<QWidget*> roots{this, download_page_, download_page_->FirmwareUpdatesPage()};
  ApplyCaptions(roots, *PageControl1, language, CaptionPart::kBeforeCharacterSets);
  code_page_page_->SetInterCharNames(language);
  ApplyCaptions(roots, *PageControl1, language, CaptionPart::kFirmwareUpdates);
  language_->Apply(language);
}

void TfrmVistrelMain::cbb_SerialPortChange() {
  CurrentPortName = ToWide(cbb_SerialPort->currentText());
}

void TfrmVistrelMain::cbb_BaudRateChange() {
  CurrentBaudRate = BaudRateOfText(cbb_BaudRate->currentText());
}

// Goes through closeEvent, so the button and the title bar meet the same checks.
void TfrmVistrelMain::btn_ExitClick() { close(); }

// The Download File page joins the tabs in its place, the fourth; from then on it stays.
void TfrmVistrelMain::RevealServicePage() {
  if (!unrevealed_service_page_) return;
  PageControl1->insertTab(3, unrevealed_service_page_.release(), InterfaceText("tsDownloadFile"));
  SetTabOrder();
}

void TfrmVistrelMain::closeEvent(QCloseEvent* event) {
  if (busy_->IsBusy()) {  // the title bar's close, delivered while an operation blocks
    // The title bar's close has no caption of its own, so the refusal is reported under the Exit
    // button's text.
    busy_->Refuse(btn_Exit->text());
    event->ignore();
    return;
  }
  if (StopDownloadForExit(download_page_->Job(), this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TfrmVistrelMain::ReportRefusedInput(const QStringList& captions) {
  QStringList names;
  for (const QString& caption : captions) names << NameOfRefused(caption);
  StatusBar1->showMessage(
      InterfaceText("txt_RefusedWhileBusy").arg(names.join(QStringLiteral(", "))), kRefusalShownMs);
  QApplication::beep();
}

// The name must match a list entry exactly, including case; without a match the selection and
// CurrentPortName stay as they were.
bool TfrmVistrelMain::SelectPort(const QString& name) {
  const int index = cbb_SerialPort->findText(name);
  if (index < 0) return false;
  cbb_SerialPort->setCurrentIndex(index);
  // Called directly so that CurrentPortName is up to date on return, whether or not the combo's
  // own signal runs the handler.
  cbb_SerialPortChange();
  return true;
}

bool TfrmVistrelMain::SelectBaudRate(const QString& rate) {
  const int index = cbb_BaudRate->findText(rate);
  if (index < 0) return false;
  cbb_BaudRate->setCurrentIndex(index);
  cbb_BaudRateChange();
  return true;
}

void TfrmVistrelMain::btn_RestartDisplayClick() {
  WideText message;
  if (!RestartDisplay(message)) ShowMessageBox(message, kBoxIconError);
}

void TfrmVistrelMain::ShowLogOnRichEdit(const WideText& text, bool Error) {
  download_page_->ShowLogOnRichEdit(text, Error);
}

void TfrmVistrelMain::ShowDisplayNotice(const WideText& text) {
  ShowLogOnRichEdit(text, false);
  StatusBar1->showMessage(ToQ(text), kNoticeShownMs);
}

void TfrmVistrelMain::actBtnDisableExecute() { SetJobControlsEnabled(false); }

void TfrmVistrelMain::actBtnEnableExecute() { SetJobControlsEnabled(true); }

// PageControl1 itself stays enabled, so the log on the service page can be scrolled during a job;
// its tabs and every page's controls are switched instead.
void TfrmVistrelMain::SetJobControlsEnabled(bool enabled) {
  PageControl1->tabBar()->setEnabled(enabled);
  for (QWidget* page : std::initializer_list<QWidget*>{basic_page_, code_page_page_, test_page_})
    page->setEnabled(enabled);
  download_page_->SetControlsEnabled(enabled);
  for (QWidget* control : job_controls_) control->setEnabled(enabled);
}

// What a page reports that others follow: the code page chosen on CodePage Setting, the service
// code typed on Display Testing, the display's rate set on Basic Setting, what went out as
// replacements and what was refused (into the log, and for a while into the status bar: the log
// sits on the service page).
void TfrmVistrelMain::ConnectPages() {
  connect(code_page_page_, &CodePagePage::codePageSelected, basic_page_,
          &BasicSettingsPage::SelectWelcomeCodePage);
  connect(code_page_page_, &CodePagePage::codePageSelected, test_page_,
          &DisplayTestPage::SelectTestCodePage);
  connect(test_page_, &DisplayTestPage::serviceCodeEntered, this,
          &TfrmVistrelMain::RevealServicePage);
  connect(basic_page_, &BasicSettingsPage::displayBaudRateSet, this,
          &TfrmVistrelMain::cbb_BaudRateChange);
  // Said beside the "Done!": until it restarts the display listens at its old rate.
  connect(basic_page_, &BasicSettingsPage::displayBaudRateSet, this, [this](const QString& rate) {
    StatusBar1->showMessage(InterfaceText("txt_DisplayRateAfterRestart").arg(rate),
                            kRateNoticeShownMs);
  });
  const auto log_replacements = [this](const QString& line) {
    if (line.isEmpty()) return;
    ShowLogOnRichEdit(ToWide(line), false);
    StatusBar1->showMessage(line, kNoticeShownMs);
  };
  connect(basic_page_, &BasicSettingsPage::welcomeLineSent, this, log_replacements);
  connect(test_page_, &DisplayTestPage::textSent, this, log_replacements);
  // Why a settings file or a welcome line was refused: in the log (in red) and the status bar.
  const auto log_refusal = [this](const QString& problem) {
    ShowLogOnRichEdit(ToWide(problem), true);
    StatusBar1->showMessage(problem, kNoticeShownMs);
  };
  connect(settings_.get(), &SettingsRecordControls::settingsRefused, this, log_refusal);
  connect(basic_page_, &BasicSettingsPage::welcomeRefused, this, log_refusal);
}

}  // namespace vistrel
