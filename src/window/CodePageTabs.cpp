// The handlers of the CodePage Setting and Display Testing pages and of Restart Display: the
// selection rules that keep the code page lists in step, the character set and code page
// setting, the test text, the seven character-range tests and the service code.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVariant>
#include <array>
#include <string_view>

#include "catalogue/untDefine.h"
#include "display/RangeTests.h"
#include "display/untVFD.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/CodePageCheckNote.h"
#include "window/InterfaceLanguage.h"
#include "window/RadioGroup.h"
#include "window/VistrelMain.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A tag that no range test has gives an empty string instead of a null pointer to read through.
ByteString RangeTestHex(int tag) {
  const RangeTest* test = RangeTestOfTag(tag);
  return test != nullptr ? ByteString(test->hex) : ByteString();
}

bool IsRow(int index, size_t rows) { return index >= 0 && index < static_cast<int>(rows); }

void ShowIfFailed(bool ok, const WideText& message) {
  if (!ok) ShowMessageBox(message, kBoxIconError);
}

// A refusal in the interface language: nothing is sent without a table row.
void ShowRefusal(std::string_view text_name) {
  ShowMessageBox(ToWide(InterfaceText(text_name)), kBoxIconWarning);
}

}  // namespace

void TfrmVistrelMain::FollowCodePageSelection() {
  // Both lists take the group's row number unchanged, so all three have to hold the code pages in
  // the same order. A row of -1 clears the lists' selection too.
  cbb_CodePage->setCurrentIndex(rg_Down_CodePage->itemIndex());
  cbb_codepage_test->setCurrentIndex(rg_Down_CodePage->itemIndex());
}

void TfrmVistrelMain::rg_Down_InterCharClick() {
  const int row = rg_Down_InterChar->itemIndex();
  if (!IsRow(row, InterChars.size())) return;
  const int last = LastRow(CodePages);
  // Turns the code page number stored with the character set into a row of CodePages, which is
  // what the group selects by.
  rg_Down_CodePage->setItemIndex(IndexOfCodePage(CodePages, last, InterChars[row].SetCodePageNo));
  FollowCodePageSelection();
}

void TfrmVistrelMain::rg_Down_CodePageClick() { FollowCodePageSelection(); }

void TfrmVistrelMain::btn_DownloadCodePageClick() {
  const int char_row = rg_Down_InterChar->itemIndex();
  const int page_row = rg_Down_CodePage->itemIndex();
  // Checked ahead of the handshake: without two valid rows nothing is sent, and the indexing below
  // relies on it.
  if (!IsRow(char_row, InterChars.size()) || !IsRow(page_row, CodePages.size())) {
    ShowRefusal("txt_NoCharSetOrCodePage");
    return;
  }
  HandshakeStep();
  const auto n = static_cast<uint8_t>(InterChars[char_row].InterCharNo);
  const auto p = static_cast<uint8_t>(CodePages[page_row].CodePageNoNew);
  WideText message;
  // A failure here returns before the code page is sent, so Done! appears only after both steps
  // succeeded.
  if (!SetInterChar(n, 1, message)) {
    ShowMessageBox(message, kBoxIconError);
    return;
  }
  if (SetCodePage(p, 1, message)) {
    ShowMessageBox(u"Done!", kBoxIconInformation);
  } else {
    ShowMessageBox(message, kBoxIconError);
  }
}

void TfrmVistrelMain::btn_TextSendClick() {
  const int row = cbb_codepage_test->currentIndex();
  if (!IsRow(row, CodePages.size())) {
    ShowRefusal("txt_NoTestCodePage");
    return;
  }
  // The text is converted once, before the choice of position, so both ways of sending put out the
  // same bytes. The row check above keeps this index in range.
  const ByteString bytes = WideToCodePage(ToWide(edt_Text->text()), CodePages[row].CodePageName);
  WideText message;
  bool ok = false;
  if (chk_PositionAt->isChecked()) {
    ok = DisplayTextAt(static_cast<uint8_t>(ud_Row->value()),
                       static_cast<uint8_t>(ud_Column->value()), bytes, message);
  } else {
    ok = DisplayText(bytes, message);
  }
  // Replacements are logged only after a successful send, since after a failure the line would
  // claim characters that did not go out.
  if (ok) LogReplacements(*test_text_check_);
  ShowIfFailed(ok, message);
}

void TfrmVistrelMain::btn_ClearDisplayClick() {
  WideText message;
  // ShowIfFailed takes the message by reference, so it sees what the call wrote into it whichever
  // argument is evaluated first. By value, the text could be copied while still empty.
  ShowIfFailed(ClearDisplay(0, message), message);
}

void TfrmVistrelMain::btn_textText_centerClick() {
  // A text of 4 characters gets (20 - 4) / 2 = 8 blanks in front and is then filled up to 20. A
  // second press finds length 20, adds 0 in front and changes nothing.
  edt_Text->setText(ToQ(CenteredText(ToWide(edt_Text->text()), kDisplayColumns)));
}

// The code has done its work once the page shows: it leaves the field, so Display Text can
// never put it on the customer's side of the display.
void TfrmVistrelMain::edt_TextChange() {
  if (ToWide(edt_Text->text()) == Config().service_code) {
    // The tab is found by its page, not by a fixed position, so reordering the tabs does not break
    // this. Hidden tabs keep their index in QTabWidget.
    PageControl1->setTabVisible(PageControl1->indexOf(tsDownloadFile), true);
    edt_Text->clear();
  }
}

void TfrmVistrelMain::actCodePageTestExecute(QObject* sender) {
  // Without a sender, or with a button that has no tag property, the tag is 0, because toInt of an
  // invalid QVariant gives 0.
  const int tag = sender != nullptr ? sender->property("tag").toInt() : 0;
  WideText message;
  ShowIfFailed(SendRawBytes(HexToBytes(RangeTestHex(tag)), message), message);
}

void TfrmVistrelMain::actButtonCreatExecute() {
  // The buttons pair with kRangeTests by position, so both have to keep the same order. The array
  // takes its size from the table: with a longer table the last entries would be null pointers,
  // with a shorter one this does not compile.
  const std::array<QPushButton*, kRangeTests.size()> buttons{btn_203F, btn_405F, btn_607F, btn_809F,
                                                             btn_A0BF, btn_C0DF, btn_E0FF};
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* button = buttons[i];
    button->setProperty("tag", kRangeTests[i].tag);
    // Drops earlier connections from this button's click to the window, so running this method
    // again does not make one click send its test twice.
    disconnect(button, &QPushButton::clicked, this, nullptr);
    connect(button, &QPushButton::clicked, this, [this, button] {
      RunBlocking(button, [this, button] { actCodePageTestExecute(button); });
    });
  }
}

void TfrmVistrelMain::btn_RestartDisplayClick() {
  WideText message;
  ShowIfFailed(RestartDisplay(message), message);
}

}  // namespace vistrel
