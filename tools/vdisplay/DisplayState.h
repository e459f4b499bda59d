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
  kLineGarbage,  // bytes that came at another rate than the display's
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

// The quiet time between the two pieces of a frame under Faults::split_frames: longer than the
// tool's pause before it waits for received bytes, so it reads the first piece alone.
inline constexpr int kSplitFrameGapMs = 80;

// Ways the display can be told to misbehave.
struct Faults {
  bool silent = false;            // answer nothing at all
  bool wrong_key = false;         // answer the handshake under key A instead of key B
  bool wrong_setup_echo = false;  // echo a changed download service set-up
  bool corrupt_block = false;     // store the first block frame's data with one byte changed
  bool wrong_crc = false;         // report a wrong CRC at download complete
  ByteString noise;               // bytes sent before every frame the display sends
  bool stop_after_first_request = false;  // fall silent after the first block request
  bool repeat_frames = false;  // send every block request and download complete twice in one write
  bool split_frames = false;   // send every block request and download complete in two pieces,
                               // the line quiet between them for kSplitFrameGapMs
  bool completion_after_request = false;  // send download complete in one write behind a repeat
                                          // of the last block request
  ByteString babble;            // bytes sent before the handshake answer: a line with garbage on it
  int late_completion_ms = 0;   // send each download complete again this many ms later (0: never)
  bool ask_same_block = false;  // store the first block, then keep asking for the second
  bool ask_two_blocks = false;  // answer every block frame by asking for the other of blocks 0, 1
  int give_up_after_blocks = 0;  // end the next transfer after this many blocks, reporting it
                                 // complete with the CRC of what came (once; 0: never)
  int reask_block_times = 0;     // ask for the second block this many times more before taking it
                                 // (its flash write failing), in every transfer
  int start_baud_rate = 0;       // the line's rate when the display starts (one a download left it
                                 // at), its kept rate staying the one it was started with (0: that)
};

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
