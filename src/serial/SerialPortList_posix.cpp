// The machine's ports on Linux: the terminal devices the kernel lists under /sys/class/tty that
// belong to hardware, and the ports running virtual displays advertise.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial/PortDirectory.h"
#include "serial/untComm.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

const char16_t kListFailed[] = u"Error opening registry key for serial port list";

bool IsUnknownUart(const fs::path& entry) {
  std::ifstream type_file(entry / "type");
  int type = -1;
  return (type_file >> type) && type == 0;
}

// Terminal devices of the machine that belong to hardware; legacy ttyS ports whose UART type is
// unknown (no chip behind them) are left out.
void CollectSysfsPorts(std::vector<std::string>& names) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SysfsRoot() + "/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code exists_ec;
    if (!fs::exists(entry.path() / "device", exists_ec)) continue;
    if (name.rfind("ttyS", 0) == 0 && IsUnknownUart(entry.path())) continue;
    names.push_back(name);
  }
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool ListSerialPorts(std::vector<WideText>& list, WideText& message) {
  std::vector<std::string> names;
  CollectSysfsPorts(names);
  for (auto& name : AdvertisedPortNames()) names.push_back(std::move(name));
  if (names.empty()) {
    message = kListFailed;
    return false;
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  list.clear();
  for (const auto& name : names) list.push_back(Utf8ToWide(name));
  message = u"OK";
  return true;
}

}  // namespace vistrel
