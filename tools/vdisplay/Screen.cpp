/*
 * Changes the cells and the cursor of a DisplayState, where these functions keep everything they
 * share. A change made for the tool clears welcome_shown; PowerOn draws the welcome message and
 * sets the flag again. ScrollWelcome redraws only while the flag is set, so a scroll step never
 * overwrites the tool's text.
 */
#include "Screen.h"

namespace vistrel::vdisplay {

void ShowText(DisplayState& state, const ByteString& text) {
  state.welcome_shown = false;
  for (char byte : text) {
    state.screen[state.cursor_row][state.cursor_column] = byte;
    // Wrapping right after the write keeps the cursor on the screen for the next byte. From the
    // second row, (1 + 1) % 2 gives row 0.
    if (++state.cursor_column == kScreenColumns) {
      state.cursor_column = 0;
      state.cursor_row = (state.cursor_row + 1) % kScreenRows;
    }
  }
}

void ClearScreen(DisplayState& state) {
  state.welcome_shown = false;
  for (auto& row : state.screen) row.assign(kScreenColumns, ' ');
  CursorHome(state);
}

void ClearLine(DisplayState& state) {
  state.welcome_shown = false;
  state.screen[state.cursor_row].assign(kScreenColumns, ' ');
  state.cursor_column = 0;
}

void CursorHome(DisplayState& state) {
  state.welcome_shown = false;
  state.cursor_row = 0;
  state.cursor_column = 0;
}

bool MoveCursor(DisplayState& state, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return false;
  state.welcome_shown = false;
  state.cursor_column = column - 1;
  state.cursor_row = row - 1;
  return true;
}

namespace {

ByteString WelcomeText(const DisplayState& state, int line) {
  ByteString text = line == 0 ? state.welcome_line1 : state.welcome_line2;
  const size_t end = text.find_last_not_of(' ');
  // An empty or all-blank line has no last character to keep and becomes empty.
  text.erase(end == ByteString::npos ? 0 : end + 1);
  return text;
}

// The row as the welcome line shows it at the present scroll step: a line that scrolls moves
// round with a few blanks after its end; one that stays shows its first columns.
ByteString WelcomeRow(const DisplayState& state, int line) {
  const ByteString text = WelcomeText(state, line);
  if (!WelcomeLineScrolls(state, line)) {
    ByteString row = text.substr(0, kScreenColumns);
    row.resize(kScreenColumns, ' ');
    return row;
  }
  const ByteString round = text + ByteString(kWelcomeScrollGap, ' ');
  ByteString row;
  for (int column = 0; column < kScreenColumns; ++column) {
    // With a round of 24 bytes at step 23, column 0 shows byte 23 and column 1 byte 0 again. The
    // round is never empty, because only a text longer than the row scrolls.
    row += round[static_cast<size_t>(state.welcome_scroll_step + column) % round.size()];
  }
  return row;
}

void DrawWelcome(DisplayState& state) {
  for (int line = 0; line < kScreenRows; ++line) state.screen[line] = WelcomeRow(state, line);
}

}  // namespace

void PowerOn(DisplayState& state) {
  // This clears welcome_shown, so the flag has to be set after it.
  ClearScreen(state);
  state.baud_rate = state.power_on_baud_rate;
  state.deaf = false;
  state.welcome_scroll_step = 0;
  DrawWelcome(state);
  state.welcome_shown = true;
}

bool WelcomeLineScrolls(const DisplayState& state, int line) {
  const uint8_t stays_bit = line == 0 ? 0x01 : 0x02;
  // A set bit holds its line still: 1 stops the first line, 2 the second, 3 both, while 4 stops
  // neither.
  if (state.welcome_scroll && (*state.welcome_scroll & stays_bit) != 0) return false;
  return WelcomeText(state, line).size() > static_cast<size_t>(kScreenColumns);
}

bool ScrollWelcome(DisplayState& state) {
  if (!state.welcome_shown || (!WelcomeLineScrolls(state, 0) && !WelcomeLineScrolls(state, 1))) {
    return false;
  }
  ++state.welcome_scroll_step;
  DrawWelcome(state);
  return true;
}

}  // namespace vistrel::vdisplay
