/*
 * Converts between the settings record, which holds codes and encoded bytes, and the values of the
 * setting controls, which hold table rows and wide text. ControlValuesOf goes from record to
 * controls; RefreshRecord goes back and also changes the control values, since it pads their
 * lines. RecordAsSent runs both in turn, so a loaded record gets the same fixed bits and padding
 * as one taken from the controls.
 */
#include "catalogue/SettingsControls.h"

#include "catalogue/untDefine.h"
#include "protocol/untLCD.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {

template <typename Table>
bool IsRowOf(const Table& table, int row) {
  return row >= 0 && row < static_cast<int>(table.size());
}

// A line's bytes as text of a code page; no bytes are an empty text.
WideText LineText(const ByteString& bytes, int code_page) {
  return bytes.empty() ? WideText() : CodePageToWide(bytes, code_page);
}

}  // namespace

// A row outside the table, such as -1, falls back to the system's ANSI code page.
int WindowsCodePageOfRow(int row) {
  return IsRowOf(CodePages, row) ? CodePages[static_cast<size_t>(row)].CodePageName
                                 : SystemAnsiCodePage();
}

SettingsControlValues ControlValuesOf(const TDisplayInfo& record) {
  SettingsControlValues values;
  values.baud_row = IndexOfBaudRate(BaudRates, LastRow(BaudRates), record.Baud_Rate);
  // The bits are inverted: a set bit 1 or 2 means that the line does not scroll.
  values.line1_scrolls = !GetBit(record.temp2, 1);
  values.line2_scrolls = !GetBit(record.temp2, 2);
  values.inter_char_row = IndexOfInterChar(InterChars, LastRow(InterChars), record.Char_No);
  values.code_page_row = IndexOfCodePage(CodePages, LastRow(CodePages), record.Expand_Char_No);
  values.command_row = IndexOfCommandMode(CommandModes, LastRow(CommandModes), record.Comm_No);
  // Kept apart from code_page_row because RefreshRecord encodes the texts by this row but takes
  // Expand_Char_No from the other.
  values.welcome_code_page_row = values.code_page_row;
  const int code_page = WindowsCodePageOfRow(values.code_page_row);
  values.line1 = LineText(record.wel_mess1, code_page);
  values.line2 = LineText(record.wel_mess2, code_page);
  // Levels are one above their rows: level 3 is row 2, and RefreshRecord adds the 1 back.
  values.brightness_row = BrightnessLevelForBackLight(record.back_light) - 1;
  return values;
}

void RefreshRecord(TDisplayInfo& record, SettingsControlValues& values) {
  record.temp1 = 0;
  // The low 8 bits of the row's number: no selection gives 255.
  record.Baud_Rate = static_cast<uint8_t>(BaudRateCodeOfRow(values.baud_row));
  SetBit(record.temp2, 1, !values.line1_scrolls);
  SetBit(record.temp2, 2, !values.line2_scrolls);
  // Bits 3 and 4 get fixed values, whatever the record held before.
  SetBit(record.temp2, 3, true);
  SetBit(record.temp2, 4, false);
  // Without a valid row the record keeps its earlier code, here and in the two cases below.
  if (IsRowOf(InterChars, values.inter_char_row)) {
    record.Char_No = static_cast<uint8_t>(InterChars[values.inter_char_row].InterCharNo);
  }
  if (IsRowOf(CodePages, values.code_page_row)) {
    record.Expand_Char_No = static_cast<uint8_t>(CodePages[values.code_page_row].CodePageNoNew);
  }
  if (IsRowOf(CommandModes, values.command_row)) {
    record.Comm_No = static_cast<uint8_t>(CommandModes[values.command_row].CommandNo);
  }
  // Padding comes before encoding, so the spaces become part of the record's bytes.
  values.line1 = PadRight(values.line1, kLine1Width, u' ');
  values.line2 = PadRight(values.line2, kLine2Width, u' ');
  const int welcome_code_page = WindowsCodePageOfRow(values.welcome_code_page_row);
  record.wel_mess1 = WideToCodePage(values.line1, welcome_code_page);
  record.wel_mess2 = WideToCodePage(values.line2, welcome_code_page);
  record.back_light_set = static_cast<uint8_t>(values.brightness_row + 1);
  // A result of 0 means no value for this level, and back_light then stays as it was.
  if (const uint8_t back_light = BackLightForBrightnessLevel(record.back_light_set);
      back_light != 0) {
    record.back_light = back_light;
  }
}

TDisplayInfo RecordAsSent(const TDisplayInfo& loaded) {
  TDisplayInfo record = loaded;
  SettingsControlValues values = ControlValuesOf(record);
  RefreshRecord(record, values);
  return record;
}

}  // namespace vistrel
