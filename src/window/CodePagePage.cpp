// The CodePage Setting page: its two groups and Setting, the selection rules that keep the code
// page lists in step, and the character set and code page setting.

#include "window/CodePagePage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/untDefine.h"
#include "protocol/FramedSettings.h"
#include "support/untUtils.h"
#include "window/HandlerWiring.h"
#include "window/HandshakeStep.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/RadioGroup.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// Lets the user choose the display's character set and code page and sends both as one setting.
// Picking a character set also selects the code page its table row names, and either kind of pick
// is announced through codePageSelected so that other lists can follow. The radio group indexes
// serve as row numbers in InterChars and CodePages, so the names must be filled in table order.
// IsRow checks an index before it is used on a table, as a negative or too large one would read
// outside it.
bool IsRow(int index, size_t rows) { return index >= 0 && index < static_cast<int>(rows); }

}  // namespace

CodePagePage::CodePagePage(BusyState& busy, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsCodepageSet"));
  QWidget* page = this;
  rg_Down_InterChar = Named<RadioGroup>("rg_Down_InterChar", QStringLiteral("InterChar"), 5, page);
  rg_Down_CodePage = Named<RadioGroup>("rg_Down_CodePage", QStringLiteral("CodePage"), 5, page);
  btn_DownloadCodePage = MakeButton("btn_DownloadCodePage", "Setting", page);
  btn_DownloadCodePage->setMinimumWidth(90);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btn_DownloadCodePage);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);
  column->addWidget(rg_Down_InterChar);
  column->addWidget(rg_Down_CodePage);
  column->addLayout(buttons);
  column->addStretch(1);

  WireHandler(this, rg_Down_InterChar, &RadioGroup::changed, &CodePagePage::rg_Down_InterCharClick);
  WireHandler(this, rg_Down_CodePage, &RadioGroup::changed, &CodePagePage::rg_Down_CodePageClick);
  // Sending blocks the thread, so this button is wired with the busy state; the radio groups need
  // only plain handlers.
  WireBlocking(this, busy, btn_DownloadCodePage, &CodePagePage::btn_DownloadCodePageClick);
}

void CodePagePage::SetCodePageNames(const QStringList& code_pages) {
  rg_Down_CodePage->setItems(code_pages);
}

// The selected row is read before the names are replaced and set again afterwards. Rows keep their
// table order in every language, so row 2 stays chosen under its new name.
void CodePagePage::SetInterCharNames(UiLanguage language) {
  const int selected = rg_Down_InterChar->itemIndex();
  QStringList names;
  for (const auto& row : InterChars) names << TrimmedQ(InterCharName(row, language));
  rg_Down_InterChar->setItems(names);
  rg_Down_InterChar->setItemIndex(selected);
}

void CodePagePage::FollowCodePageSelection() {
  emit codePageSelected(rg_Down_CodePage->itemIndex());
}

void CodePagePage::rg_Down_InterCharClick() {
  const int row = rg_Down_InterChar->itemIndex();
  if (!IsRow(row, InterChars.size())) return;
  const int last = LastRow(CodePages);
  // Looks the row up by code page number, as the two tables have separate row numbering. This
  // replaces a code page picked by hand earlier.
  rg_Down_CodePage->setItemIndex(IndexOfCodePage(CodePages, last, InterChars[row].SetCodePageNo));
  FollowCodePageSelection();
}

// The link runs one way: a code page picked here leaves the character set as it is.
void CodePagePage::rg_Down_CodePageClick() { FollowCodePageSelection(); }

void CodePagePage::btn_DownloadCodePageClick() {
  const int char_row = rg_Down_InterChar->itemIndex();
  const int page_row = rg_Down_CodePage->itemIndex();
  if (!IsRow(char_row, InterChars.size()) || !IsRow(page_row, CodePages.size())) {
    // A refusal in the interface language: nothing is sent without a table row.
    ShowMessageBox(ToWide(InterfaceText("txt_NoCharSetOrCodePage")), kBoxIconWarning);
    return;
  }
  // Comes after the row check, so a refused click does not even start a handshake.
  HandshakeStep();
  // The character set first; when it fails, the code page is not sent.
  SettingValues values;
  // Each number is cut to one byte: 255 is the largest that survives, and 256 would become 0.
  values.inter_char = static_cast<uint8_t>(InterChars[char_row].InterCharNo);
  values.code_page = static_cast<uint8_t>(CodePages[page_row].CodePageNoNew);
  WideText message;
  if (SendFramedSetting(FramedSetting::kCharacterSetAndCodePage, values, message)) {
    ShowMessageBox(u"Done!", kBoxIconInformation);
  } else {
    ShowMessageBox(message, kBoxIconError);
  }
}

}  // namespace vistrel
