#pragma once
// How the program shows the display in a terminal: the two rows in a frame, the display's bytes
// converted from its selected code page to UTF-8, and under them the status view: what the display
// keeps (rate, command mode, brightness, code page and character set, the welcome lines, the flash
// rows written), one "name: value" line each, so a script can read it too.

#include <string>

#include "DisplayState.h"

namespace vistrel::vdisplay {

// Four lines (frame, row 1, row 2, frame), each ending in a newline.
std::string RenderScreen(const DisplayState& state);

// The status view, each line ending in a newline:
//   rate: 9600 baud (after a restart: 19200 baud)
//   command mode: AUTO (14)
//   brightness: 2 (40%)
//   code page: CP437 (0), character set: USA (0)
//   welcome 1: "WELCOME" (20 bytes, stays)          (trailing blanks left out)
//   welcome 2: "HAVE A NICE DAY AND THANK YOU" (60 bytes, scrolls)
//   flash: 005B7000 Picture_1, 3000 bytes, CRC 1A2B     (one line per row; "flash: empty")
// saved: the state as its file keeps it, which has the power-on rate but no present one.
std::string RenderStatus(const DisplayState& state, bool saved = false);

}  // namespace vistrel::vdisplay
