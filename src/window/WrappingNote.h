#pragma once
// A short note in a fixed height (the port bar's note beside Detect): its text wraps at word
// boundaries into as many lines as the height holds (what is in brackets, a command to type, on one
// line), and where the text needs more, the note draws
// it smaller, down to kSmallestPixels, until all of it fits. Only a text too long even then ends in
// an ellipsis; the tooltip always holds all of it. The label's text stays the whole text.

#include <QLabel>
#include <QStringList>

namespace vistrel {

class WrappingNote final : public QLabel {
 public:
  static constexpr int kSmallestPixels = 8;

  // Two lines of the note's own font high.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The lines drawn in the note's present size, and whether they hold the whole text.
  struct Layout {
    QFont font;
    QStringList lines;
    bool whole = true;
  };
  Layout LaidOut() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TwoLines() const;
};

}  // namespace vistrel
