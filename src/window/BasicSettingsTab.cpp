// The handlers of the Basic Setting page: command mode, display baud rate, welcome message and
// brightness, each after the handshake; the Center button and the character counters.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string_view>

#include "catalogue/DisplaySettings.h"
#include "catalogue/untDefine.h"
#include "display/untVFD.h"
#include "protocol/DeviceHandshake.h"
#include "protocol/HandshakeMessage.h"
#include "protocol/untLCD.h"
#include "serial/PortHandles.h"
#include "support/clock.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/CodePageCheckNote.h"
#include "window/InterfaceLanguage.h"
#include "window/VistrelMain.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A list without a selection (after settings whose number no table row holds) sends nothing:
// the refusal in the interface language, as the code page page gives it.
bool RefuseWithoutSelection(const QComboBox* list, std::string_view text_name) {
  if (list->currentIndex() >= 0 && list->currentIndex() < list->count()) return false;
  ShowMessageBox(ToWide(InterfaceText(text_name)), kBoxIconWarning);
  return true;
}

void ShowDoneOrFail(bool ok) {
  if (ok) {
    ShowMessageBox(u"Done!", kBoxIconInformation);
  } else {
    ShowMessageBox(u"Fail!", kBoxIconWarning);
  }
}

}  // namespace

void TfrmVistrelMain::HandshakeStep() {
  WideText message;
  if (!DeviceHandshake(message)) ShowMessageBox(HandshakeFailureMessage(message), kBoxIconError);
}

void TfrmVistrelMain::btn_commandSetClick() {
  if (RefuseWithoutSelection(cbb_down_CommandMode, "txt_NoCommandMode")) return;
  HandshakeStep();
  WideText message;
  ShowDoneOrFail(
      SetCommandMode(CommandModeCodeOfRow(cbb_down_CommandMode->currentIndex()), message));
}

void TfrmVistrelMain::btn_baudrateSetClick() {
  if (RefuseWithoutSelection(cbb_down_BaudRate, "txt_NoBaudRate")) return;
  HandshakeStep();
  DisplayInfoChange();
  WideText message;
  const bool ok = SetDisplayBaudRate(DisplayInfo.Baud_Rate, message);
  if (ok) cbb_BaudRateChange();  // the port bar's rate stays the one the tool talks at
  ShowDoneOrFail(ok);
}

void TfrmVistrelMain::btn_DownloadSettingClick() {
  HandshakeStep();
  DisplayInfoChange();
  WideText message;
  WelcomeStep failed = WelcomeStep::kLine1;
  const bool sent = SetWelcomeMessage(DisplayInfo.wel_mess1, DisplayInfo.wel_mess2,
                                      DisplayInfo.temp2, message, &failed);
  // A line that went out before a later step failed went out all the same.
  if (sent || failed != WelcomeStep::kLine1) LogReplacements(*line1_check_);
  if (sent || failed == WelcomeStep::kScroll) LogReplacements(*line2_check_);
  if (!sent) {
    ShowMessageBox(message, kBoxIconError);
    return;
  }
  ShowMessageBox(u"Done!", kBoxIconInformation);
}

void TfrmVistrelMain::btn_brightness_setClick() {
  HandshakeStep();
  DisplayInfoChange();
  WideText message;
  ShowDoneOrFail(SetBrightness(DisplayInfo.back_light_set, message));
}

void TfrmVistrelMain::btn_welText_centerClick() {
  edt_line1->setText(ToQ(CenteredText(ToWide(edt_line1->text()), kLine1Width)));
  edt_line2->setText(ToQ(CenteredText(ToWide(edt_line2->text()), kLine2Width)));
}

void TfrmVistrelMain::edt_line1Change() {
  lbl_mess1_count->setText(QString::number(edt_line1->text().size()));
}

void TfrmVistrelMain::edt_line2Change() {
  lbl_mess2_count->setText(QString::number(edt_line2->text().size()));
}

}  // namespace vistrel
