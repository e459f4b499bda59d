#pragma once
// The two port handles and the operator's port settings, process-wide: CommandPort for the one-shot
// display commands, LinkPort for the framed protocol and the transfers. Both are opened at
// CurrentPortName and CurrentBaudRate; since a port is exclusive only one can be open at a time.
// Also the frame writer every sender uses.

#include "serial/untComm.h"
#include "support/UiLanguage.h"
#include "support/types.h"

namespace vistrel {

extern WideText CurrentPortName;
extern int CurrentBaudRate;
extern PortHandle CommandPort;
extern PortHandle LinkPort;

// Open results: 1 the handle is open; 2 the port name is empty; 3 CommOpen failed (message: its
// code's text in the language UiLanguageId, empty prefix).
inline constexpr int kPortOpened = 1;
inline constexpr int kPortNoName = 2;
inline constexpr int kPortOpenFailed = 3;

// port_name is 8-bit text in the system code page.
int OpenCommandPort(const ByteString& port_name, int baud_rate, WideText& message);
bool CloseCommandPort();
int OpenLinkPort(const WideText& port_name, int baud_rate, WideText& message);
bool CloseLinkPort();

// data + tail, written with CommWrite; its result and message unchanged.
bool WriteFrame(PortHandle handle, const ByteString& data, WideText& message,
                const ByteString& tail = ByteString());

}  // namespace vistrel
