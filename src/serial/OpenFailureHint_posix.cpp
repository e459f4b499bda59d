#include <cerrno>

#include "serial/OpenFailureHint.h"
#include "serial/untComm.h"

namespace vistrel {

// EACCES is the device's own rights (the dialout group's); the holders of a busy port are found
// by their locks and open files.
OpenFailureCause OpenFailureCauseOf(int open_error, const WideText& port_name) {
  if (open_error == EACCES) return {OpenHindrance::kNoPermission, {}};
  if (ClassifyOpenError(open_error) != OpenFailure::kBusy) return {};
  return {OpenHindrance::kInUse, PortHolders(port_name)};
}

}  // namespace vistrel
