// The controls of the Display Testing page.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "window/CodePageCheckNote.h"
#include "window/DisplayTestPage.h"
#include "window/LayoutHelpers.h"
#include "window/PreviewFeeds.h"

namespace vistrel {
namespace {

constexpr int kLabelGap = 8;  // between a label and its control
constexpr int kPairGap = 16;  // between one label-and-control pair and the next
// The page fits the window's designed size with every control at its full height.
constexpr int kGroupGap = 5;  // between the groups
constexpr int kRowGap = 3;    // between the test text group's rows

// An up-down with its edit field; the edit carries its own name so both names can be found.
QSpinBox* MakeUpDown(const char* name, const char* edit_name, int maximum, QWidget* parent,
                     QLineEdit*& edit) {
  // Values count from 1, as rows and columns do on this page, and the maximum is the last one
  // allowed.
  QSpinBox* updown = Named<QSpinBox>(name, parent);
  updown->setRange(1, maximum);
  updown->setValue(1);
  updown->setMinimumWidth(70);
  // The spin box makes its own line edit, so it is looked up among the children and stays owned by
  // the spin box; the caller gets only a pointer to it.
  edit = updown->findChild<QLineEdit*>();
  edit->setObjectName(QString::fromLatin1(edit_name));
  return updown;
}

QGroupBox* MakeButtonGroup(const char* name, const char* caption,
                           std::initializer_list<QPushButton*> buttons, QWidget* page) {
  auto* group = Named<QGroupBox>(name, QString::fromUtf8(caption), page);
  auto* row = new QHBoxLayout(group);
  for (QPushButton* button : buttons) {
    // The buttons arrive as children of the page and are moved into the group, which then owns
    // them and shows them inside its frame.
    button->setParent(group);
    button->setMinimumWidth(170);
    row->addWidget(button);
  }
  // The stretch takes the spare width, so the buttons stay at the left and rows with three and
  // four buttons line up.
  row->addStretch(1);
  return group;
}

}  // namespace

// Makes each control before anything that refers to it: the code page note and the preview take
// references to the controls, so they can only be built once those exist. Ownership goes through
// the Qt parents, and the members are plain pointers into that tree. Signals are connected
// elsewhere, after this has run.
void DisplayTestPage::Build(const LanguageSwitch& language) {
  QWidget* page = this;
  grp_TestText = Named<QGroupBox>("grp_TestText", QStringLiteral("Test Text"), page);
  QWidget* text = grp_TestText;
  lbl_codeage_test = MakeLabel("lbl_codeage_test", "Code Page:", text);
  // The controls of this group are made in reading order, since Qt's default Tab order follows the
  // order of creation.
  cbb_codepage_test = MakeList("cbb_codepage_test", text);
  cbb_codepage_test->setMinimumWidth(170);
  lbl_codepage_hint_test = MakeLabel("lbl_codepage_hint_test", "(Internal code)", text);
  lab_TestContent = MakeLabel("lab_TestContent", "Text:", text);
  edt_Text = Named<QLineEdit>("edt_Text", QStringLiteral("1234567890ABCDEFGHIJ"), text);
  // Twenty characters is one row of the display, and the sample text above fills it exactly.
  edt_Text->setMaxLength(20);
  btn_textText_center = MakeButton("btn_textText_center", "Center", text);
  chk_PositionAt = Named<QCheckBox>("chk_PositionAt", QStringLiteral("Position at"), text);
  lab_Row = MakeLabel("lab_Row", "Row:", text);
  // The limits match the display's two rows and twenty columns, so a position that it lacks cannot
  // be entered.
  ud_Row = MakeUpDown("ud_Row", "edt_Row", 2, text, edt_Row);
  lab_Column = MakeLabel("lab_Column", "Column:", text);
  ud_Column = MakeUpDown("ud_Column", "edt_Column", 20, text, edt_Column);
  btn_ClearDisplay = MakeButton("btn_ClearDisplay", "Clear Display", text);
  btn_TextSend = MakeButton("btn_TextSend", "Display Text", text);
  // A buddy gives a label's shortcut key, if its caption has one, a control to move the focus to.
  lbl_codeage_test->setBuddy(cbb_codepage_test);
  lab_TestContent->setBuddy(edt_Text);
  lab_Row->setBuddy(ud_Row);
  lab_Column->setBuddy(ud_Column);
  for (QPushButton* button : {btn_textText_center, btn_ClearDisplay, btn_TextSend}) {
    button->setMinimumWidth(120);
  }

  auto* code_page_row = new QHBoxLayout;
  code_page_row->addWidget(cbb_codepage_test);
  code_page_row->addSpacing(8);
  code_page_row->addWidget(lbl_codepage_hint_test, 1);
  auto* text_row = new QHBoxLayout;
  text_row->setSpacing(10);
  text_row->addWidget(edt_Text, 1);
  text_row->addWidget(btn_textText_center);
  // Each label keeps a gap to its up-down, and each pair a wider one to the next.
  auto* position_row = new QHBoxLayout;
  position_row->setSpacing(kLabelGap);
  position_row->addWidget(chk_PositionAt);
  position_row->addSpacing(kPairGap);
  position_row->addWidget(lab_Row);
  position_row->addWidget(ud_Row);
  position_row->addSpacing(kPairGap);
  position_row->addWidget(lab_Column);
  position_row->addWidget(ud_Column);
  position_row->addStretch(1);
  auto* button_row = new QHBoxLayout;
  button_row->setSpacing(10);
  button_row->addStretch(1);
  button_row->addWidget(btn_ClearDisplay);
  button_row->addWidget(btn_TextSend);
  auto* grid = new QGridLayout(text);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(kRowGap);
  grid->addWidget(lbl_codeage_test, 0, 0);
  grid->addLayout(code_page_row, 0, 1);
  grid->addWidget(lab_TestContent, 1, 0);
  grid->addLayout(text_row, 1, 1);
  // The note watches the text field and the code page list, and sits in the row right under the
  // text, in the same column.
  test_text_check_ = new CodePageCheckNote(*edt_Text, *cbb_codepage_test, false,
                                           "lbl_Text_NotInCodePage", *text, language);
  grid->addWidget(test_text_check_->Note(), 2, 1);
  // The position and button rows span both grid columns, so their contents are not pushed right by
  // the label column.
  grid->addLayout(position_row, 3, 0, 1, 2);
  grid->addLayout(button_row, 4, 0, 1, 2);
  // Spare width goes to the controls, and the labels keep their natural width.
  grid->setColumnStretch(1, 1);

  // Each range button covers 32 codes, so three of them span 0x20 to 0x7F and the four below span
  // 0x80 to 0xFF. They do nothing until actButtonCreatExecute gives them their tags and connects
  // them.
  btn_203F = MakeButton("btn_203F", "InterChar 0x20~0x3F", page);
  btn_405F = MakeButton("btn_405F", "InterChar 0x40~0x5F", page);
  btn_607F = MakeButton("btn_607F", "InterChar 0x60~0x7F", page);
  grp_Test_InterChar =
      MakeButtonGroup("grp_Test_InterChar", "InterChar", {btn_203F, btn_405F, btn_607F}, page);
  btn_809F = MakeButton("btn_809F", "CodePage 0x80~0x9F", page);
  btn_A0BF = MakeButton("btn_A0BF", "CodePage 0xA0~0xBF", page);
  btn_C0DF = MakeButton("btn_C0DF", "CodePage 0xC0~0xDF", page);
  btn_E0FF = MakeButton("btn_E0FF", "CodePage 0xE0~0xFF", page);
  grp_Test_CodePage = MakeButtonGroup("grp_Test_CodePage", "CodePage",
                                      {btn_809F, btn_A0BF, btn_C0DF, btn_E0FF}, page);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 6, 12, 2);
  column->setSpacing(kGroupGap);
  column->addWidget(grp_TestText);
  test_preview_ = new TestTextPreview(*edt_Text, *cbb_codepage_test, *chk_PositionAt, *ud_Row,
                                      *ud_Column, *page);
  // The preview has a fixed size, so it is centred and not stretched to the page's width.
  column->addWidget(test_preview_->Preview(), 0, Qt::AlignHCenter);
  column->addWidget(grp_Test_InterChar);
  column->addWidget(grp_Test_CodePage);
  // Spare height collects at the bottom and the groups stay together at the top.
  column->addStretch(1);
}

}  // namespace vistrel
