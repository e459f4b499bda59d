#pragma once
// The Display Testing page (tsDisplayTest): the test text in a chosen code page, optionally at a
// row and column, Clear Display, Center, and the seven character-range tests; the code-page note
// under the text and the preview of the display. Typing the service code into the text field
// reveals the service page (serviceCodeEntered).

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vistrel {

class BusyState;
class CodePageCheckNote;
class LanguageSwitch;
class TestTextPreview;

class DisplayTestPage final : public QWidget {
  Q_OBJECT

 public:
  DisplayTestPage(BusyState& busy, const LanguageSwitch& language, QWidget* parent);

  void btn_TextSendClick();
  void btn_ClearDisplayClick();
  void btn_textText_centerClick();
  void edt_TextChange();
  // A range button's test: the hex text of the button's tag, sent as it is.
  void actCodePageTestExecute(QObject* sender);
  // Gives the range buttons their tags and connects them (start-up).
  void actButtonCreatExecute();

  // Start-up: the test code page list (the names as the lists show them).
  void SetCodePageNames(const QStringList& code_pages);
  // The test text's code page follows the CodePage Setting page's code page.
  void SelectTestCodePage(int row);

  const TestTextPreview& Preview() const { return *test_preview_; }

 signals:
  // The test text went out; `replacements` is the log line that names the characters sent as
  // replacements, empty when all fit.
  void textSent(const QString& replacements);
  // The service code was typed (the field is cleared right after).
  void serviceCodeEntered();

 private:
  void Build(const LanguageSwitch& language);

  BusyState& busy_;
  QGroupBox* grp_TestText = nullptr;
  QLabel* lbl_codeage_test = nullptr;
  QComboBox* cbb_codepage_test = nullptr;
  QLabel* lbl_codepage_hint_test = nullptr;
  QLabel* lab_TestContent = nullptr;
  QLineEdit* edt_Text = nullptr;
  QPushButton* btn_textText_center = nullptr;
  QCheckBox* chk_PositionAt = nullptr;
  QLabel* lab_Row = nullptr;
  QSpinBox* ud_Row = nullptr;  // the up-down; its edit field is named edt_Row
  QLineEdit* edt_Row = nullptr;
  QLabel* lab_Column = nullptr;
  QSpinBox* ud_Column = nullptr;  // its edit field is named edt_Column
  QLineEdit* edt_Column = nullptr;
  QPushButton* btn_ClearDisplay = nullptr;
  QPushButton* btn_TextSend = nullptr;
  QGroupBox* grp_Test_InterChar = nullptr;
  QPushButton* btn_203F = nullptr;
  QPushButton* btn_405F = nullptr;
  QPushButton* btn_607F = nullptr;
  QGroupBox* grp_Test_CodePage = nullptr;
  QPushButton* btn_809F = nullptr;
  QPushButton* btn_A0BF = nullptr;
  QPushButton* btn_C0DF = nullptr;
  QPushButton* btn_E0FF = nullptr;
  CodePageCheckNote* test_text_check_ = nullptr;
  TestTextPreview* test_preview_ = nullptr;
};

}  // namespace vistrel
