#pragma once
// The Basic Setting page (tsBasicSet): the display's command mode, baud rate, welcome message
// with its scroll flags and brightness, each set after the handshake; Center and the character
// counters of the welcome lines; the code-page notes under the lines and the preview of the
// welcome message. The settings record mirrors its controls (SettingsRecordControls.h).

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vistrel {

class BusyState;
class CodePageCheckNote;
class LanguageSwitch;
class RadioGroup;
class WelcomePreview;

class BasicSettingsPage final : public QWidget {
  Q_OBJECT

 public:
  // The page's controls the settings record reads and sets.
  struct RecordControls {
    QComboBox& cbb_down_BaudRate;
    QComboBox& cbb_down_CommandMode;
    QComboBox& cbb_CodePage;
    QCheckBox& chk_Scroll1;
    QCheckBox& chk_Scroll2;
    QLineEdit& edt_line1;
    QLineEdit& edt_line2;
    RadioGroup& rg_brightness;
  };

  // `record_from_controls` refreshes the settings record from the controls (DisplayInfoChange),
  // as the Setting buttons do before they send.
  BasicSettingsPage(BusyState& busy, const LanguageSwitch& language,
                    std::function<void()> record_from_controls, QWidget* parent);

  void btn_commandSetClick();
  void btn_baudrateSetClick();
  void btn_DownloadSettingClick();
  void btn_brightness_setClick();
  void btn_welText_centerClick();
  void edt_line1Change();
  void edt_line2Change();

  // Start-up: the lists filled from the tables (the code pages' names as the lists show them).
  void FillTableLists(const QStringList& code_pages);
  // Start-up's last step: line 1's Scroll hidden, line 2 up to 60 characters.
  void FinishStartUp();
  // The welcome message's code page follows the CodePage Setting page's code page.
  void SelectWelcomeCodePage(int row);

  RecordControls Controls() const;
  const WelcomePreview& Preview() const { return *welcome_preview_; }

 signals:
  // The display's baud rate was set to `rate` (its text): the tool talks at the port bar's rate
  // again, and the display takes the new rate when it restarts.
  void displayBaudRateSet(const QString& rate);
  // A welcome line went out (also when a later step failed); `replacements` is the log line that
  // names the characters sent as replacements, empty when all fit.
  void welcomeLineSent(const QString& replacements);
  // The welcome Setting sent nothing: a line holds what the record check refuses (`problem`
  // names the key and why).
  void welcomeRefused(const QString& problem);

 private:
  void Build(const LanguageSwitch& language);
  void Wire(BusyState& busy);

  std::function<void()> record_from_controls_;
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
  CodePageCheckNote* line1_check_ = nullptr;
  CodePageCheckNote* line2_check_ = nullptr;
  WelcomePreview* welcome_preview_ = nullptr;
};

}  // namespace vistrel
