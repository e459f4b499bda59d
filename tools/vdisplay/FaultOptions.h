#pragma once
// The virtual display's fault modes as its command line gives them, declared once: each row
// names the option, the Faults field it sets and the help text. The program's option parsing and
// its --help read this table, so a new fault mode is one row here and one field in Faults.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayState.h"

namespace vistrel::vdisplay {

struct FaultOption {
  std::string_view option;              // "--wrong-crc"
  std::string_view help;                // one line
  bool Faults::*flag = nullptr;         // a switch, or
  ByteString Faults::*bytes = nullptr;  // a value given as hex digits, or
  int Faults::*number = nullptr;        // a value given as a decimal number (0 or more)
  std::string_view number_name = "MS";  // what the number is, for --help
};

// Every fault option, in the order --help shows them.
inline constexpr auto kFaultOptions = std::to_array<FaultOption>({
    {"--silent", "answer nothing at all", &Faults::silent},
    {"--wrong-key", "answer the handshake under key A instead of key B", &Faults::wrong_key},
    {"--wrong-setup-echo", "echo a changed download service set-up", &Faults::wrong_setup_echo},
    {"--corrupt-block", "store the first block's data with one byte changed",
     &Faults::corrupt_block},
    {"--wrong-crc", "report a wrong CRC when a download is complete", &Faults::wrong_crc},
    {"--noise", "send these bytes (hex) before every transfer frame", nullptr, &Faults::noise},
    {"--babble", "send these bytes (hex) before the handshake answer", nullptr, &Faults::babble},
    {"--stop-after-first-request", "fall silent after the first block request",
     &Faults::stop_after_first_request},
    {"--repeat-frames", "send every block request and download complete twice in one write",
     &Faults::repeat_frames},
    {"--split-frames", "send every block request and download complete in two pieces",
     &Faults::split_frames},
    {"--completion-after-request",
     "send download complete in one write behind a repeat of the last request",
     &Faults::completion_after_request},
    {"--late-completion", "send each download complete again MS milliseconds later", nullptr,
     nullptr, &Faults::late_completion_ms},
    {"--ask-same-block", "store the first block, then keep asking for the second",
     &Faults::ask_same_block},
    {"--ask-two-blocks", "answer every block frame by asking for the other of the first two blocks",
     &Faults::ask_two_blocks},
    {"--give-up-after", "end the next transfer after N blocks, reporting the CRC of what came",
     nullptr, nullptr, &Faults::give_up_after_blocks, "N"},
    {"--give-up-transfers", "give up N transfers in a row under --give-up-after (default: one)",
     nullptr, nullptr, &Faults::give_up_transfers, "N"},
    {"--reask-block", "ask for the second block N times more before taking it", nullptr, nullptr,
     &Faults::reask_block_times, "N"},
    {"--start-at-rate", "start with the line at RATE (where a download left it), keeping --baud",
     nullptr, nullptr, &Faults::start_baud_rate, "RATE"},
    {"--ignore-link-rate", "take a speed switch to any rate above 115200 as one to 115200",
     &Faults::ignore_link_rate},
    {"--deaf-at-link-rate",
     "switch to a rate above 115200, then hear nothing there until started again",
     &Faults::deaf_at_link_rate},
});

enum class FaultParse { kNotAFault, kTaken, kBadValue };

// Applies the fault option at args[at] (and the value after it) to faults and moves at past what
// it took. kNotAFault leaves everything as it was; kBadValue sets problem.
FaultParse ParseFaultOption(const std::vector<std::string>& args, size_t& at, Faults& faults,
                            std::string& problem);

// The fault options' part of --help: one line per option.
std::string FaultOptionsHelp();

}  // namespace vistrel::vdisplay
