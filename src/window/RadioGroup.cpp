/*
 * Keeps index_ in step with the checked button of an exclusive button group. Clicks and
 * setItemIndex with a valid index both end in OnToggled, which records the index and emits
 * changed; clearing does both itself. Button ids equal positions in buttons_, so an id serves as
 * the index.
 */
#include "window/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vistrel {

RadioGroup::RadioGroup(const QString& title, int columns, QWidget* parent)
    : QGroupBox(title, parent),
      columns_(columns < 1 ? 1 : columns),
      group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(8, 4, 8, 4);
  grid_->setVerticalSpacing(2);
  connect(group_, &QButtonGroup::idToggled, this, &RadioGroup::OnToggled);
}

void RadioGroup::setItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) index = -1;
  if (index == index_) return;
  if (index >= 0) {
    buttons_[index]->setChecked(true);  // OnToggled records it and signals
    return;
  }
  // An exclusive group will not let its checked button go; lift that for the moment.
  group_->setExclusive(false);
  // index_ is a valid position here, since index is -1 and differs from it. OnToggled ignores
  // unchecking, hence the assignment and signal below.
  buttons_[index_]->setChecked(false);
  group_->setExclusive(true);
  index_ = -1;
  emit changed(-1);
}

QStringList RadioGroup::items() const {
  QStringList texts;
  for (const QRadioButton* button : buttons_) texts << button->text();
  return texts;
}

void RadioGroup::setItems(const QStringList& items) {
  for (QRadioButton* button : buttons_) {
    group_->removeButton(button);
    delete button;
  }
  buttons_.clear();
  index_ = -1;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    button->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
    group_->addButton(button, i);
    buttons_.push_back(button);
  }
  Relayout();
}

QRadioButton* RadioGroup::button(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[index];
}

void RadioGroup::OnToggled(int id, bool checked) {
  if (!checked || id == index_) return;
  index_ = id;
  emit changed(id);
}

void RadioGroup::Relayout() {
  const int count = static_cast<int>(buttons_.size());
  // Rounds up: five items in two columns give 6 / 2 = 3 rows, items 0 to 2 in the first column.
  // Without items rows is 0, but the loop dividing by it never runs.
  const int rows = (count + columns_ - 1) / columns_;
  for (int i = 0; i < count; ++i) grid_->addWidget(buttons_[i], i % rows, i / rows);
  for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 1);
}

}  // namespace vistrel
