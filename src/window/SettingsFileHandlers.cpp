// The settings record and the controls that mirror it: DisplayInfoChange (controls to record),
// ExpSettingsJSON (settings JSON to record and controls), the default settings, and the settings
// file (Load Setting, Save Setting). Get Setting and All Download are hidden and do nothing.
//
// A list or group left without a selection (a loaded number no table row holds) is never used
// to index a table: the record keeps its previous number, and text falls back to the system
// ANSI code page.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>

#include "catalogue/DisplaySettings.h"
#include "catalogue/untDefine.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/RadioGroup.h"
#include "window/VistrelMain.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

const QString kSettingsFilter = QStringLiteral("Settings Files(*.ini)");

template <typename Table>
bool IsRowOf(const Table& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size());
}

// The Windows code page of a CodePages row, or the system ANSI code page without a row.
int WindowsCodePageOf(int row) {
  return IsRowOf(CodePages, row) ? CodePages[row].CodePageName : SystemAnsiCodePage();
}

// A loaded welcome line is shown whole: the edit's limit grows to the line (and is the line's
// width again for a shorter one), so the next Save writes what was loaded.
void ShowLoadedLine(QLineEdit* edit, const QString& text, int width) {
  edit->setMaxLength(std::max(width, static_cast<int>(text.size())));
  edit->setText(text);
}

}  // namespace

void TfrmVistrelMain::DisplayInfoChange() {
  TDisplayInfo& info = DisplayInfo;
  info.temp1 = 0;
  info.Baud_Rate = static_cast<uint8_t>(BaudRateCodeOfRow(cbb_down_BaudRate->currentIndex()));
  SetBit(info.temp2, 1, !chk_Scroll1->isChecked());
  SetBit(info.temp2, 2, !chk_Scroll2->isChecked());
  SetBit(info.temp2, 3, true);
  SetBit(info.temp2, 4, false);

  const int char_row = rg_Down_InterChar->itemIndex();
  if (IsRowOf(InterChars, char_row))
    info.Char_No = static_cast<uint8_t>(InterChars[char_row].InterCharNo);
  const int page_row = rg_Down_CodePage->itemIndex();
  if (IsRowOf(CodePages, page_row)) {
    info.Expand_Char_No = static_cast<uint8_t>(CodePages[page_row].CodePageNoNew);
  }
  const int mode_row = cbb_down_CommandMode->currentIndex();
  if (IsRowOf(CommandModes, mode_row))
    info.Comm_No = static_cast<uint8_t>(CommandModes[mode_row].CommandNo);

  edt_line1->setText(ToQ(PadRight(ToWide(edt_line1->text()), kLine1Width, u' ')));
  edt_line2->setText(ToQ(PadRight(ToWide(edt_line2->text()), kLine2Width, u' ')));
  const int welcome_code_page = WindowsCodePageOf(cbb_CodePage->currentIndex());
  info.wel_mess1 = WideToCodePage(ToWide(edt_line1->text()), welcome_code_page);
  info.wel_mess2 = WideToCodePage(ToWide(edt_line2->text()), welcome_code_page);

  info.back_light_set = static_cast<uint8_t>(rg_brightness->itemIndex() + 1);
  if (const uint8_t back_light = BackLightForBrightnessLevel(info.back_light_set);
      back_light != 0) {
    info.back_light = back_light;
  }
}

