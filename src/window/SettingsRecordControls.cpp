#include "window/SettingsRecordControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>

#include "catalogue/DisplaySettings.h"
#include "catalogue/SettingsCheck.h"
#include "catalogue/SettingsControls.h"
#include "catalogue/untDefine.h"
#include "support/EscapedText.h"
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

}  // namespace

SettingsRecordControls::SettingsRecordControls(const BasicSettingsPage::RecordControls& basic,
                                               RadioGroup& inter_chars, RadioGroup& code_pages,
                                               FileDialogs& dialogs)
    : basic_(basic),
      rg_Down_InterChar(inter_chars),
      rg_Down_CodePage(code_pages),
      dialogs_(dialogs) {}

SettingsControlValues SettingsRecordControls::ShownValues() const {
  SettingsControlValues values;
  values.baud_row = basic_.cbb_down_BaudRate.currentIndex();
  values.line1_scrolls = basic_.chk_Scroll1.isChecked();
  values.line2_scrolls = basic_.chk_Scroll2.isChecked();
  values.inter_char_row = rg_Down_InterChar.itemIndex();
  values.code_page_row = rg_Down_CodePage.itemIndex();
  values.command_row = basic_.cbb_down_CommandMode.currentIndex();
  values.welcome_code_page_row = basic_.cbb_CodePage.currentIndex();
  values.line1 = ToWide(basic_.edt_line1.text());
  values.line2 = ToWide(basic_.edt_line2.text());
  values.brightness_row = basic_.rg_brightness.itemIndex();
  return values;
}

// In the order the loaded record sets them: a change of the character set's or the code page's
// selection runs its selection rule (the code page page's), so the code page of the record wins
// over the character set's own, and the welcome message's list follows it.
void SettingsRecordControls::Show(const SettingsControlValues& values) {
  basic_.cbb_down_BaudRate.setCurrentIndex(values.baud_row);
  basic_.chk_Scroll1.setChecked(values.line1_scrolls);
  basic_.chk_Scroll2.setChecked(values.line2_scrolls);
  rg_Down_InterChar.setItemIndex(values.inter_char_row);
  rg_Down_CodePage.setItemIndex(values.code_page_row);
  basic_.cbb_CodePage.setCurrentIndex(values.welcome_code_page_row);
  basic_.cbb_down_CommandMode.setCurrentIndex(values.command_row);
  basic_.edt_line1.setText(ToQ(values.line1));
  basic_.edt_line2.setText(ToQ(values.line2));
  basic_.rg_brightness.setItemIndex(values.brightness_row);
}

void SettingsRecordControls::DisplayInfoChange() {
  SettingsControlValues values = ShownValues();
  RefreshRecord(DisplayInfo, values);
  // The padded lines stay in the edits.
  basic_.edt_line1.setText(ToQ(values.line1));
  basic_.edt_line2.setText(ToQ(values.line2));
}

bool SettingsRecordControls::ExpSettingsJSON(const WideText& JSONStr, WideText& ErrStr) {
  if (JSONStr.empty()) {
    ErrStr = kGetSettingsError;
    return false;
  }
  // The text is read and checked as a whole first: a record the check refuses changes nothing,
  // neither the record nor a control.
  const SettingsLoad load = LoadSettingsText(JSONStr, DisplayInfo, SystemAnsiCodePage());
  switch (load.outcome) {
    case SettingsLoad::Outcome::kLoaded:
      break;
    case SettingsLoad::Outcome::kNotParsed:
      ErrStr = kParsingFailed;
      return false;
    case SettingsLoad::Outcome::kRefused: {
      const QString problem = QString::fromStdString(load.problems.front());
      ErrStr = WideText(kLoadSettingsError) + u"\n" + ToWide(problem);
      emit settingsRefused(problem);
      return false;
    }
  }
  try {
    Show(ControlValuesOf(DisplayInfo));
  } catch (const std::exception& error) {
    ErrStr = kGetSettingsFailed + Utf8ToWide(error.what());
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
  // The first save of the run starts where the dialogs start (the user's Documents folder), not in
  // the program's folder: Program Files is not the user's to write in, and the program's own
  // vistrel.ini lives there.
  const std::optional<std::string> chosen = dialogs_.SaveFile(
      {kSettingsFilter, settings_save_folder_, QString::fromUtf16(kApplicationTitle)});
  if (!chosen) return;
  settings_save_folder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
  const std::string path = FixSettingsFileName(*chosen);
  WideText error;
  if (!WriteSettingsFile(path, DisplayInfo, SystemAnsiCodePage(), error)) {
    throw std::runtime_error(WideToUtf8(error));  // the file error's own text, shown top-level
  }
  ShowMessageBox(kSaveSettingsSuccess + EscapeControls(Utf8ToWide(path)), kBoxIconInformation);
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
    ShowMessageBox(kLoadSettingsError, kBoxIconWarning);
    return;
  }
  WideText error;
  if (ExpSettingsJSON(text, error)) {
    ShowMessageBox(kLoadSettingsSuccess, kBoxIconInformation);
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
