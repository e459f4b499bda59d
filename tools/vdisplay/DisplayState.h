#pragma once
// What the virtual display knows about itself: the two-line screen, the settings the tool has sent,
// the flash contents, a log of every byte received with the command it was decoded as, and the
// fault modes it has been told to play. One instance per virtual display, guarded by the
// display's lock; tests read a copy.
//
// The settings and the flash rows are what a display keeps over a power cycle (StateFile.h writes
// and reads them); the screen, the line's present rate, the counters and the log are not.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Faults.h"
#include "support/types.h"

namespace vistrel::vdisplay {

inline constexpr int kScreenRows = 2;
inline constexpr int kScreenColumns = 20;

// What became of the bytes of one log entry. Everything but kCommand and kText is bytes the
// display could not make sense of; the strictness check of the tests reads the kind, not the text.
enum class LogKind {
  kCommand,      // a command decoded and carried out (or knowingly ignored, as its text says)
  kText,         // printable bytes shown on the screen
  kUnknown,      // a control byte that begins no command the display knows
  kUnclaimed,    // printable bytes where a command was expected ("ACT=" of no frame it knows)
  kLineGarbage,  // bytes that came at another rate than the display's, or while it was deaf
  kIncomplete,   // the start of a command whose rest never came
  kDropped,      // a command the display gave up on (a welcome line without its 00)
};

struct LogEntry {
  ByteString bytes;
  std::string command;  // "DisplayText", "ClearDisplay", "unknown", "line garbage", ...
  LogKind kind = LogKind::kCommand;
};

// True for the kinds the display could not decode.
inline bool Undecoded(LogKind kind) { return kind != LogKind::kCommand && kind != LogKind::kText; }

// One file the display holds in flash: its length and the CRC-16 it reported for it.
struct FlashRow {
  uint32_t length = 0;
  uint16_t crc = 0;
  bool operator==(const FlashRow&) const = default;
};

// How often a scrolling welcome line moves one column on.
inline constexpr int kWelcomeScrollStepMs = 400;
// Blanks between the end of a scrolling welcome line and its start coming round again.
inline constexpr int kWelcomeScrollGap = 4;

// The highest rate the link speed switch takes unless the display is told otherwise.
inline constexpr int kMaxLinkRate = 921600;

struct DisplayState {
  // Screen: two rows of twenty characters, as the display's bytes.
  std::array<ByteString, kScreenRows> screen{ByteString(kScreenColumns, ' '),
                                             ByteString(kScreenColumns, ' ')};
  int cursor_row = 0;     // 0-based
  int cursor_column = 0;  // 0-based
  // The welcome message is on the screen (since a restart, until a screen command), and how many
  // columns its scrolling lines have moved on.
  bool welcome_shown = false;
  int welcome_scroll_step = 0;
  int brightness = 4;  // 1 (20%) to 4 (100%)
  int code_page = 0;   // number of the last code page command
  int inter_char = 0;  // number of the last character set command
  int restarts = 0;

  // Settings sent over the framed side.
  std::optional<int> command_mode;  // the decimal number after 02 43: a row of the mode table
  std::optional<int> baud_code;     // the decimal number after 02 42: a row of the rate table
  ByteString welcome_line1;
  ByteString welcome_line2;
  std::optional<uint8_t> welcome_scroll;  // bit 0 set: line 1 stays; bit 1 set: line 2 stays
  int formats = 0;
  int handshakes = 0;
  int model_queries = 0;

  // The line: the rate it runs at now, and the rate the display comes back at after a restart
  // (the last baud rate setting, or the rate it was started at).
  int baud_rate = 9600;
  int power_on_baud_rate = 9600;
  bool deaf = false;  // the line went deaf at its rate (Faults::deaf_at_link_rate) until a power-on
  std::string model;  // the model the display answers to the model query

  // Flash: what each completed transfer stored in this run, by flash address, and the rows
  // written (kept over a restart of the program), by the same key.
  std::map<uint32_t, ByteString> flash;
  std::map<uint32_t, FlashRow> flash_rows;
  int downloads_completed = 0;
  std::string state_file_error;  // why the state file could not be written; empty when it was

  std::vector<LogEntry> log;
  Faults faults;
};

}  // namespace vistrel::vdisplay
