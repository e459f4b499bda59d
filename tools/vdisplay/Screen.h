#pragma once
// What the display does to its two-line screen: characters at the cursor, cursor moves, clearing.
// Shared by the one-shot handler and the display's fall-back for bytes no handler takes.

#include "DisplayState.h"
#include "support/types.h"

namespace vistrel::vdisplay {

// Each of these ends the welcome message: the screen is the tool's from then on.
//
// Shows the bytes at the cursor, one column each; after the last column of the second row the
// cursor returns to the first column of the first row.
void ShowText(DisplayState& state, const ByteString& text);
void ClearScreen(DisplayState& state);  // blanks both rows, cursor home
void ClearLine(DisplayState& state);    // blanks the cursor's row, cursor to its first column
void CursorHome(DisplayState& state);
// 1-based column and row as the command sends them; false (cursor unchanged) when off the screen.
bool MoveCursor(DisplayState& state, int column, int row);

// What the display does at power-on and after a restart: comes back at its kept baud rate (the
// caller sets the line), blanks the screen and shows the welcome message, line 1 on row 1 and
// line 2 on row 2, the cursor home.
void PowerOn(DisplayState& state);
// True when the welcome line (0 or 1) scrolls: its scroll bit is clear (none sent: it scrolls)
// and its text, trailing blanks left out, is longer than the row. A line that fits stays still.
bool WelcomeLineScrolls(const DisplayState& state, int line);
// Moves the scrolling welcome lines on by one column; false (nothing changed) when the welcome
// message is not on the screen or neither line scrolls.
bool ScrollWelcome(DisplayState& state);

inline bool IsPrintable(unsigned char byte) { return byte >= 0x20; }

}  // namespace vistrel::vdisplay
