#pragma once
// Who holds a serial port that another program has open, where the system can tell, for the hint
// after a failed open. A platform seam: PortHolder_posix.cpp reads the kernel's table of locks
// (/proc/locks: the advisory lock every opener of this program takes, and many terminal programs
// too), the UUCP lock files (/var/lock/LCK..NAME, as minicom and others make them) and, when
// neither names anyone, the processes whose open files include the device (a program that holds
// the exclusive mode, TIOCEXCL, without a lock); PortHolder_win.cpp cannot tell (Windows names no
// holder of a COM port to an unprivileged program).

#include <string>
#include <vector>

#include "support/UiLanguage.h"
#include "support/types.h"

namespace vistrel {

struct PortHolder {
  int pid = 0;
  std::string name;  // the program's name as the system knows it; empty when it cannot be read
};

// The other processes that hold the named port, this process left out; empty when none can be
// told.
std::vector<PortHolder> PortHolders(const WideText& port_name);

// "process 1234 (minicom)", "processes 1234 (minicom), 99 (screen)" in the language.
std::string PortHoldersText(const std::vector<PortHolder>& holders,
                            UiLanguage language = UiLanguage::kEnglish);

}  // namespace vistrel
