#pragma once
// What the display preview shows, fed from the pages as the person types:
// - TestTextPreview: the Display Testing text converted to the chosen code page and put at its
//   row and column (or at the start of a clear screen), wrapping as the display wraps.
// - WelcomePreview: the welcome message, line 1 on the first row and line 2 on the second, line 2
//   scrolling through its sixty characters at about the display's pace while Scroll is on.

#include <QObject>

#include "window/DisplayPreview.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace vistrel {

class TestTextPreview final : public QObject {
  Q_OBJECT

 public:
  // The preview is made as a child of `parent` for the page's layout to place.
  TestTextPreview(QLineEdit& text, QComboBox& code_pages, QCheckBox& position_at, QSpinBox& row,
                  QSpinBox& column, QWidget& parent);
  DisplayPreview* Preview() const { return preview_; }
  void Refresh();

 private:
  QLineEdit& text_;
  QComboBox& code_pages_;
  QCheckBox& position_at_;
  QSpinBox& row_;
  QSpinBox& column_;
  DisplayPreview* preview_;
};

class WelcomePreview final : public QObject {
  Q_OBJECT

 public:
  // One step of line 2 each kScrollStepMs while Scroll is on.
  static constexpr int kScrollStepMs = 350;

  WelcomePreview(QLineEdit& line1, QLineEdit& line2, QComboBox& code_pages, QCheckBox& scroll2,
                 QWidget& parent);
  DisplayPreview* Preview() const { return preview_; }
  // The first of line 2's sixty characters on the second row.
  int ScrollOffset() const { return offset_; }
  void Refresh();

 private:
  void Step();

  QLineEdit& line1_;
  QLineEdit& line2_;
  QComboBox& code_pages_;
  QCheckBox& scroll2_;
  DisplayPreview* preview_;
  QTimer* timer_;
  int offset_ = 0;
};

}  // namespace vistrel
