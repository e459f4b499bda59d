#pragma once
// The settings record (DisplayInfo) and the controls that mirror it, on Basic Setting and
// CodePage Setting: DisplayInfoChange (controls to record), ExpSettingsJSON (settings JSON to
// record and controls), the default settings, and the handlers of the bottom row's settings
// buttons: Default Setting, Load Setting and Save Setting (the settings file), and the hidden Get
// Setting and All Download.
//
// The controls are read and set through their values (catalogue/SettingsControls.h), the same
// steps the command-line tool takes; a settings text the record check refuses (SettingsCheck.h)
// changes neither the record nor a control.

#include <QObject>
#include <QString>

#include "catalogue/SettingsControls.h"
#include "support/types.h"
#include "window/BasicSettingsPage.h"

namespace vistrel {

class FileDialogs;
class RadioGroup;

class SettingsRecordControls final : public QObject {
  Q_OBJECT

 public:
  SettingsRecordControls(const BasicSettingsPage::RecordControls& basic, RadioGroup& inter_chars,
                         RadioGroup& code_pages, FileDialogs& dialogs);

  void DisplayInfoChange();
  bool ExpSettingsJSON(const WideText& JSONStr, WideText& ErrStr);
  void actDefaultSettingExecute();
  void btn_DefaultClick();
  void btn_loadsettingsClick();
  void btn_savesettingsClick();
  void btn_GetSettingClick();
  void btn_AllDownloadClick();
  // Returns true and does nothing else; nothing calls it.
  bool DownloadBasicSet(WideText& error);

 signals:
  // A settings text was refused; `problem` is the line that names the key and why.
  void settingsRefused(const QString& problem);

 private:
  SettingsControlValues ShownValues() const;
  void Show(const SettingsControlValues& values);

  BasicSettingsPage::RecordControls basic_;
  RadioGroup& rg_Down_InterChar;
  RadioGroup& rg_Down_CodePage;
  FileDialogs& dialogs_;
  // dlgSave_settings' initial folder, remembered for the run; empty until the first save.
  QString settings_save_folder_;
};

}  // namespace vistrel
