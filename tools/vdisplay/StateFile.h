#pragma once
// What a virtual display keeps over a power cycle, as a small JSON file: the baud rate it comes
// back at, the command mode, the welcome lines and their scroll byte, the brightness, the code
// page and character set, and the rows of its flash (address, length and CRC-16 of each file; the
// contents are not kept). The program's --state FILE reads it at start and writes it whenever it
// changes; --print-state FILE shows it.
//
// The file, one object:
//   "vistrel_vdisplay_state": 1     the layout's version (required)
//   "baud_rate": 19200              the rate the display powers on at
//   "baud_code": 1 | null           the last baud rate setting's number
//   "command_mode": 14 | null       the last command mode setting's number (a row of the table)
//   "welcome_line1", "welcome_line2": "48454C4C4F"   the display's bytes in hex
//   "welcome_scroll": 4 | null      the scroll byte
//   "brightness": 1 to 4, "code_page": 0 to 255, "inter_char": 0 to 255
//   "flash": [{"address": "005B7000" | "firmware", "length": 3000, "crc": "1A2B"}, ...]
// A missing member keeps its value from before; an unknown member or a wrong value is an error.

#include <string>

#include <nlohmann/json.hpp>

#include "DisplayState.h"

namespace vistrel::vdisplay {

nlohmann::ordered_json KeptStateJson(const DisplayState& state);
// Puts the kept state of the JSON into state; false with the reason (state then unchanged).
bool ApplyKeptState(const nlohmann::json& kept, DisplayState& state, std::string& problem);

// Reads the file into state; false with the reason (the file missing, not JSON, a wrong value).
bool ReadStateFile(const std::string& path, DisplayState& state, std::string& problem);
// Writes the kept part of state to the file in one step (a new file put in its place), so a
// reader never sees half a file; false with the system's reason.
bool WriteStateFile(const std::string& path, const DisplayState& state, std::string& problem);

// The name the status view gives a flash row: the catalogue file stored at the address
// ("Picture_1"), a picture's thumbnail ("Picture_1 thumbnail"), "firmware", or "" for none.
std::string FlashRowName(uint32_t key);

}  // namespace vistrel::vdisplay
