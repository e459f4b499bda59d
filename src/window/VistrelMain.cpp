#include "window/VistrelMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <charconv>
#include <vector>

#include "catalogue/FlashCatalogue.h"
#include "catalogue/untDefine.h"
#include "protocol/CRC16.h"
#include "protocol/DownloadJob.h"
#include "serial/PortHandles.h"
#include "serial/untComm.h"
#include "support/SystemLocale.h"
#include "support/untUtils.h"
#include "window/BusyState.h"
#include "window/EnterClicksButtons.h"
#include "window/ExitQuestion.h"
#include "window/InterfaceLanguage.h"
#include "window/LineTracePane.h"
#include "window/PortDetection.h"
#include "window/PortListWatcher.h"
#include "window/QtJobHost.h"
#include "window/RadioGroup.h"
#include "window/VistrelApplication.h"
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
  std::from_chars(digits.data(), digits.data() + digits.size(), rate);
  return rate;
}

constexpr int kRefusalShownMs = 8000;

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
  BuildWindow();
  BuildDownloadPreview();
  trace_pane_ = new LineTracePane(dialogs_, *this);
  busy_ = std::make_unique<BusyState>(*centralWidget());
  busy_->SetRefusalReport([this](const QStringList& captions) { ReportRefusedInput(captions); });
  new EnterClicksButtons(*this);
  port_detection_ = new PortDetection(
      {grp_Settings, cbb_SerialPort, cbb_BaudRate, centralWidget(), StatusBar1,
       [this](const WideText& line, bool error) { ShowLogOnRichEdit(line, error); }},
      this);
  WireHandlers();
  FormCreate();
}

TfrmVistrelMain::~TfrmVistrelMain() {
  if (frmVistrelMain == this) frmVistrelMain = nullptr;
}

void TfrmVistrelMain::FormCreate() {
  setWindowTitle(QString::fromUtf16(kApplicationTitle) + QStringLiteral(" v") +
                 ToQ(FileVersionText(QCoreApplication::applicationFilePath().toStdString())));
  EndProgress();
  PageControl1->setCurrentIndex(0);
  PageControl1->setTabVisible(PageControl1->indexOf(tsDownloadFile), false);
  PageControl1->setTabVisible(PageControl1->indexOf(tsFirmwareUpdates), false);
  UiLanguageId = SystemDefaultLanguageId();
  FillTableLists();
  actSelectLanguageExecute();
  actDefaultSettingExecute();
  Crc16Init();
  actButtonCreatExecute();
  FillPortList();
  if (port_watcher_ == nullptr) {
    port_watcher_ =
        new PortListWatcher(*cbb_SerialPort, *qobject_cast<QBoxLayout*>(grp_Settings->layout()),
                            [this] { cbb_SerialPortChange(); });
  }
  CurrentPortName = ToWide(cbb_SerialPort->currentText());
  CurrentBaudRate = BaudRateOfText(cbb_BaudRate->currentText());
  // The download job, and with it ReadDoneEvent of the receive path (once per window).
  if (!download_job_) CreateDownloadJob(kWatchdogIntervalMs);
  grp_Settings->setEnabled(true);
  chk_Scroll1->setVisible(false);
  edt_line2->setMaxLength(60);
}

void TfrmVistrelMain::FillTableLists() {
  cbb_down_BaudRate->clear();
  cbb_BaudRate->clear();
  for (const auto& row : BaudRates) {
    cbb_down_BaudRate->addItem(TrimmedQ(row.BaudRateName));
    cbb_BaudRate->addItem(TrimmedQ(row.BaudRateName));
  }
  cbb_BaudRate->setCurrentIndex(0);

  cbb_down_CommandMode->clear();
  for (const auto& row : CommandModes) cbb_down_CommandMode->addItem(TrimmedQ(row.CommandName));

  QStringList code_pages;
  for (const auto& row : CodePages) code_pages << TrimmedQ(row.DisplayName);
  rg_Down_CodePage->setItems(code_pages);
  cbb_CodePage->clear();
  cbb_CodePage->addItems(code_pages);
  cbb_codepage_test->clear();
  cbb_codepage_test->addItems(code_pages);

  for (const ByteString& name : FlashFileListItems()) cbbCharset->addItem(TrimmedQ(name));
  cbbCharset->setCurrentIndex(-1);  // no row is chosen until the operator picks one
}

void TfrmVistrelMain::FillPortList() {
  std::vector<WideText> ports;
  WideText message;
  if (!ListSerialPorts(ports, message)) {
    ShowMessageBox(message, kBoxIconError);
    ports.clear();
  }
  cbb_SerialPort->clear();
  for (const WideText& port : ports) cbb_SerialPort->addItem(ToQ(port));
  cbb_SerialPort->setCurrentIndex(cbb_SerialPort->count() > 0 ? 0 : -1);
}

void TfrmVistrelMain::cbb_SerialPortChange() {
  CurrentPortName = ToWide(cbb_SerialPort->currentText());
}

