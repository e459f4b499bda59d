/*
 * Renders a DisplayState as text for a terminal: RenderScreen draws the framed rows, and
 * RenderStatus lists the settings, welcome lines and flash rows. Neither changes the state. Screen
 * rows and welcome lines both pass through RowText, which replaces control bytes and converts the
 * rest from the display's code page to UTF-8. Numbers missing from the tables are still shown,
 * marked as unknown.
 */
#include "TerminalView.h"

#include "FramedProtocol.h"
#include "Screen.h"
#include "StateFile.h"
#include "catalogue/untDefine.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {
namespace {

// The row's bytes as the display's code page shows them; where the display's code page is not
// one of the table, only ASCII is shown and other bytes as '?'. Control bytes are shown as '?' so
// that a welcome line never acts on the terminal.
std::string RowText(const ByteString& row, int display_code_page) {
  ByteString shown = row;
  for (char& byte : shown) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there, and
    // would be taken for a control byte.
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) byte = '?';
  }
  const int index = IndexOfCodePage(CodePages, LastRow(CodePages), display_code_page);
  if (index >= 0) return WideToUtf8(CodePageToWide(shown, CodePages[index].CodePageName));
  std::string text;
  for (char byte : shown) text += static_cast<unsigned char>(byte) < 0x80 ? byte : '?';
  return text;
}

std::string Numbered(std::string_view name, int number) {
  return std::string(name) + " (" + std::to_string(number) + ")";
}

std::string CommandModeText(const std::optional<int>& mode) {
  if (!mode) return "not set (the display's own: AUTO)";
  // LastRow is the index of the last row, not the row count, hence the <=. The mode is itself the
  // row index, so it must be checked before it is used.
  if (*mode >= 0 && *mode <= LastRow(CommandModes)) {
    return Numbered(CommandModes[*mode].CommandName, *mode);
  }
  return Numbered("no such mode", *mode);
}

std::string CodePageText(int number) {
  // The display's number is looked up in the table and is not itself a row index; a negative
  // result means no row has it.
  const int row = IndexOfCodePage(CodePages, LastRow(CodePages), number);
  return row >= 0 ? Numbered(CodePages[row].DisplayName, number) : Numbered("unknown", number);
}

std::string InterCharText(int number) {
  const int row = IndexOfInterChar(InterChars, LastRow(InterChars), number);
  return row >= 0 ? Numbered(InterCharName(InterChars[row], UiLanguage::kEnglish), number)
                  : Numbered("unknown", number);
}

// The line without its trailing blanks (the tool pads it), how long it is, and whether it scrolls.
std::string WelcomeText(const DisplayState& state, int line) {
  // The byte count includes the trailing blanks that the shown text leaves out: HELLO followed by
  // three blanks appears as "HELLO" (8 bytes). Whether the line scrolls is judged without them.
  const ByteString& text = line == 0 ? state.welcome_line1 : state.welcome_line2;
  const size_t end = text.find_last_not_of(' ');
  const ByteString shown = end == ByteString::npos ? ByteString() : text.substr(0, end + 1);
  return "\"" + RowText(shown, state.code_page) + "\" (" + std::to_string(text.size()) +
         " bytes, " + (WelcomeLineScrolls(state, line) ? "scrolls" : "stays") + ")";
}

// Indexed by brightness - 1, so level 1 is 20% and level 4 is 100%.
constexpr const char* kBrightnessPercent[] = {"20%", "40%", "60%", "100%"};

}  // namespace

std::string RenderScreen(const DisplayState& state) {
  const std::string frame = "+" + std::string(kScreenColumns, '-') + "+\n";
  std::string out = frame;
  for (const auto& row : state.screen) out += "|" + RowText(row, state.code_page) + "|\n";
  return out + frame;
}

std::string RenderStatus(const DisplayState& state, bool saved) {
  std::string out;
  // A state read from a file holds only the power-on rate, so the rate in use and deafness are
  // shown for a running display only.
  if (saved) {
    out += "rate: " + std::to_string(state.power_on_baud_rate) + " baud at power-on\n";
  } else {
    out += "rate: " + std::to_string(state.baud_rate) + " baud";
    // With 115200 in use and 19200 kept, the line reads "rate: 115200 baud (after a restart: 19200
    // baud)".
    if (state.power_on_baud_rate != state.baud_rate) {
      out += " (after a restart: " + std::to_string(state.power_on_baud_rate) + " baud)";
    }
    if (state.deaf) out += ", deaf: hears nothing until it is started again";
    out += "\n";
  }
  out += "command mode: " + CommandModeText(state.command_mode) + "\n";
  // Guards the index into the percentages; a level outside 1 to 4 is shown as its number alone.
  const bool level_known = state.brightness >= 1 && state.brightness <= 4;
  out += "brightness: " + std::to_string(state.brightness) +
         (level_known ? std::string(" (") + kBrightnessPercent[state.brightness - 1] + ")" : "") +
         "\n";
  out += "code page: " + CodePageText(state.code_page) +
         ", character set: " + InterCharText(state.inter_char) + "\n";
  out += "welcome 1: " + WelcomeText(state, 0) + "\n";
  out += "welcome 2: " + WelcomeText(state, 1) + "\n";
  if (state.flash_rows.empty()) out += "flash: empty\n";
  for (const auto& [key, row] : state.flash_rows) {
    const std::string name = FlashRowName(key);
    out += "flash: " + std::string(key == kFirmwareStoreKey ? "firmware" : IntToHexText(key, 8));
    // The firmware row has its name in place of an address, so adding the name again would print
    // it twice.
    if (!name.empty() && key != kFirmwareStoreKey) out += " " + name;
    out += ", " + std::to_string(row.length) + " bytes, CRC " + IntToHexText(row.crc, 4) + "\n";
  }
  if (!state.state_file_error.empty()) out += "state file: " + state.state_file_error + "\n";
  return out;
}

}  // namespace vistrel::vdisplay
