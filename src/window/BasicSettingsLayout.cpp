// The controls of the Basic Setting page: command set, baud rate, welcome message, brightness.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "window/BasicSettingsPage.h"
#include "window/CodePageCheckNote.h"
#include "window/LayoutHelpers.h"
#include "window/PreviewFeeds.h"
#include "window/RadioGroup.h"

namespace vistrel {
namespace {

// The page fits the window's designed size with every control at its full height.
constexpr int kGroupGap = 5;  // between the groups
constexpr int kRowGap = 3;    // between the welcome group's rows

// The literal "0" matches a field that starts out empty: the handlers that update the counters run
// on textChanged, so nothing writes a count until the text first changes.
QLabel* MakeCounter(const char* name, QWidget* parent) {
  QLabel* counter = MakeLabel(name, "0", parent);
  counter->setStyleSheet(QStringLiteral("color: red;"));
  counter->setMinimumWidth(24);
  return counter;
}

// Builds one label, list and button row. The three come in as children of the page and are moved
// into the group, whose layout then places them. The list alone has a stretch factor, so it takes
// the spare width while label and button keep theirs.
QGroupBox* MakeSettingGroup(const char* name, const char* caption, QLabel* label, QComboBox* list,
                            QPushButton* button, QWidget* page) {
  auto* group = Named<QGroupBox>(name, QString::fromUtf8(caption), page);
  label->setParent(group);
  list->setParent(group);
  button->setParent(group);
  list->setMinimumWidth(170);
  button->setMinimumWidth(90);
  label->setBuddy(list);
  auto* row = new QHBoxLayout(group);
  row->addWidget(label);
  row->addWidget(list, 1);
  row->addSpacing(12);
  row->addWidget(button);
  return group;
}

}  // namespace

// Runs once, from the constructor and before Wire, which connects the buttons and line fields made
// here, so their pointers must be set by the end. The lists stay empty until FillTableLists.
void BasicSettingsPage::Build(const LanguageSwitch& language) {
  QWidget* page = this;
  lab_commandmode = MakeLabel("lab_commandmode", "Command Mode:", page);
  cbb_down_CommandMode = MakeList("cbb_down_CommandMode", page);
  btn_commandSet = MakeButton("btn_commandSet", "Setting", page);
  grp_commandSet = MakeSettingGroup("grp_commandSet", "Command Set", lab_commandmode,
                                    cbb_down_CommandMode, btn_commandSet, page);
  lab_Set_BaudRate = MakeLabel("lab_Set_BaudRate", "Baud Rate:", page);
  cbb_down_BaudRate = MakeList("cbb_down_BaudRate", page);
  btn_baudrateSet = MakeButton("btn_baudrateSet", "Setting", page);
  grp_baudrateSet = MakeSettingGroup("grp_baudrateSet", "Baudrate Set", lab_Set_BaudRate,
                                     cbb_down_BaudRate, btn_baudrateSet, page);

  grp_WelcomeMessage =
      Named<QGroupBox>("grp_WelcomeMessage", QStringLiteral("Welcome Message"), page);
  QWidget* welcome = grp_WelcomeMessage;
  lbl_codepage_welmsg = MakeLabel("lbl_codepage_welmsg", "Code Page:", welcome);
  cbb_CodePage = MakeList("cbb_CodePage", welcome);
  cbb_CodePage->setMinimumWidth(170);
  lbl_codepage_hint_welmsg = MakeLabel("lbl_codepage_hint_welmsg", "(Internal code)", welcome);
  lab_Line1 = MakeLabel("lab_Line1", "Line 1:", welcome);
  edt_line1 = Named<QLineEdit>("edt_line1", welcome);
  edt_line1->setMaxLength(20);
  lbl_mess1_count = MakeCounter("lbl_mess1_count", welcome);
  chk_Scroll1 = Named<QCheckBox>("chk_Scroll1", QStringLiteral("Scroll"), welcome);
  // FinishStartUp hides this box, but hiding leaves the check state alone, and Controls() still
  // hands the box to the settings record.
  chk_Scroll1->setChecked(true);
  lab_Line2 = MakeLabel("lab_Line2", "Line 2:", welcome);
  edt_line2 = Named<QLineEdit>("edt_line2", welcome);
  edt_line2->setMaxLength(60);
  lbl_mess2_count = MakeCounter("lbl_mess2_count", welcome);
  chk_Scroll2 = Named<QCheckBox>("chk_Scroll2", QStringLiteral("Scroll"), welcome);
  chk_Scroll2->setChecked(true);
  btn_welText_center = MakeButton("btn_welText_center", "Center", welcome);
  btn_DownloadSetting = MakeButton("btn_DownloadSetting", "Setting", welcome);
  lbl_codepage_welmsg->setBuddy(cbb_CodePage);
  lab_Line1->setBuddy(edt_line1);
  lab_Line2->setBuddy(edt_line2);

  // Made without a parent, like the button row below; the grid takes ownership of both through
  // addLayout.
  auto* code_page_row = new QHBoxLayout;
  code_page_row->addWidget(cbb_CodePage);
  code_page_row->addSpacing(8);
  code_page_row->addWidget(lbl_codepage_hint_welmsg, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(btn_welText_center);
  buttons->addWidget(btn_DownloadSetting);
  btn_welText_center->setMinimumWidth(90);
  btn_DownloadSetting->setMinimumWidth(90);
  auto* grid = new QGridLayout(welcome);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(kRowGap);
  grid->addWidget(lbl_codepage_welmsg, 0, 0);
  // Spans columns 1 to 3, so the hint can run on above the counter and Scroll columns instead of
  // widening the field column.
  grid->addLayout(code_page_row, 0, 1, 1, 3);
  grid->addWidget(lab_Line1, 1, 0);
  grid->addWidget(edt_line1, 1, 1);
  grid->addWidget(lbl_mess1_count, 1, 2);
  grid->addWidget(chk_Scroll1, 1, 3);
  // The welcome lines are converted with the ANSI code page when no code page row is chosen.
  line1_check_ = new CodePageCheckNote(*edt_line1, *cbb_CodePage, true, "lbl_line1_NotInCodePage",
                                       *welcome, language);
  // The note label is already a child of the welcome group; it only needs a place, directly under
  // the field it reports on.
  grid->addWidget(line1_check_->Note(), 2, 1);
  grid->addWidget(lab_Line2, 3, 0);
  grid->addWidget(edt_line2, 3, 1);
  grid->addWidget(lbl_mess2_count, 3, 2);
  grid->addWidget(chk_Scroll2, 3, 3);
  // Both checks watch the same code page list, so one new choice there affects the notes of both
  // lines.
  line2_check_ = new CodePageCheckNote(*edt_line2, *cbb_CodePage, true, "lbl_line2_NotInCodePage",
                                       *welcome, language);
  grid->addWidget(line2_check_->Note(), 4, 1);
  grid->addLayout(buttons, 5, 0, 1, 4);
  // Only the field column grows with the window.
  grid->setColumnStretch(1, 1);

  rg_brightness =
      Named<RadioGroup>("rg_brightness", QStringLiteral("Brightness adjustment"), 6, page);
  // The steps are uneven, so a percentage cannot be worked out from the row: the fourth item is
  // 100%, where steps of 20 would give 80%.
  rg_brightness->setItems({QStringLiteral("20%"), QStringLiteral("40%"), QStringLiteral("60%"),
                           QStringLiteral("100%")});
  btn_brightness_set = MakeButton("btn_brightness_set", "Setting", page);
  btn_brightness_set->setMinimumWidth(90);

  auto* top = new QHBoxLayout;
  // Equal stretch factors share the spare width evenly between the two groups.
  top->addWidget(grp_commandSet, 1);
  top->addWidget(grp_baudrateSet, 1);
  auto* brightness = new QHBoxLayout;
  brightness->addWidget(rg_brightness, 1);
  // Keeps the button at its own height, level with the bottom edge of the taller radio group.
  brightness->addWidget(btn_brightness_set, 0, Qt::AlignBottom);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 6, 12, 2);
  column->setSpacing(kGroupGap);
  column->addLayout(top);
  column->addWidget(grp_WelcomeMessage);
  column->addLayout(brightness);
  welcome_preview_ = new WelcomePreview(*edt_line1, *edt_line2, *cbb_CodePage, *chk_Scroll2, *page);
  column->addWidget(welcome_preview_->Preview(), 0, Qt::AlignHCenter);
  // Takes up spare height below the preview, so the controls stay together at the top.
  column->addStretch(1);
}

}  // namespace vistrel
