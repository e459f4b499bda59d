// The handlers of the Basic Setting page: command mode, display baud rate, welcome message and
// brightness, each after the handshake and sent as the settings table has it (FramedSettings.h);
// the Center button and the character counters.

#include "window/BasicSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string_view>
#include <vector>

#include "catalogue/DisplaySettings.h"
#include "catalogue/SettingsCheck.h"
#include "catalogue/untDefine.h"
#include "protocol/FramedSettings.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/CodePageCheckNote.h"
#include "window/HandlerWiring.h"
#include "window/HandshakeStep.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/RadioGroup.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A list without a selection (after settings whose number no table row holds) sends nothing:
// the refusal in the interface language, as the code page page gives it.
bool RefuseWithoutSelection(const QComboBox* list, std::string_view text_name) {
  // A combo box reports index -1 when nothing is selected. The result is true when the action was
  // refused, so the caller must return at once.
  if (list->currentIndex() >= 0 && list->currentIndex() < list->count()) return false;
  ShowMessageBox(ToWide(InterfaceText(text_name)), kBoxIconWarning);
  return true;
}

// Shows only the outcome. The message text that the commands fill in is not shown by the handlers
// that end here.
void ShowDoneOrFail(bool ok) {
  if (ok) {
    ShowMessageBox(u"Done!", kBoxIconInformation);
  } else {
    ShowMessageBox(u"Fail!", kBoxIconWarning);
  }
}

}  // namespace

// The recording callback must hold a function: three handlers call it without a test, and calling
// an empty std::function throws.
BasicSettingsPage::BasicSettingsPage(BusyState& busy, const LanguageSwitch& language,
                                     std::function<void()> record_from_controls, QWidget* parent)
    : QWidget(parent), record_from_controls_(std::move(record_from_controls)) {
  setObjectName(QStringLiteral("tsBasicSet"));
  // Build must come first, because Wire connects the controls that it creates.
  Build(language);
  Wire(busy);
}

// The four buttons that talk to the display are wired with the shared busy state. Centering and
// counting only touch controls on this page and are wired without it.
void BasicSettingsPage::Wire(BusyState& busy) {
  WireBlocking(this, busy, btn_commandSet, &BasicSettingsPage::btn_commandSetClick);
  WireBlocking(this, busy, btn_baudrateSet, &BasicSettingsPage::btn_baudrateSetClick);
  WireBlocking(this, busy, btn_DownloadSetting, &BasicSettingsPage::btn_DownloadSettingClick);
  WireBlocking(this, busy, btn_brightness_set, &BasicSettingsPage::btn_brightness_setClick);
  WireHandler(this, btn_welText_center, &QPushButton::clicked,
              &BasicSettingsPage::btn_welText_centerClick);
  WireHandler(this, edt_line1, &QLineEdit::textChanged, &BasicSettingsPage::edt_line1Change);
  WireHandler(this, edt_line2, &QLineEdit::textChanged, &BasicSettingsPage::edt_line2Change);
}

// Rows are added in table order, and btn_commandSetClick relies on that when it turns the selected
// row into a command code. Clearing a list drops its selection, so a row has to be selected after
// this call, not before.
void BasicSettingsPage::FillTableLists(const QStringList& code_pages) {
  cbb_down_BaudRate->clear();
  for (const auto& row : BaudRates) cbb_down_BaudRate->addItem(TrimmedQ(row.BaudRateName));
  cbb_down_CommandMode->clear();
  for (const auto& row : CommandModes) cbb_down_CommandMode->addItem(TrimmedQ(row.CommandName));
  cbb_CodePage->clear();
  cbb_CodePage->addItems(code_pages);
}

// The explicit hide also holds when the page itself is shown later.
void BasicSettingsPage::FinishStartUp() {
  chk_Scroll1->setVisible(false);
  edt_line2->setMaxLength(60);
}

// Row -1 leaves the list without a selection, in which case the welcome lines are checked against
// the ANSI code page.
void BasicSettingsPage::SelectWelcomeCodePage(int row) { cbb_CodePage->setCurrentIndex(row); }

