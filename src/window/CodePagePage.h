#pragma once
// The CodePage Setting page (tsCodepageSet): the international character set and the code page,
// sent to the display after the handshake. Choosing a character set chooses its code page; the
// code page chosen here is reported (codePageSelected), and the welcome message's and the test
// text's code page lists follow it.

#include <QStringList>
#include <QWidget>

#include "support/UiLanguage.h"

class QPushButton;

namespace vistrel {

class BusyState;
class RadioGroup;

class CodePagePage final : public QWidget {
  Q_OBJECT

 public:
  CodePagePage(BusyState& busy, QWidget* parent);

  void rg_Down_InterCharClick();
  void rg_Down_CodePageClick();
  void btn_DownloadCodePageClick();

  // Start-up: the code page group's items (the names as the lists show them).
  void SetCodePageNames(const QStringList& code_pages);
  // The language step: the character-set names in the language, the selection kept.
  void SetInterCharNames(UiLanguage language);

  // The groups the settings record reads and sets.
  RadioGroup& InterCharGroup() const { return *rg_Down_InterChar; }
  RadioGroup& CodePageGroup() const { return *rg_Down_CodePage; }

 signals:
  // The code page group's selection (a row of CodePages, or -1), as it is to be followed.
  void codePageSelected(int row);

 private:
  void FollowCodePageSelection();

  RadioGroup* rg_Down_InterChar = nullptr;
  RadioGroup* rg_Down_CodePage = nullptr;
  QPushButton* btn_DownloadCodePage = nullptr;
};

}  // namespace vistrel
