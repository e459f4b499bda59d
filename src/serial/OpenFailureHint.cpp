/*
 * Words the cause of a failed open as one line of advice, and finds where the open error's line
 * ends in a longer message. OpenFailureHint gets the cause from OpenFailureCauseOf and passes it
 * to OpenFailureHintText, which picks the sentence by hindrance. No state is kept between calls.
 */
#include "serial/OpenFailureHint.h"

#include "serial/untComm.h"

namespace vistrel {
namespace {

constexpr LanguageTexts kHintLead = {"hint: ", "提示："};
constexpr LanguageTexts kNoPermission = {
    "no permission to open the serial port; add your user to the dialout group "
    "(sudo usermod -aG dialout $USER) and log in again",
    "无权打开此串口；请将您的用户加入 dialout 组（sudo usermod -aG dialout $USER），然后重新登录"};
constexpr LanguageTexts kInUseByAnother = {"the serial port is in use by another program",
                                           "此串口正被另一个程序占用"};
// %1: the holders (PortHoldersText).
constexpr LanguageTexts kInUseBy = {"the serial port is in use by %1", "此串口正被 %1 占用"};
static_assert(EveryLanguageHasText({kHintLead, kNoPermission, kInUseByAnother, kInUseBy}));

std::string InUseText(const std::vector<PortHolder>& holders, UiLanguage language) {
  if (holders.empty()) return InLanguage(kInUseByAnother, language);
  std::string text = InLanguage(kInUseBy, language);
  // Each language's kInUseBy must contain %1: without it find gives npos and replace throws
  // std::out_of_range.
  text.replace(text.find("%1"), 2, PortHoldersText(holders, language));
  return text;
}

}  // namespace

std::string OpenFailureHintText(const OpenFailureCause& cause, UiLanguage language) {
  switch (cause.hindrance) {
    case OpenHindrance::kNoPermission:
      return InLanguage(kHintLead, language) + std::string(InLanguage(kNoPermission, language));
    case OpenHindrance::kInUse:
      return InLanguage(kHintLead, language) + InUseText(cause.holders, language);
    case OpenHindrance::kNone:
      break;
  }
  return std::string();
}

std::string OpenFailureHint(int open_error, const WideText& port_name, UiLanguage language) {
  return OpenFailureHintText(OpenFailureCauseOf(open_error, port_name), language);
}

std::size_t OpenErrorLineEnd(const WideText& message) {
  WideText open_error;
  // The error text is built afresh in the current UiLanguageId, so a message composed in another
  // language will not match.
  CommErrorText(UiLanguageId, kCommOpenFailed, WideText(), open_error);
  const std::size_t at = message.find(open_error);
  if (at == WideText::npos) return WideText::npos;
  // The search starts behind the error text, so a line break inside that text does not count. For
  // "\r\n" the result is the index of '\r'.
  const std::size_t line_end = message.find_first_of(u"\r\n", at + open_error.size());
  return line_end == WideText::npos ? message.size() : line_end;
}

}  // namespace vistrel
