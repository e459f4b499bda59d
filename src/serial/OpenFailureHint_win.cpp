#include "serial/OpenFailureHint.h"
#include "serial/untComm.h"

namespace vistrel {

// Windows names no holder of a COM port: a port in use is said to be so.
OpenFailureCause OpenFailureCauseOf(int open_error, const WideText& /*port_name*/) {
  if (ClassifyOpenError(open_error) != OpenFailure::kBusy) return {};
  return {OpenHindrance::kInUse, {}};
}

}  // namespace vistrel
