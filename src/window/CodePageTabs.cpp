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
#include "display/untVFD.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/InterfaceLanguage.h"
#include "window/RadioGroup.h"
#include "window/VistrelMain.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// The range tests: 0B, 16 codes, four blanks, the next 16 codes, four blanks.
struct RangeTest {
  int tag;
  const char* hex;
};
constexpr std::array<RangeTest, 7> kRangeTests{{
    {101, "0B202122232425262728292a2b2c2d2e2f20202020303132333435363738393a3b3c3d3e3f20202020"},
    {102, "0B404142434445464748494a4b4c4d4e4f20202020505152535455565758595a5b5c5d5e5f20202020"},
    {103, "0B606162636465666768696a6b6c6d6e6f20202020707172737475767778797a7b7c7d7e7f20202020"},
    {201, "0B808182838485868788898a8b8c8d8e8f20202020909192939495969798999a9b9c9d9e9f20202020"},
    {202, "0Ba0a1a2a3a4a5a6a7a8a9aaabacadaeaf20202020b0b1b2b3b4b5b6b7b8b9babbbcbdbebf20202020"},
    {203, "0Bc0c1c2c3c4c5c6c7c8c9cacbcccdcecf20202020d0d1d2d3d4d5d6d7d8d9dadbdcdddedf20202020"},
    {204, "0Be0e1e2e3e4e5e6e7e8e9eaebecedeeef20202020f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff20202020"},
}};

ByteString RangeTestHex(int tag) {
  for (const RangeTest& test : kRangeTests) {
    if (test.tag == tag) return test.hex;
  }
  return {};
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
  cbb_CodePage->setCurrentIndex(rg_Down_CodePage->itemIndex());
  cbb_codepage_test->setCurrentIndex(rg_Down_CodePage->itemIndex());
}

void TfrmVistrelMain::rg_Down_InterCharClick() {
  const int row = rg_Down_InterChar->itemIndex();
  if (!IsRow(row, InterChars.size())) return;
  const int last = LastRow(CodePages);
  rg_Down_CodePage->setItemIndex(IndexOfCodePage(CodePages, last, InterChars[row].SetCodePageNo));
  FollowCodePageSelection();
}

void TfrmVistrelMain::rg_Down_CodePageClick() { FollowCodePageSelection(); }

void TfrmVistrelMain::btn_DownloadCodePageClick() {
  const int char_row = rg_Down_InterChar->itemIndex();
  const int page_row = rg_Down_CodePage->itemIndex();
  if (!IsRow(char_row, InterChars.size()) || !IsRow(page_row, CodePages.size())) {
    ShowRefusal("txt_NoCharSetOrCodePage");
    return;
  }
  HandshakeStep();
  const auto n = static_cast<uint8_t>(InterChars[char_row].InterCharNo);
  const auto p = static_cast<uint8_t>(CodePages[page_row].CodePageNoNew);
  WideText message;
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
  const ByteString bytes = WideToCodePage(ToWide(edt_Text->text()), CodePages[row].CodePageName);
  WideText message;
  bool ok = false;
  if (chk_PositionAt->isChecked()) {
    ok = DisplayTextAt(static_cast<uint8_t>(ud_Row->value()),
                       static_cast<uint8_t>(ud_Column->value()), bytes, message);
  } else {
    ok = DisplayText(bytes, message);
  }
  ShowIfFailed(ok, message);
}

void TfrmVistrelMain::btn_ClearDisplayClick() {
  WideText message;
  ShowIfFailed(ClearDisplay(0, message), message);
}

void TfrmVistrelMain::btn_textText_centerClick() {
  edt_Text->setText(ToQ(CenteredText(ToWide(edt_Text->text()), kDisplayColumns)));
}

// The code has done its work once the page shows: it leaves the field, so Display Text can
// never put it on the customer's side of the display.
void TfrmVistrelMain::edt_TextChange() {
  if (ToWide(edt_Text->text()) == Config().service_code) {
    PageControl1->setTabVisible(PageControl1->indexOf(tsDownloadFile), true);
    edt_Text->clear();
  }
}

void TfrmVistrelMain::actCodePageTestExecute(QObject* sender) {
  const int tag = sender != nullptr ? sender->property("tag").toInt() : 0;
  WideText message;
  ShowIfFailed(SendRawBytes(HexToBytes(RangeTestHex(tag)), message), message);
}

void TfrmVistrelMain::actButtonCreatExecute() {
  const std::array<QPushButton*, 7> buttons{btn_203F, btn_405F, btn_607F, btn_809F,
                                            btn_A0BF, btn_C0DF, btn_E0FF};
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* button = buttons[i];
    button->setProperty("tag", kRangeTests[i].tag);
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
