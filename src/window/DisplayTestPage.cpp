// The handlers of the Display Testing page: the test text, Clear Display, Center, the seven
// character-range tests and the service code.

#include "window/DisplayTestPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVariant>
#include <array>

#include "catalogue/untDefine.h"
#include "display/RangeTests.h"
#include "display/untVFD.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/CodePageCheckNote.h"
#include "window/HandlerWiring.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// A tag without a test gives an empty text, so callers need no null check.
ByteString RangeTestHex(int tag) {
  const RangeTest* test = RangeTestOfTag(tag);
  return test != nullptr ? ByteString(test->hex) : ByteString();
}

void ShowIfFailed(bool ok, const WideText& message) {
  if (!ok) ShowMessageBox(message, kBoxIconError);
}

}  // namespace

DisplayTestPage::DisplayTestPage(BusyState& busy, const LanguageSwitch& language, QWidget* parent)
    : QWidget(parent), busy_(busy) {
  setObjectName(QStringLiteral("tsDisplayTest"));
  // Build has to come before the wiring, because the buttons and the text field are null until it
  // has run.
  Build(language);
  WireBlocking(this, busy, btn_TextSend, &DisplayTestPage::btn_TextSendClick);
  WireBlocking(this, busy, btn_ClearDisplay, &DisplayTestPage::btn_ClearDisplayClick);
  WireHandler(this, btn_textText_center, &QPushButton::clicked,
              &DisplayTestPage::btn_textText_centerClick);
  WireHandler(this, edt_Text, &QLineEdit::textChanged, &DisplayTestPage::edt_TextChange);
}

void DisplayTestPage::SetCodePageNames(const QStringList& code_pages) {
  cbb_codepage_test->clear();
  cbb_codepage_test->addItems(code_pages);
}

void DisplayTestPage::SelectTestCodePage(int row) { cbb_codepage_test->setCurrentIndex(row); }

void DisplayTestPage::btn_TextSendClick() {
  const int row = cbb_codepage_test->currentIndex();
  // The current index is -1 while the list is empty or has no selection; the upper check keeps the
  // table access below in range.
  if (row < 0 || row >= static_cast<int>(CodePages.size())) {
    // A refusal in the interface language: nothing is sent without a table row.
    ShowMessageBox(ToWide(InterfaceText("txt_NoTestCodePage")), kBoxIconWarning);
    return;
  }
  // The list's rows stand in the same order as CodePages, so the row picks the code page the text
  // is converted to.
  const ByteString bytes = WideToCodePage(ToWide(edt_Text->text()), CodePages[row].CodePageName);
  WideText message;
  bool ok = false;
  if (chk_PositionAt->isChecked()) {
    // The casts lose nothing, as the up-downs are limited to 1 to 2 and 1 to 20.
    ok = DisplayTextAt(static_cast<uint8_t>(ud_Row->value()),
                       static_cast<uint8_t>(ud_Column->value()), bytes, message);
  } else {
    ok = DisplayText(bytes, message);
  }
  // Only a text that went out is reported; after a failure the user sees the message box alone.
  if (ok) emit textSent(test_text_check_->ReplacementsLogLine());
  ShowIfFailed(ok, message);
}

void DisplayTestPage::btn_ClearDisplayClick() {
  WideText message;
  ShowIfFailed(ClearDisplay(0, message), message);
}

void DisplayTestPage::btn_textText_centerClick() {
  // Setting the field fires textChanged, so edt_TextChange also runs on the centred text.
  edt_Text->setText(ToQ(CenteredText(ToWide(edt_Text->text()), kDisplayColumns)));
}

// The code has done its work once the page shows: it leaves the field, so Display Text can
// never put it on the customer's side of the display.
void DisplayTestPage::edt_TextChange() {
  // The copy has to outlive the view made from it on the next line, since the view does not own
  // the characters.
  const QString typed = edt_Text->text();
  if (IsServiceCode(std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()),
                                        static_cast<size_t>(typed.size())))) {
    emit serviceCodeEntered();
    // Emptying the field fires textChanged and brings this handler round once more, now with an
    // empty text.
    edt_Text->setText(QString());  // unlike clear(), keeps no undo step that holds the code
  }
}

void DisplayTestPage::actCodePageTestExecute(QObject* sender) {
  // A null sender, or one that was never given a tag, ends up as tag 0.
  const int tag = sender != nullptr ? sender->property("tag").toInt() : 0;
  WideText message;
  ShowIfFailed(SendRawBytes(HexToBytes(RangeTestHex(tag)), message), message);
}

void DisplayTestPage::actButtonCreatExecute() {
  // Buttons and tests are paired by index, so this order has to follow that of kRangeTests; a swap
  // would make a button send another range.
  const std::array<QPushButton*, kRangeTests.size()> buttons{btn_203F, btn_405F, btn_607F, btn_809F,
                                                             btn_A0BF, btn_C0DF, btn_E0FF};
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton* button = buttons[i];
    button->setProperty("tag", kRangeTests[i].tag);
    // Dropping the earlier connection first lets this be called again without one click sending
    // the test twice.
    disconnect(button, &QPushButton::clicked, this, nullptr);
    connect(button, &QPushButton::clicked, this, [this, button] {
      RunBlocking(busy_, button, [this, button] { actCodePageTestExecute(button); });
    });
  }
}

}  // namespace vistrel
