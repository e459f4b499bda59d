#include "serial/PortHolder.h"

namespace vistrel {

// Windows keeps the holder of a COM port to itself; the hint says only that the port is in use.
std::vector<PortHolder> PortHolders(const WideText& /*port_name*/) { return {}; }

}  // namespace vistrel
