#pragma once
// What the virtual display knows about itself: the two-line screen, the settings the tool has sent,
// the flash contents, a log of every byte received with the command it was decoded as, and the
// fault modes it has been told to play. One instance per virtual display, guarded by the
// display's lock; tests read a copy.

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

struct LogEntry {
  ByteString bytes;
  std::string command;  // "DisplayText", "ClearDisplay", "unknown", "line garbage", ...
};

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
};

struct DisplayState {
  // Screen: two rows of twenty characters, as the display's bytes.
  std::array<ByteString, kScreenRows> screen{ByteString(kScreenColumns, ' '),
                                             ByteString(kScreenColumns, ' ')};
  int cursor_row = 0;     // 0-based
  int cursor_column = 0;  // 0-based
  int brightness = 4;
  int code_page = 0;   // number of the last code page command
  int inter_char = 0;  // number of the last character set command
  int restarts = 0;

  // Settings sent over the framed side.
  std::optional<int> command_mode;  // the decimal number after 02 43
  std::optional<int> baud_code;     // the decimal number after 02 42
  ByteString welcome_line1;
  ByteString welcome_line2;
  std::optional<uint8_t> welcome_scroll;
  int formats = 0;
  int handshakes = 0;
  int model_queries = 0;

  // The line.
  int baud_rate = 9600;
  std::string model;  // the model the display answers to the model query

  // Flash: what each completed transfer stored, by flash address.
  std::map<uint32_t, ByteString> flash;
  int downloads_completed = 0;

  std::vector<LogEntry> log;
  Faults faults;
};

}  // namespace vistrel::vdisplay