void TfrmVistrelMain::cbb_BaudRateChange() {
  CurrentBaudRate = BaudRateOfText(cbb_BaudRate->currentText());
}

void TfrmVistrelMain::btn_ExitClick() { close(); }

void TfrmVistrelMain::closeEvent(QCloseEvent* event) {
  if (busy_->IsBusy()) {  // the title bar's close, delivered while an operation blocks
    busy_->Refuse(btn_Exit->text());
    event->ignore();
    return;
  }
  const bool may_close = download_job_ == nullptr || StopDownloadForExit(*download_job_);
  if (download_job_) MirrorJobFields();
  if (may_close) {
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

bool TfrmVistrelMain::SelectPort(const QString& name) {
  const int index = cbb_SerialPort->findText(name);
  if (index < 0) return false;
  cbb_SerialPort->setCurrentIndex(index);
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

template <typename Sender, typename Signal>
void TfrmVistrelMain::Wire(Sender* sender, Signal signal, void (TfrmVistrelMain::*handler)()) {
  connect(sender, signal, this, [this, handler] {
    VistrelApplication::RunHandler([this, handler] { (this->*handler)(); });
  });
}

void TfrmVistrelMain::RunBlocking(QPushButton* button, const std::function<void()>& operation) {
  VistrelApplication::RunHandler([this, button, &operation] {
    BusyScope busy(*busy_, button);
    operation();
  });
}

void TfrmVistrelMain::WireBlocking(QPushButton* button, void (TfrmVistrelMain::*handler)()) {
  connect(button, &QPushButton::clicked, this, [this, button, handler] {
    RunBlocking(button, [this, handler] { (this->*handler)(); });
  });
}

void TfrmVistrelMain::WireHandlers() {
  Wire(cbb_SerialPort, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbb_SerialPortChange);
  Wire(cbb_BaudRate, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbb_BaudRateChange);
  Wire(btn_Exit, &QPushButton::clicked, &TfrmVistrelMain::btn_ExitClick);

  WireBlocking(btn_commandSet, &TfrmVistrelMain::btn_commandSetClick);
  WireBlocking(btn_baudrateSet, &TfrmVistrelMain::btn_baudrateSetClick);
  WireBlocking(btn_DownloadSetting, &TfrmVistrelMain::btn_DownloadSettingClick);
  WireBlocking(btn_brightness_set, &TfrmVistrelMain::btn_brightness_setClick);
  Wire(btn_welText_center, &QPushButton::clicked, &TfrmVistrelMain::btn_welText_centerClick);
  Wire(edt_line1, &QLineEdit::textChanged, &TfrmVistrelMain::edt_line1Change);
  Wire(edt_line2, &QLineEdit::textChanged, &TfrmVistrelMain::edt_line2Change);

  Wire(rg_Down_InterChar, &RadioGroup::changed, &TfrmVistrelMain::rg_Down_InterCharClick);
  Wire(rg_Down_CodePage, &RadioGroup::changed, &TfrmVistrelMain::rg_Down_CodePageClick);
  WireBlocking(btn_DownloadCodePage, &TfrmVistrelMain::btn_DownloadCodePageClick);
  WireBlocking(btn_TextSend, &TfrmVistrelMain::btn_TextSendClick);
  WireBlocking(btn_ClearDisplay, &TfrmVistrelMain::btn_ClearDisplayClick);
  Wire(btn_textText_center, &QPushButton::clicked, &TfrmVistrelMain::btn_textText_centerClick);
  Wire(edt_Text, &QLineEdit::textChanged, &TfrmVistrelMain::edt_TextChange);
  WireBlocking(btn_RestartDisplay, &TfrmVistrelMain::btn_RestartDisplayClick);

  Wire(btn_Default, &QPushButton::clicked, &TfrmVistrelMain::btn_DefaultClick);
  Wire(btn_loadsettings, &QPushButton::clicked, &TfrmVistrelMain::btn_loadsettingsClick);
  Wire(btn_savesettings, &QPushButton::clicked, &TfrmVistrelMain::btn_savesettingsClick);
  Wire(btn_GetSetting, &QPushButton::clicked, &TfrmVistrelMain::btn_GetSettingClick);
  Wire(btn_AllDownload, &QPushButton::clicked, &TfrmVistrelMain::btn_AllDownloadClick);

  Wire(cbbCharset, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbbCharsetChange);
  Wire(btn_CharacterSetSelectFile, &QPushButton::clicked,
       &TfrmVistrelMain::btn_CharacterSetSelectFileClick);
  WireBlocking(btn_CharacterSetDownSingle, &TfrmVistrelMain::btn_CharacterSetDownSingleClick);
  WireBlocking(btn_CharacterSetDownAll, &TfrmVistrelMain::btn_CharacterSetDownAllClick);
  WireBlocking(btn_Format, &TfrmVistrelMain::btn_FormatClick);
  Wire(timOut, &QTimer::timeout, &TfrmVistrelMain::timOutTimer);
  Wire(tmr1, &QTimer::timeout, &TfrmVistrelMain::tmr1Timer);
}

}  // namespace vistrel
