// Wide text to and from a Windows code page on Linux: UTF-8 (65001) directly, the other pages
// through ICU (IcuCodePage). One converter per code page, made on first use and kept for the life
// of the program. A code page neither serves lacks every character, as a code page the system
// refuses does on Windows.
#include <map>
#include <memory>
#include <mutex>

#include "support/IcuCodePage.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr int kUtf8CodePage = 65001;

// The converter of the code page; none when the program does not convert with it.
IcuCodePage* CodePageFor(int code_page) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<IcuCodePage>> pages;
  std::lock_guard lock(mutex);
  auto found = pages.find(code_page);
  if (found != pages.end()) return found->second.get();
  std::unique_ptr<IcuCodePage> page = IcuCodePage::Open(code_page);
  if (!page) return nullptr;  // not kept: unknown numbers must not grow the map
  return pages.emplace(code_page, std::move(page)).first->second.get();
}

ByteString EveryCharacterLacking(const WideText& text) {
  ByteString out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) ++i;  // one character, one default character
    out.push_back('?');
  }
  return out;
}

}  // namespace

bool CodePageIsConvertible(int code_page) {
  return code_page == kUtf8CodePage || CodePageFor(code_page) != nullptr;
}

ByteString WideToCodePage(const WideText& text, int code_page) {
  // An empty text is converted with its terminating zero, as the system call counts it.
  if (text.empty()) return ByteString(1, '\0');
  if (code_page == kUtf8CodePage) return WideToUtf8(text);
  IcuCodePage* page = CodePageFor(code_page);
  return page != nullptr ? page->Encode(text) : EveryCharacterLacking(text);
}

WideText CodePageToWide(const ByteString& bytes, int code_page) {
  if (bytes.empty()) return WideText(1, u'\0');
  if (code_page == kUtf8CodePage) return Utf8ToWide(bytes);
  IcuCodePage* page = CodePageFor(code_page);
  return page != nullptr ? page->Decode(bytes) : WideText(bytes.size(), u'?');
}

}  // namespace vistrel
