// Wide text to and from a Windows code page on Linux, through ICU (IcuCodePage). One converter
// per code page, made on first use and kept for the life of the program.
#include <map>
#include <memory>
#include <mutex>

#include "support/IcuCodePage.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

IcuCodePage& CodePageFor(int code_page) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<IcuCodePage>> pages;
  std::lock_guard lock(mutex);
  auto& page = pages[code_page];
  if (!page) {
    try {
      page = std::make_unique<IcuCodePage>(code_page);
    } catch (...) {
      pages.erase(code_page);
      throw;
    }
  }
  return *page;
}

}  // namespace

ByteString WideToCodePage(const WideText& text, int code_page) {
  IcuCodePage& page = CodePageFor(code_page);
  // An empty text is converted with its terminating zero, as the system call counts it.
  if (text.empty()) return ByteString(1, '\0');
  return page.Encode(text);
}

WideText CodePageToWide(const ByteString& bytes, int code_page) {
  IcuCodePage& page = CodePageFor(code_page);
  if (bytes.empty()) return WideText(1, u'\0');
  return page.Decode(bytes);
}

}  // namespace vistrel
