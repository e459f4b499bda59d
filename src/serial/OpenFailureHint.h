#pragma once
// The line of advice after a failed port open, which the command-line tool prints and the window
// shows below the open error: no permission (which the dialout group gives), or a port in use,
// naming the programs that hold it where the system can tell. What the system can tell is a
// platform seam: OpenFailureHint_posix.cpp (the permission error, the holders of PortHolder.h),
// OpenFailureHint_win.cpp (only that the port is in use).

#include <cstddef>
#include <string>
#include <vector>

#include "serial/PortHolder.h"
#include "support/UiLanguage.h"
#include "support/types.h"

namespace vistrel {

// What kept the port from opening, where the user can mend it.
enum class OpenHindrance { kNone, kNoPermission, kInUse };

struct OpenFailureCause {
  OpenHindrance hindrance = OpenHindrance::kNone;
  std::vector<PortHolder> holders;  // of a port in use; empty when the system names none
};

// The cause of a failed open of the named port from the system's error code (CommLastOpenError).
OpenFailureCause OpenFailureCauseOf(int open_error, const WideText& port_name);

// "hint: the serial port is in use by process 1234 (minicom)" and the like in the language; empty
// for OpenHindrance::kNone. The holders' program names are escaped.
std::string OpenFailureHintText(const OpenFailureCause& cause, UiLanguage language);

// Both of the above.
std::string OpenFailureHint(int open_error, const WideText& port_name, UiLanguage language);

// Where the line of the message that holds the open error of a port that could not be opened (the
// text of open-result code 2 in the interface language) ends: at its line break or the message's
// end; npos when the message holds no open error.
std::size_t OpenErrorLineEnd(const WideText& message);

}  // namespace vistrel
