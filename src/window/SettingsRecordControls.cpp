#include "window/SettingsRecordControls.h"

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
void ShowLoadedLine(QLineEdit& edit, const QString& text, int width) {
  edit.setMaxLength(std::max(width, static_cast<int>(text.size())));
  edit.setText(text);
}

}  // namespace

SettingsRecordControls::SettingsRecordControls(const BasicSettingsPage::RecordControls& basic,
                                               RadioGroup& inter_chars, RadioGroup& code_pages,
                                               FileDialogs& dialogs)
    : basic_(basic),
      rg_Down_InterChar(inter_chars),
      rg_Down_CodePage(code_pages),
      dialogs_(dialogs) {}

void SettingsRecordControls::DisplayInfoChange() {
  TDisplayInfo& info = DisplayInfo;
  info.temp1 = 0;
  info.Baud_Rate = static_cast<uint8_t>(BaudRateCodeOfRow(basic_.cbb_down_BaudRate.currentIndex()));
  SetBit(info.temp2, 1, !basic_.chk_Scroll1.isChecked());
  SetBit(info.temp2, 2, !basic_.chk_Scroll2.isChecked());
  SetBit(info.temp2, 3, true);
  SetBit(info.temp2, 4, false);

  const int char_row = rg_Down_InterChar.itemIndex();
  if (IsRowOf(InterChars, char_row))
    info.Char_No = static_cast<uint8_t>(InterChars[char_row].InterCharNo);
  const int page_row = rg_Down_CodePage.itemIndex();
  if (IsRowOf(CodePages, page_row)) {
    info.Expand_Char_No = static_cast<uint8_t>(CodePages[page_row].CodePageNoNew);
  }
  const int mode_row = basic_.cbb_down_CommandMode.currentIndex();
  if (IsRowOf(CommandModes, mode_row))
    info.Comm_No = static_cast<uint8_t>(CommandModes[mode_row].CommandNo);

  basic_.edt_line1.setText(ToQ(PadRight(ToWide(basic_.edt_line1.text()), kLine1Width, u' ')));
  basic_.edt_line2.setText(ToQ(PadRight(ToWide(basic_.edt_line2.text()), kLine2Width, u' ')));
  const int welcome_code_page = WindowsCodePageOf(basic_.cbb_CodePage.currentIndex());
  info.wel_mess1 = WideToCodePage(ToWide(basic_.edt_line1.text()), welcome_code_page);
  info.wel_mess2 = WideToCodePage(ToWide(basic_.edt_line2.text()), welcome_code_page);

  info.back_light_set = static_cast<uint8_t>(basic_.rg_brightness.itemIndex() + 1);
  if (const uint8_t back_light = BackLightForBrightnessLevel(info.back_light_set);
      back_light != 0) {
    info.back_light = back_light;
  }
}

bool SettingsRecordControls::ExpSettingsJSON(const WideText& JSONStr, WideText& ErrStr) {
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
    basic_.cbb_down_BaudRate.setCurrentIndex(
        IndexOfBaudRate(BaudRates, LastRow(BaudRates), info.Baud_Rate));
    basic_.chk_Scroll1.setChecked(!GetBit(info.temp2, 1));
    basic_.chk_Scroll2.setChecked(!GetBit(info.temp2, 2));
    rg_Down_InterChar.setItemIndex(IndexOfInterChar(InterChars, LastRow(InterChars), info.Char_No));
    rg_Down_CodePage.setItemIndex(
        IndexOfCodePage(CodePages, LastRow(CodePages), info.Expand_Char_No));
    basic_.cbb_down_CommandMode.setCurrentIndex(
        IndexOfCommandMode(CommandModes, LastRow(CommandModes), info.Comm_No));
    const int code_page = WindowsCodePageOf(rg_Down_CodePage.itemIndex());
    ShowLoadedLine(basic_.edt_line1, ToQ(TextOfBytes(info.wel_mess1, code_page)), kLine1Width);
    ShowLoadedLine(basic_.edt_line2, ToQ(TextOfBytes(info.wel_mess2, code_page)), kLine2Width);
    info.back_light_set = BrightnessLevelForBackLight(info.back_light);
    basic_.rg_brightness.setItemIndex(info.back_light_set - 1);
  } catch (const std::exception& error) {
    ErrStr = u"Get Settings Failed:" + Utf8ToWide(error.what());
    return false;
  }
  return true;
}

void SettingsRecordControls::actDefaultSettingExecute() {
  const WideText text = DefaultSettingsJson();
  if (text.empty()) {
    ShowMessageBox(kGetSettingsError, kBoxIconError);
    return;
  }
  WideText ignored;
  ExpSettingsJSON(text, ignored);
}

void SettingsRecordControls::btn_DefaultClick() { actDefaultSettingExecute(); }

void SettingsRecordControls::btn_savesettingsClick() {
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

void SettingsRecordControls::btn_loadsettingsClick() {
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

// Get Setting and All Download are hidden and do nothing: the display has no query that reports
// its settings, so there is nothing to read back, and no job is defined for All Download (Font
// Download on the service page writes every font). The buttons stay, hidden, because the window's
// set of controls and the caption table keep them.
void SettingsRecordControls::btn_GetSettingClick() {}

void SettingsRecordControls::btn_AllDownloadClick() {}

bool SettingsRecordControls::DownloadBasicSet(WideText& /*error*/) { return true; }

}  // namespace vistrel
