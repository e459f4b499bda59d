// The parts of the serial unit that are the same on every system: the texts of the open results.

#include "serial/untComm.h"

#include <iterator>
#include <string>

namespace vistrel {
namespace {

// The texts of the open results by code, one column per interface language.
constexpr LanguageTexts kOpenResultTexts[] = {
    {"This serial port already opened", "此串口已经打开"},
    {"OK", "OK"},
    {"Error opening serial port", "打开串口出错，此串口不存在或被占用"},
    {"Cannot setup comm buffer", "初始化缓冲区出错"},
    {"Unable to create event", "无法创建事件"},
};
constexpr LanguageTexts kUnknownError = {" Unknown Error ", " 未知错误 "};
static_assert(EveryLanguageHasText(kOpenResultTexts) && EveryLanguageHasText({kUnknownError}));

}  // namespace

void CommErrorText(int language_id, int code, const WideText& prefix, WideText& text) {
  const UiLanguage language = UiLanguageOfId(language_id);
  std::string body;
  if (code >= 0 && code < static_cast<int>(std::size(kOpenResultTexts))) {
    body = InLanguage(kOpenResultTexts[code], language);
  } else {
    body = InLanguage(kUnknownError, language) + std::to_string(code);
  }
  text = prefix + u" " + Utf8ToWide(body) + u"!";
}

}  // namespace vistrel
