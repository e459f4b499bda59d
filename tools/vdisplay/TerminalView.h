#pragma once
// How the program shows the display in a terminal: the two rows in a frame, the display's bytes
// converted from its selected code page to UTF-8.

#include <string>

#include "DisplayState.h"

namespace vistrel::vdisplay {

// Four lines (frame, row 1, row 2, frame), each ending in a newline.
std::string RenderScreen(const DisplayState& state);

}  // namespace vistrel::vdisplay
