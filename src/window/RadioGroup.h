#pragma once
// A captioned group of mutually exclusive choices laid out in columns, filled column by column
// (the first items go down the first column). The selection is an index into the items, -1 when
// nothing is chosen; `changed` fires whenever the index changes, whether the operator clicks or
// the program sets it.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace vistrel {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& title, int columns, QWidget* parent = nullptr);

  int itemIndex() const { return index_; }
  // -1 (or any index outside the items) clears the selection.
  void setItemIndex(int index);

  QStringList items() const;
  // Replaces the items; the selection is cleared without a `changed` signal.
  void setItems(const QStringList& items);
  int columns() const { return columns_; }
  // The button of item i (for tests and screenshots); nullptr outside the items.
  QRadioButton* button(int index) const;

 signals:
  void changed(int index);

 private:
  void OnToggled(int id, bool checked);
  void Relayout();

  int columns_;
  int index_ = -1;
  QButtonGroup* group_;
  QGridLayout* grid_;
  std::vector<QRadioButton*> buttons_;  // owned by this widget through Qt parenting
};

}  // namespace vistrel
