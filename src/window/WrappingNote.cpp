#include "window/WrappingNote.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace vistrel {
namespace {

// What is in brackets (a command to type) stays on one line: its blanks do not break, nor do its
// hyphens (a word joiner after each; it takes no room).
QString BracketsKeptWhole(const QString& text) {
  QString kept;
  int depth = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('(') || c == QChar(0xFF08)) ++depth;  // and the full-width brackets
    if ((c == QLatin1Char(')') || c == QChar(0xFF09)) && depth > 0) --depth;
    if (depth > 0 && c == QLatin1Char(' ')) {
      kept += QChar(0x00A0);
    } else {
      kept += c;
      if (depth > 0 && c == QLatin1Char('-')) kept += QChar(0x2060);
    }
  }
  return kept;
}

// The text wrapped into lines of the width; empty when it needs more than `most` lines.
QStringList Wrapped(const QString& whole, const QFont& font, int width, int most) {
  const QString text = BracketsKeptWhole(whole);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength())
                 .trimmed()
                 .replace(QChar(0x00A0), QLatin1Char(' '))
                 .remove(QChar(0x2060));
  }
  layout.endLayout();
  if (lines.size() > most) return {};
  return lines;
}

int PixelsOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return QFontMetrics(font).height();
}

}  // namespace

int WrappingNote::TwoLines() const { return 2 * QFontMetrics(font()).lineSpacing(); }

QSize WrappingNote::sizeHint() const { return {QLabel::sizeHint().width(), TwoLines()}; }

QSize WrappingNote::minimumSizeHint() const { return {0, TwoLines()}; }

WrappingNote::Layout WrappingNote::LaidOut() const {
  const QRect area = contentsRect();
  Layout result{font(), {}, true};
  if (text().isEmpty() || area.width() <= 0) return result;
  for (int pixels = PixelsOf(font()); pixels >= kSmallestPixels; --pixels) {
    QFont smaller = font();
    smaller.setPixelSize(pixels);
    const int most = std::max(1, area.height() / QFontMetrics(smaller).lineSpacing());
    const QStringList lines = Wrapped(text(), smaller, area.width(), most);
    if (!lines.isEmpty()) return {smaller, lines, true};
  }
  // Too long even in the smallest size: as many lines as fit, the last one cut with an ellipsis.
  result.font.setPixelSize(kSmallestPixels);
  const QFontMetrics metrics(result.font);
  const int most = std::max(1, area.height() / metrics.lineSpacing());
  QStringList lines = Wrapped(text(), result.font, area.width(), 1000);
  const QString rest = lines.mid(most - 1).join(QLatin1Char(' '));
  lines = lines.mid(0, most - 1);
  lines << metrics.elidedText(rest, Qt::ElideRight, area.width());
  return {result.font, lines, false};
}

void WrappingNote::paintEvent(QPaintEvent*) {
  const Layout layout = LaidOut();
  const QRect area = contentsRect();
  const QFontMetrics metrics(layout.font);
  QPainter painter(this);
  painter.setFont(layout.font);
  painter.setPen(palette().color(foregroundRole()));
  const int spacing = metrics.lineSpacing();
  const int top =
      area.top() + (area.height() - static_cast<int>(layout.lines.size()) * spacing) / 2;
  for (int i = 0; i < layout.lines.size(); ++i) {
    painter.drawText(QRect(area.left(), top + i * spacing, area.width(), spacing),
                     Qt::AlignLeft | Qt::AlignVCenter, layout.lines[i]);
  }
}

}  // namespace vistrel
