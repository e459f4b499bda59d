#pragma once
// The fault modes the virtual display can be told to play (FaultOptions.h gives them from the
// command line, the tests set them in VirtualDisplayOptions). What each does is the fault layer's
// (FaultLayer.h), which the protocol handler asks at its points of decision.

#include "support/types.h"

namespace vistrel::vdisplay {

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
                                 // complete with the CRC of what came (0: never)
  int give_up_transfers = 0;     // the transfers given up so, in a row from the next (0: one)
  int reask_block_times = 0;     // ask for the second block this many times more before taking it
                                 // (its flash write failing), in every transfer
  int start_baud_rate = 0;       // the line's rate when the display starts (one a download left it
                                 // at), its kept rate staying the one it was started with (0: that)
  bool ignore_link_rate = false;   // take a speed switch to any rate above 115200 as one to 115200
  bool deaf_at_link_rate = false;  // switch to a rate above 115200, then hear nothing until started
                                   // again
};

}  // namespace vistrel::vdisplay
