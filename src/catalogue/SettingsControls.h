#pragma once
// The settings record and the controls that mirror it, as plain values: what the lists, check
// boxes and edits of Basic Setting and CodePage Setting show for a record (ControlValuesOf: a
// loaded record shown), and the record those controls give (RefreshRecord: DisplayInfoChange).
// The window reads and sets its controls through these values; the command-line tool, which has
// no controls, goes through the same two steps (RecordAsSent), so that apply sends and settings
// write saves what the window's Setting and Save Setting would for the same record.
//
// A list without a selection (-1) is never used to index a table: the record keeps its previous
// number, and text falls back to the system ANSI code page.

#include "catalogue/DisplaySettings.h"
#include "support/types.h"

namespace vistrel {

struct SettingsControlValues {
  int baud_row = -1;               // cbb_down_BaudRate
  bool line1_scrolls = true;       // chk_Scroll1
  bool line2_scrolls = true;       // chk_Scroll2
  int inter_char_row = -1;         // rg_Down_InterChar
  int code_page_row = -1;          // rg_Down_CodePage
  int command_row = -1;            // cbb_down_CommandMode
  int welcome_code_page_row = -1;  // cbb_CodePage: the code page the welcome lines are sent in
  WideText line1;                  // edt_line1
  WideText line2;                  // edt_line2
  int brightness_row = -1;         // rg_brightness: 0 "20%" to 3 "100%"
};

// What the controls show once a record is loaded: each list at the row of the record's number,
// the welcome code page following the display code page, the lines read through that code page,
// the brightness item of the level back_light reads as.
SettingsControlValues ControlValuesOf(const TDisplayInfo& record);

// Refreshes the record from what the controls show (DisplayInfoChange): temp1 0, the list rows'
// numbers, temp2's scroll bits with bit 3 set and bit 4 clear, the lines padded to 20 and 60
// characters (in `values` too, as the edits keep them) and encoded in the welcome code page,
// the brightness level and the back_light stored for it.
void RefreshRecord(TDisplayInfo& record, SettingsControlValues& values);

// The record as the window holds it once it has loaded `loaded` and refreshed it for a Setting or
// a Save: what each Setting sends and Save Setting writes.
TDisplayInfo RecordAsSent(const TDisplayInfo& loaded);

// The Windows code page of a CodePages row, or the system ANSI code page without a row.
int WindowsCodePageOfRow(int row);

}  // namespace vistrel