bool TfrmVistrelMain::ExpSettingsJSON(const WideText& JSONStr, WideText& ErrStr) {
  if (JSONStr.empty()) {
    ErrStr = kGetSettingsError;
    return false;
  }
  try {
    ParseSettingsJson(JSONStr);
  } catch (const SettingsParseError&) {
    ErrStr = kParsingFailed;
    return false;
  }
  // A member that cannot be read raises SettingsValueError; it is left to the top-level handler.
  ReadSettingsJson(JSONStr, DisplayInfo);

  TDisplayInfo& info = DisplayInfo;
  try {
    cbb_down_BaudRate->setCurrentIndex(
        IndexOfBaudRate(BaudRates, LastRow(BaudRates), info.Baud_Rate));
    chk_Scroll1->setChecked(!GetBit(info.temp2, 1));
    chk_Scroll2->setChecked(!GetBit(info.temp2, 2));
    rg_Down_InterChar->setItemIndex(
        IndexOfInterChar(InterChars, LastRow(InterChars), info.Char_No));
    rg_Down_CodePage->setItemIndex(
        IndexOfCodePage(CodePages, LastRow(CodePages), info.Expand_Char_No));
    cbb_down_CommandMode->setCurrentIndex(
        IndexOfCommandMode(CommandModes, LastRow(CommandModes), info.Comm_No));
    const int code_page = WindowsCodePageOf(rg_Down_CodePage->itemIndex());
    ShowLoadedLine(edt_line1, ToQ(TextOfBytes(info.wel_mess1, code_page)), kLine1Width);
    ShowLoadedLine(edt_line2, ToQ(TextOfBytes(info.wel_mess2, code_page)), kLine2Width);
    info.back_light_set = BrightnessLevelForBackLight(info.back_light);
    rg_brightness->setItemIndex(info.back_light_set - 1);
  } catch (const std::exception& error) {
    ErrStr = u"Get Settings Failed:" + Utf8ToWide(error.what());
    return false;
  }
  return true;
}

void TfrmVistrelMain::actDefaultSettingExecute() {
  const WideText text = DefaultSettingsJson();
  if (text.empty()) {
    ShowMessageBox(kGetSettingsError, kBoxIconError);
    return;
  }
  WideText ignored;
  ExpSettingsJSON(text, ignored);
}

void TfrmVistrelMain::btn_DefaultClick() { actDefaultSettingExecute(); }

void TfrmVistrelMain::btn_savesettingsClick() {
  DisplayInfoChange();
  if (settings_save_folder_.isEmpty())
    settings_save_folder_ = QCoreApplication::applicationDirPath();
  const std::optional<std::string> chosen = dialogs_.SaveFile(
      {kSettingsFilter, settings_save_folder_, QString::fromUtf16(kApplicationTitle)});
  if (!chosen) return;
  settings_save_folder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
  const std::string path = FixSettingsFileName(*chosen);
  WideText error;
  if (!WriteSettingsFile(path, DisplayInfo, SystemAnsiCodePage(), error)) {
    throw std::runtime_error(WideToUtf8(error));  // the file error's own text, shown top-level
  }
  ShowMessageBox(u"Save Settings File Success:" + Utf8ToWide(path), kBoxIconInformation);
}

void TfrmVistrelMain::btn_loadsettingsClick() {
  DisplayInfoChange();
  const std::optional<std::string> chosen =
      dialogs_.OpenFile({kSettingsFilter, QString(), QString()});
  if (!chosen) return;
  if (SettingsFileTooLarge(*chosen)) {
    ShowMessageBox(kSettingsFileTooLarge, kBoxIconWarning);
    return;
  }
  // A file of no bytes (or one that cannot be read) gives an empty text.
  const WideText text = ReadSettingsFileText(*chosen, SystemAnsiCodePage());
  if (text.empty()) {
    ShowMessageBox(u"Load Settings Error!", kBoxIconWarning);
    return;
  }
  WideText error;
  if (ExpSettingsJSON(text, error)) {
    ShowMessageBox(u"Load Settings Success!", kBoxIconInformation);
  } else {
    ShowMessageBox(error, kBoxIconWarning);
  }
}

void TfrmVistrelMain::btn_GetSettingClick() {}

void TfrmVistrelMain::btn_AllDownloadClick() {}

bool TfrmVistrelMain::DownloadBasicSet(WideText& /*error*/) { return true; }

}  // namespace vistrel
