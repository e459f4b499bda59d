#pragma once
// The serial port: open and configure a port by name (exclusively, raw 8N1 at the requested rate,
// reads that return at once), close it, change its rate while open, write a byte string, read what
// is waiting, turn an open-result code into a message in the operator's language, and list the
// machine's ports. No state of its own: the handles live in PortHandles.h.
//
// One header, one implementation per OS: untComm_posix.cpp, untComm_win.cpp.

#include <cstdint>
#include <vector>

#include "support/UiLanguage.h"
#include "support/types.h"

namespace vistrel {

// An open port; 0 means that no port is open.
using PortHandle = std::intptr_t;

// Open-result codes of CommOpen:
//   0  the handle variable already holds a port ("This serial port already opened")
//   1  opened and configured ("OK")
//   2  the port could not be opened: absent, busy, no permission or no name
//      ("Error opening serial port")
//   3  the driver refused the queue sizes ("Cannot setup comm buffer"); on Linux: the device
//      is not a terminal, so there is no line to set up
//   4  no event could be created (never produced by CommOpen) ("Unable to create event")
enum CommOpenResult : uint8_t {
  kCommAlreadyOpen = 0,
  kCommOpened = 1,
  kCommOpenFailed = 2,
  kCommBufferFailed = 3,
  kCommEventFailed = 4,
};

inline constexpr int kReadBufferSize = 4096;

uint8_t CommOpen(PortHandle& handle, const WideText& port_name, int baud_rate);
void CommClose(PortHandle handle);
// Moves an open port to the rate; a rate the driver refuses leaves it where it was, unreported.
void CommSetBaudRate(PortHandle handle, int baud_rate);
// CommSetBaudRate, and whether the port now runs at the rate (it reads the rate back): false for a
// rate the driver refused, a closed handle, or a port that could not be set at all.
bool CommTrySetBaudRate(PortHandle handle, int baud_rate);
// Writes every byte; false with "1: n", "2: 997" or "3: n" (n the system error number) otherwise.
bool CommWrite(PortHandle handle, const ByteString& data, WideText& message);
// Reads what is waiting, at most 4096 bytes. True when at least one byte was read.
bool CommRead(PortHandle handle, ByteString& data, WideText& message);
// prefix + " " + the table text of the code in the interface language of language_id + "!".
void CommErrorText(int language_id, int code, const WideText& prefix, WideText& text);
// Replaces the list with the machine's port names, sorted case-insensitively.
bool ListSerialPorts(std::vector<WideText>& list, WideText& message);

// The number of bytes waiting in the port's input queue, or -1 when the port cannot be asked
// (the receive path's status query).
int CommBytesWaiting(PortHandle handle);
// Waits until the port reports a received character or timeout_ms passes; true on an event.
// The receive thread's wait (its own wait, not shared with any read).
bool CommWaitReceive(PortHandle handle, int timeout_ms);

// Whether the serial layer can set a port to the rate at all. CommOpen and CommSetBaudRate leave a
// port at its old rate when it does not take the requested one, so callers that take a rate from
// the user check it first. On Linux a rate termios names; on Windows any positive rate (the
// driver decides when the port is opened).
bool CommBaudRateSupported(int baud_rate);
// The rates CommBaudRateSupported takes, in increasing order, for a message; empty when any
// positive rate is taken.
std::vector<int> CommSupportedBaudRates();

// Why a port could not be opened, from CommLastOpenError (the text of code 2 is the same for all).
enum class OpenFailure { kAbsent, kBusy, kNotPermitted, kOther };
OpenFailure ClassifyOpenError(int system_error);

// The system's error code of this thread's last failed CommOpen (errno on POSIX, GetLastError on
// Windows; 0 after a success): lets a caller tell a permission problem from an absent or busy
// port, which share code 2.
int CommLastOpenError();

}  // namespace vistrel
