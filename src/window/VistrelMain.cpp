#include "window/VistrelMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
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

}  // namespace

TfrmVistrelMain::TfrmVistrelMain(FileDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
  frmVistrelMain = this;
  BuildWindow();
  BuildDownloadPreview();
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

bool TfrmVistrelMain::SelectPort(const QString& name) {
  const int index = cbb_SerialPort->findText(name);
  if (index < 0) return false;
  cbb_SerialPort->setCurrentIndex(index);
  cbb_SerialPortChange();
  return true;
}

template <typename Sender, typename Signal>
void TfrmVistrelMain::Wire(Sender* sender, Signal signal, void (TfrmVistrelMain::*handler)()) {
  connect(sender, signal, this, [this, handler] {
    VistrelApplication::RunHandler([this, handler] { (this->*handler)(); });
  });
}

void TfrmVistrelMain::WireHandlers() {
  Wire(cbb_SerialPort, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbb_SerialPortChange);
  Wire(cbb_BaudRate, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbb_BaudRateChange);
  Wire(btn_Exit, &QPushButton::clicked, &TfrmVistrelMain::btn_ExitClick);

  Wire(btn_commandSet, &QPushButton::clicked, &TfrmVistrelMain::btn_commandSetClick);
  Wire(btn_baudrateSet, &QPushButton::clicked, &TfrmVistrelMain::btn_baudrateSetClick);
  Wire(btn_DownloadSetting, &QPushButton::clicked, &TfrmVistrelMain::btn_DownloadSettingClick);
  Wire(btn_brightness_set, &QPushButton::clicked, &TfrmVistrelMain::btn_brightness_setClick);
  Wire(btn_welText_center, &QPushButton::clicked, &TfrmVistrelMain::btn_welText_centerClick);
  Wire(edt_line1, &QLineEdit::textChanged, &TfrmVistrelMain::edt_line1Change);
  Wire(edt_line2, &QLineEdit::textChanged, &TfrmVistrelMain::edt_line2Change);

  Wire(rg_Down_InterChar, &RadioGroup::changed, &TfrmVistrelMain::rg_Down_InterCharClick);
  Wire(rg_Down_CodePage, &RadioGroup::changed, &TfrmVistrelMain::rg_Down_CodePageClick);
  Wire(btn_DownloadCodePage, &QPushButton::clicked, &TfrmVistrelMain::btn_DownloadCodePageClick);
  Wire(btn_TextSend, &QPushButton::clicked, &TfrmVistrelMain::btn_TextSendClick);
  Wire(btn_ClearDisplay, &QPushButton::clicked, &TfrmVistrelMain::btn_ClearDisplayClick);
  Wire(btn_textText_center, &QPushButton::clicked, &TfrmVistrelMain::btn_textText_centerClick);
  Wire(edt_Text, &QLineEdit::textChanged, &TfrmVistrelMain::edt_TextChange);
  Wire(btn_RestartDisplay, &QPushButton::clicked, &TfrmVistrelMain::btn_RestartDisplayClick);

  Wire(btn_Default, &QPushButton::clicked, &TfrmVistrelMain::btn_DefaultClick);
  Wire(btn_loadsettings, &QPushButton::clicked, &TfrmVistrelMain::btn_loadsettingsClick);
  Wire(btn_savesettings, &QPushButton::clicked, &TfrmVistrelMain::btn_savesettingsClick);
  Wire(btn_GetSetting, &QPushButton::clicked, &TfrmVistrelMain::btn_GetSettingClick);
  Wire(btn_AllDownload, &QPushButton::clicked, &TfrmVistrelMain::btn_AllDownloadClick);

  Wire(cbbCharset, &QComboBox::currentIndexChanged, &TfrmVistrelMain::cbbCharsetChange);
  Wire(btn_CharacterSetSelectFile, &QPushButton::clicked,
       &TfrmVistrelMain::btn_CharacterSetSelectFileClick);
  Wire(btn_CharacterSetDownSingle, &QPushButton::clicked,
       &TfrmVistrelMain::btn_CharacterSetDownSingleClick);
  Wire(btn_CharacterSetDownAll, &QPushButton::clicked,
       &TfrmVistrelMain::btn_CharacterSetDownAllClick);
  Wire(btn_Format, &QPushButton::clicked, &TfrmVistrelMain::btn_FormatClick);
  Wire(timOut, &QTimer::timeout, &TfrmVistrelMain::timOutTimer);
  Wire(tmr1, &QTimer::timeout, &TfrmVistrelMain::tmr1Timer);
}

}  // namespace vistrel
