/*
 * Compares a field's text with the code page picked in a list and words the result twice: as a red
 * note under the field and as a line for the log. Both wordings come from the same list lookup and
 * the same search for lacking characters, so equal input names equal characters. No result is
 * kept: a change of text, list row or language reads the field and the list again, and so does a
 * request for the log line.
 */
#include "window/CodePageCheckNote.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "catalogue/untDefine.h"
#include "support/CodePageCheck.h"
#include "support/SystemLocale.h"
#include "window/InterfaceLanguage.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// The lacking characters joined by blanks, or empty.
QString LackingCharacters(const QString& text, const CheckedCodePage& code_page) {
  if (code_page.windows_code_page == 0 || text.isEmpty()) return {};
  return ToQ(JoinCharacters(CharactersNotInCodePage(ToWide(text), code_page.windows_code_page)));
}

}  // namespace

CheckedCodePage CodePageOfList(const QComboBox& list, bool ansi_without_row) {
  const int row = list.currentIndex();
  // The row indexes CodePages directly, so the list has to hold the table's rows in table order.
  // Qt's -1 for no selection falls through.
  if (row >= 0 && row < static_cast<int>(CodePages.size())) {
    return {CodePages[row].CodePageName, TrimmedQ(CodePages[row].DisplayName)};
  }
  if (!ansi_without_row) return {};
  // An ANSI code page of 1252, for example, is named CP1252.
  const int ansi = SystemAnsiCodePage();
  return {ansi, QStringLiteral("CP%1").arg(ansi)};
}

QString NotInCodePageText(const QString& text, const CheckedCodePage& code_page) {
  const QString lacking = LackingCharacters(text, code_page);
  if (lacking.isEmpty()) return {};
  return InterfaceText("txt_NotInCodePage").arg(code_page.name, lacking);
}

QString ReplacementsLogText(const QString& text, const CheckedCodePage& code_page) {
  const QString lacking = LackingCharacters(text, code_page);
  if (lacking.isEmpty()) return {};
  return InterfaceText("txt_SentAsReplacements").arg(code_page.name, lacking);
}

CodePageCheckNote::CodePageCheckNote(QLineEdit& field, QComboBox& code_pages, bool ansi_without_row,
                                     const char* note_name, QWidget& parent,
                                     const LanguageSwitch& language)
    : QObject(&parent),
      field_(field),
      code_pages_(code_pages),
      ansi_without_row_(ansi_without_row),
      note_(new QLabel(&parent)) {
  note_->setObjectName(QString::fromLatin1(note_name));
  note_->setStyleSheet(QStringLiteral("color: #c00000;"));
  note_->setTextFormat(Qt::PlainText);
  note_->setMinimumHeight(note_->fontMetrics().height());  // the page does not jump as it fills
  connect(&field_, &QLineEdit::textChanged, this, &CodePageCheckNote::Refresh);
  connect(&code_pages_, &QComboBox::currentIndexChanged, this, &CodePageCheckNote::Refresh);
  connect(&language, &LanguageSwitch::applied, this, &CodePageCheckNote::Refresh);
  // The signals report later changes only, so text already in the field is checked here.
  Refresh();
}

void CodePageCheckNote::Refresh() {
  note_->setText(NotInCodePageText(field_.text(), CodePageOfList(code_pages_, ansi_without_row_)));
}

QString CodePageCheckNote::ReplacementsLogLine() const {
  return ReplacementsLogText(field_.text(), CodePageOfList(code_pages_, ansi_without_row_));
}

}  // namespace vistrel
