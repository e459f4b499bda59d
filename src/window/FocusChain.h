#pragma once
// Tab order from the layouts: each part of the window (the port bar, a page, the bottom row, the
// trace pane, the status bar) gives its controls in the order its layout places them, which is the
// order of the screen, top to bottom and left to right. A control placed in a layout takes its
// place in the Tab order with it; nothing keeps a list of names.

#include <vector>

class QWidget;

namespace vistrel {

// The controls under `part` that Tab can reach, in the order its layout places them: a box
// layout's items in their order, a grid's row by row and each row column by column; a widget with
// a layout of its own (a group box, a radio group) gives its controls in its place. Hidden and
// disabled controls are in it too (Tab passes over them while they are).
std::vector<QWidget*> FocusChainOf(const QWidget& part);

// Tab goes from each control to the next.
void ChainFocus(const std::vector<QWidget*>& controls);

}  // namespace vistrel
