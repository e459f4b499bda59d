#pragma once
// What the display does to its two-line screen: characters at the cursor, cursor moves, clearing.
// Shared by the one-shot handler and the display's fall-back for bytes no handler takes.

#include "DisplayState.h"
#include "support/types.h"

namespace vistrel::vdisplay {

// Shows the bytes at the cursor, one column each; after the last column of the second row the
// cursor returns to the first column of the first row.
void ShowText(DisplayState& state, const ByteString& text);
void ClearScreen(DisplayState& state);  // blanks both rows, cursor home
void ClearLine(DisplayState& state);    // blanks the cursor's row, cursor to its first column
void CursorHome(DisplayState& state);
// 1-based column and row as the command sends them; false (cursor unchanged) when off the screen.
bool MoveCursor(DisplayState& state, int column, int row);

inline bool IsPrintable(unsigned char byte) { return byte >= 0x20; }

}  // namespace vistrel::vdisplay
