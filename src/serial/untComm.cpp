// The parts of the serial unit that are the same on every system: the texts of the open results.

#include "serial/untComm.h"

#include <iterator>
#include <string>

namespace vistrel {
namespace {

struct OpenResultText {
  const char* english;
  const char* chinese;  // UTF-8
};

constexpr OpenResultText kOpenResultTexts[] = {
    {"This serial port already opened", "此串口已经打开"},
    {"OK", "OK"},
    {"Error opening serial port", "打开串口出错，此串口不存在或被占用"},
    {"Cannot setup comm buffer", "初始化缓冲区出错"},
    {"Unable to create event", "无法创建事件"},
};

}  // namespace

void CommErrorText(int language_id, int code, const WideText& prefix, WideText& text) {
  const bool chinese = language_id == kChineseLanguageId;
  std::string body;
  if (code >= 0 && code < static_cast<int>(std::size(kOpenResultTexts))) {
    body = chinese ? kOpenResultTexts[code].chinese : kOpenResultTexts[code].english;
  } else {
    body = (chinese ? " 未知错误 " : " Unknown Error ") + std::to_string(code);
  }
  text = prefix + u" " + Utf8ToWide(body) + u"!";
}

}  // namespace vistrel