BasicSettingsPage::RecordControls BasicSettingsPage::Controls() const {
  // The members are set by position, so this order must follow the declaration of RecordControls.
  // They refer to the live controls and must not be used after the page is gone.
  return {*cbb_down_BaudRate, *cbb_down_CommandMode, *cbb_CodePage,
          *chk_Scroll1,       *chk_Scroll2,          *edt_line1,
          *edt_line2,         *rg_brightness};
}

void BasicSettingsPage::btn_commandSetClick() {
  if (RefuseWithoutSelection(cbb_down_CommandMode, "txt_NoCommandMode")) return;
  HandshakeStep();
  SettingValues values;
  values.command_mode_row = CommandModeCodeOfRow(cbb_down_CommandMode->currentIndex());
  WideText message;
  ShowDoneOrFail(SendFramedSetting(FramedSetting::kCommandMode, values, message));
}

void BasicSettingsPage::btn_baudrateSetClick() {
  if (RefuseWithoutSelection(cbb_down_BaudRate, "txt_NoBaudRate")) return;
  HandshakeStep();
  record_from_controls_();
  WideText message;
  const bool ok =
      SendFramedSetting(FramedSetting::kBaudRate, SettingValuesOf(DisplayInfo), message);
  if (ok) emit displayBaudRateSet(cbb_down_BaudRate->currentText());
  ShowDoneOrFail(ok);
}

void BasicSettingsPage::btn_DownloadSettingClick() {
  // A line the record check refuses (a control character pasted into it) is not sent; the lines
  // are checked before the handshake, so nothing at all goes out for them.
  const std::vector<SettingsProblem> problems =
      WelcomeLineProblems(ToWide(edt_line1->text()), ToWide(edt_line2->text()));
  if (!problems.empty()) {
    const QString problem = QString::fromStdString(problems.front().text);
    ShowMessageBox(ToWide(problem), kBoxIconWarning);
    emit welcomeRefused(problem);
    return;
  }
  HandshakeStep();
  record_from_controls_();
  WideText message;
  size_t failed = 0;  // the command that failed: line 1, line 2, the scroll byte
  const bool sent = SendFramedSetting(FramedSetting::kWelcomeMessage, SettingValuesOf(DisplayInfo),
                                      message, &failed);
  // A line that went out before a later command failed went out all the same.
  if (sent || failed > 0) emit welcomeLineSent(line1_check_->ReplacementsLogLine());
  if (sent || failed > 1) emit welcomeLineSent(line2_check_->ReplacementsLogLine());
  if (!sent) {
    ShowMessageBox(message, kBoxIconError);
    return;
  }
  ShowMessageBox(u"Done!", kBoxIconInformation);
}

void BasicSettingsPage::btn_brightness_setClick() {
  HandshakeStep();
  record_from_controls_();
  WideText message;
  ShowDoneOrFail(
      SendFramedSetting(FramedSetting::kBrightness, SettingValuesOf(DisplayInfo), message));
}

void BasicSettingsPage::btn_welText_centerClick() {
  // Setting a changed text fires textChanged, so the counters follow without a call from here. The
  // length limits of the edit lines apply to the centered text as well.
  edt_line1->setText(ToQ(CenteredText(ToWide(edt_line1->text()), kLine1Width)));
  edt_line2->setText(ToQ(CenteredText(ToWide(edt_line2->text()), kLine2Width)));
}

namespace {

// The counter shows the number; assistive technology hears it with its meaning.
void ShowCount(QLabel& counter, const QLineEdit& line) {
  const qsizetype count = line.text().size();
  counter.setText(QString::number(count));
  counter.setAccessibleName(InterfaceText("txt_CharacterCount").arg(count).arg(line.maxLength()));
}

}  // namespace

void BasicSettingsPage::edt_line1Change() { ShowCount(*lbl_mess1_count, *edt_line1); }

void BasicSettingsPage::edt_line2Change() { ShowCount(*lbl_mess2_count, *edt_line2); }

}  // namespace vistrel
