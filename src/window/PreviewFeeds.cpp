#include "window/PreviewFeeds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include "catalogue/untDefine.h"
#include "support/untPublic.h"
#include "support/untUtils.h"
#include "window/CenteredText.h"
#include "window/CodePageCheckNote.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

constexpr int kCells = DisplayPreview::kRows * DisplayPreview::kColumns;

// The text's bytes as they go out; no text sends no characters.
ByteString BytesOf(const QString& text, const CheckedCodePage& code_page) {
  if (text.isEmpty() || code_page.windows_code_page == 0) return {};
  return WideToCodePage(ToWide(text), code_page.windows_code_page);
}

// The code page's font name: the chosen row, else CP437's.
QString FontOf(const CheckedCodePage& code_page, const QComboBox& list) {
  const int row = list.currentIndex();
  if (row >= 0 && row < static_cast<int>(CodePages.size())) return code_page.name;
  return QStringLiteral("CP437");
}

// A line padded to its width and converted, as DisplayInfoChange does.
ByteString WelcomeBytes(const QLineEdit& line, int width, const CheckedCodePage& code_page) {
  return WideToCodePage(PadRight(ToWide(line.text()), width, u' '), code_page.windows_code_page);
}

// The two rows of cells as text, as the display shows them.
QString RowsText(const ByteString& cells, const CheckedCodePage& code_page) {
  const int windows_code_page =
      code_page.windows_code_page != 0 ? code_page.windows_code_page : 437;
  QStringList rows;
  for (int row = 0; row < DisplayPreview::kRows; ++row) {
    const ByteString bytes =
        cells.substr(static_cast<size_t>(row * DisplayPreview::kColumns), DisplayPreview::kColumns);
    rows << ToQ(CodePageToWide(bytes, windows_code_page)).trimmed();
  }
  return rows.join(QLatin1Char('\n'));
}

}  // namespace

TestTextPreview::TestTextPreview(QLineEdit& text, QComboBox& code_pages, QCheckBox& position_at,
                                 QSpinBox& row, QSpinBox& column, QWidget& parent)
    : QObject(&parent),
      text_(text),
      code_pages_(code_pages),
      position_at_(position_at),
      row_(row),
      column_(column),
      preview_(new DisplayPreview(&parent)) {
  preview_->setObjectName(QStringLiteral("pnl_TestPreview"));
  connect(&text_, &QLineEdit::textChanged, this, &TestTextPreview::Refresh);
  connect(&code_pages_, &QComboBox::currentIndexChanged, this, &TestTextPreview::Refresh);
  connect(&position_at_, &QCheckBox::toggled, this, &TestTextPreview::Refresh);
  connect(&row_, &QSpinBox::valueChanged, this, &TestTextPreview::Refresh);
  connect(&column_, &QSpinBox::valueChanged, this, &TestTextPreview::Refresh);
  Refresh();
}

void TestTextPreview::Refresh() {
  const CheckedCodePage code_page = CodePageOfList(code_pages_, false);
  preview_->SetCodePage(FontOf(code_page, code_pages_));
  // A clear screen, the cursor at the position (or home), then the bytes one cell each; after
  // the last cell of the second row the display goes on at the first cell of the first.
  ByteString cells(kCells, ' ');
  int at = 0;
  if (position_at_.isChecked()) {
    at = (row_.value() - 1) * DisplayPreview::kColumns + (column_.value() - 1);
  }
  for (const char byte : BytesOf(text_.text(), code_page)) {
    cells[static_cast<size_t>(at)] = byte;
    at = (at + 1) % kCells;
  }
  preview_->SetRows({cells.substr(0, DisplayPreview::kColumns),
                     cells.substr(DisplayPreview::kColumns, DisplayPreview::kColumns)});
  preview_->SetTextAlternative(RowsText(cells, code_page));
}

WelcomePreview::WelcomePreview(QLineEdit& line1, QLineEdit& line2, QComboBox& code_pages,
                               QCheckBox& scroll2, QWidget& parent)
    : QObject(&parent),
      line1_(line1),
      line2_(line2),
      code_pages_(code_pages),
      scroll2_(scroll2),
      preview_(new DisplayPreview(&parent)),
      timer_(new QTimer(this)) {
  preview_->setObjectName(QStringLiteral("pnl_WelcomePreview"));
  timer_->setInterval(kScrollStepMs);
  connect(timer_, &QTimer::timeout, this, &WelcomePreview::Step);
  connect(&line1_, &QLineEdit::textChanged, this, &WelcomePreview::Refresh);
  connect(&line2_, &QLineEdit::textChanged, this, &WelcomePreview::Refresh);
  connect(&code_pages_, &QComboBox::currentIndexChanged, this, &WelcomePreview::Refresh);
  connect(&scroll2_, &QCheckBox::toggled, this, [this] {
    offset_ = 0;
    Refresh();
  });
  Refresh();
}

void WelcomePreview::Refresh() {
  const CheckedCodePage code_page = CodePageOfList(code_pages_, true);
  preview_->SetCodePage(FontOf(code_page, code_pages_));
  const ByteString line1 = WelcomeBytes(line1_, kLine1Width, code_page);
  ByteString line2 = WelcomeBytes(line2_, kLine2Width, code_page);
  line2.resize(kLine2Width, ' ');
  // Scrolling, the second row is a window of twenty that runs round the sixty characters.
  const ByteString round = line2 + line2;
  preview_->SetRows({line1, round.substr(static_cast<size_t>(offset_), DisplayPreview::kColumns)});
  // The lines whole, not the scrolling window of the moment.
  preview_->SetTextAlternative(line1_.text().trimmed() + QLatin1Char('\n') +
                               line2_.text().trimmed());
  if (scroll2_.isChecked() && !timer_->isActive()) timer_->start();
  if (!scroll2_.isChecked()) timer_->stop();
}

void WelcomePreview::Step() {
  offset_ = (offset_ + 1) % kLine2Width;
  Refresh();
}

}  // namespace vistrel
