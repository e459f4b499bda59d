// The system language and ANSI code page on Windows, as the system itself reports them.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/SystemLocale.h"

namespace vistrel {

int SystemDefaultLanguageId() { return static_cast<int>(GetSystemDefaultLangID()); }

int AskedAnsiCodePage() {
  // The same override as on Linux, so a test can pick the page a settings file is written in.
  const char* forced = std::getenv("VISTREL_ANSI_CODEPAGE");
  if (forced != nullptr) {
    const std::string_view digits(forced);
    if (!digits.empty() && digits.size() <= 5 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
      const int code_page = std::stoi(std::string(digits));
      if (code_page > 0) return code_page;
    }
  }
  return static_cast<int>(GetACP());
}

int SystemAnsiCodePage() { return UsableAnsiCodePage(AskedAnsiCodePage()); }

}  // namespace vistrel
