#pragma once
// The code-page check under a text field: a note that names the characters the chosen code page
// cannot hold ("Not in CP437: 你 好"), kept up to date as the person types or picks another code
// page, and the log line that says which characters went out as replacements. It only tells:
// the text is sent as it always is.

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vistrel {

class LanguageSwitch;

// The code page a text is converted with: a row of the CodePages table.
struct CheckedCodePage {
  int windows_code_page = 0;  // 0: none chosen, nothing is checked
  QString name;               // as the list shows it, "CP437"
};

// The row chosen in a code page list; without a row, the system ANSI code page when
// `ansi_without_row` (as the welcome lines are converted), else none.
CheckedCodePage CodePageOfList(const QComboBox& list, bool ansi_without_row);

// "Not in CP437: 你 好" in the interface language; empty when every character fits.
QString NotInCodePageText(const QString& text, const CheckedCodePage& code_page);
// "Sent as replacements (not in CP437): 你 好" for the log; empty when every character fits.
QString ReplacementsLogText(const QString& text, const CheckedCodePage& code_page);

class CodePageCheckNote : public QObject {
  Q_OBJECT

 public:
  // Watches the field, the code page list and the interface language; the note label is made as
  // a child of `parent` (named note_name) for the page's layout to place.
  CodePageCheckNote(QLineEdit& field, QComboBox& code_pages, bool ansi_without_row,
                    const char* note_name, QWidget& parent, const LanguageSwitch& language);

  QLabel* Note() const { return note_; }
  // Re-reads the field and the list (also when the interface language changes).
  void Refresh();
  // The log line for the field's current text; empty when every character fits.
  QString ReplacementsLogLine() const;

 private:
  QLineEdit& field_;
  QComboBox& code_pages_;
  bool ansi_without_row_;
  QLabel* note_;
};

}  // namespace vistrel
