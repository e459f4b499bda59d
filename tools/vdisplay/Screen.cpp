#include "Screen.h"

namespace vistrel::vdisplay {

void ShowText(DisplayState& state, const ByteString& text) {
  for (char byte : text) {
    state.screen[state.cursor_row][state.cursor_column] = byte;
    if (++state.cursor_column == kScreenColumns) {
      state.cursor_column = 0;
      state.cursor_row = (state.cursor_row + 1) % kScreenRows;
    }
  }
}

void ClearScreen(DisplayState& state) {
  for (auto& row : state.screen) row.assign(kScreenColumns, ' ');
  CursorHome(state);
}

void ClearLine(DisplayState& state) {
  state.screen[state.cursor_row].assign(kScreenColumns, ' ');
  state.cursor_column = 0;
}

void CursorHome(DisplayState& state) {
  state.cursor_row = 0;
  state.cursor_column = 0;
}

bool MoveCursor(DisplayState& state, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return false;
  state.cursor_column = column - 1;
  state.cursor_row = row - 1;
  return true;
}

}  // namespace vistrel::vdisplay
