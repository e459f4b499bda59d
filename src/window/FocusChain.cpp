/*
 * Flattens a tree of layouts into one list of focusable widgets and links that list pair by pair.
 * AddItem and AddLayout call each other down the nesting, all appending to the same vector, so the
 * order of the walk is the Tab order.
 */
#include "window/FocusChain.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace vistrel {
namespace {

void AddLayout(const QLayout& layout, std::vector<QWidget*>& chain);

void AddItem(QLayoutItem* item, std::vector<QWidget*>& chain) {
  if (item == nullptr) return;
  if (const QLayout* nested = item->layout()) {
    AddLayout(*nested, chain);
    return;
  }
  QWidget* widget = item->widget();
  // A spacer has neither layout nor widget, and a window nested here keeps a Tab order of its own.
  if (widget == nullptr || widget->isWindow()) return;
  if (const QLayout* own = widget->layout()) {
    AddLayout(*own, chain);
  } else if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
    chain.push_back(widget);
  }
}

// A grid's items row by row, each row column by column; an item over several cells once, at its
// first.
void AddGrid(const QGridLayout& grid, std::vector<QWidget*>& chain) {
  std::vector<const QLayoutItem*> seen;
  for (int row = 0; row < grid.rowCount(); ++row) {
    for (int column = 0; column < grid.columnCount(); ++column) {
      QLayoutItem* item = grid.itemAtPosition(row, column);
      // A spanning item comes back for each cell it covers; without the check it would be chained
      // twice.
      if (item == nullptr || std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
      seen.push_back(item);
      AddItem(item, chain);
    }
  }
}

void AddLayout(const QLayout& layout, std::vector<QWidget*>& chain) {
  if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
    AddGrid(*grid, chain);
    return;
  }
  const auto* box = qobject_cast<const QBoxLayout*>(&layout);
  // These directions place item 0 at the far end, so three items are walked 2, 1, 0 to follow the
  // screen.
  const bool backwards = box != nullptr && (box->direction() == QBoxLayout::RightToLeft ||
                                            box->direction() == QBoxLayout::BottomToTop);
  const int count = layout.count();
  for (int i = 0; i < count; ++i) AddItem(layout.itemAt(backwards ? count - 1 - i : i), chain);
}

}  // namespace

std::vector<QWidget*> FocusChainOf(const QWidget& part) {
  std::vector<QWidget*> chain;
  if (const QLayout* layout = part.layout()) AddLayout(*layout, chain);
  return chain;
}

void ChainFocus(const std::vector<QWidget*>& controls) {
  // Starting at 1 leaves an empty list or a single control alone.
  for (size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

}  // namespace vistrel
