// What both halves of the locale seam share: the ANSI code page the conversions can serve.
#include <atomic>
#include <string>

#include "support/DebugTrace.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {
constexpr int kWesternAnsi = 1252;
}  // namespace

int UsableAnsiCodePage(int code_page) {
  if (CodePageIsConvertible(code_page)) return code_page;
  // Said once per page, not at every reading of the ANSI code page.
  static std::atomic<int> last_reported{0};
  if (last_reported.exchange(code_page) != code_page) {
    DebugTrace(Utf8ToWide("ANSI code page " + std::to_string(code_page) +
                          " cannot be converted; using " + std::to_string(kWesternAnsi)));
  }
  return kWesternAnsi;
}

}  // namespace vistrel
