#pragma once
// How many bytes each catalogue row may hold in the display's flash, so that no download writes
// past its row into a file it does not name. A row's space is the distance from its address to the
// next address the catalogue names in the same region of the flash map (a row's or a thumbnail's),
// or to the end of the region when no row follows.
//
// The flash map (16 MiB) as the catalogue's addresses lay it out, region by region:
//   0x000000-0x2A3000   large code-page fonts, 0x19000 apart (a 256-glyph 40 x 80 font)
//   0x2A3000-0x3D9000   small code-page fonts, 0xA000 apart
//   0x3D9000-0x3F3000   small character-set fonts, thirteen places 0x2000 apart
//   0x47E000-0x497000   WCP1256, a large code-page font apart from the others: one place
//   0x4C9000-0x4E3000   large character-set fonts, thirteen places 0x2000 apart
//   0x4FB000-0xD0F000   the start-up logo and the ten pictures, 0xBC000 apart
//   0xE88000-0xEE0000   those pictures' thumbnails, 0x8000 apart (never downloaded to)
//   0xEF0000-0x1000000  the two header pictures with their thumbnails, up to the flash's end
// A region that does not reach the next one ends one place after its last row: the flash between
// regions is named by no row the display takes here (Pic_Guest, system and big52gbk have no
// address) and is never written.
//
// The firmware goes to the display's loader, not to a place of the map; its space is a stated
// cap, the flash's whole size, more than any firmware of a display of this kind.

#include <cstdint>
#include <string>

#include "support/types.h"

namespace vistrel {

// The flash's size: the end of the map, and the firmware's cap.
inline constexpr uint32_t kFlashSize = 0x1000000;
// The largest space of any row; nothing larger is ever read for a download.
inline constexpr uint32_t kLargestRowSpace = kFlashSize;

// The bytes the row at the position may hold; 0 for a row the display does not accept and for a
// position outside the table.
uint32_t FlashRowSpace(int position);

// The one refusal of a file larger than its row's space, naming the file (its control characters
// escaped), its size, the row and the row's space, for example
//   "big.bin has 200000 bytes, more than CP437 holds in the display's flash (102400 bytes);
//    nothing was sent"
WideText FileTooLargeForRow(int position, const std::string& utf8_file_name, uint64_t file_size);

}  // namespace vistrel
