#include "TerminalView.h"

#include "catalogue/untDefine.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {
namespace {

// The row's bytes as the display's code page shows them; where the display's code page is not
// one of the table, only ASCII is shown and other bytes as '?'.
std::string RowText(const ByteString& row, int display_code_page) {
  const int index = IndexOfCodePage(CodePages, LastRow(CodePages), display_code_page);
  if (index >= 0) return WideToUtf8(CodePageToWide(row, CodePages[index].CodePageName));
  std::string text;
  for (char byte : row) text += static_cast<unsigned char>(byte) < 0x80 ? byte : '?';
  return text;
}

}  // namespace

std::string RenderScreen(const DisplayState& state) {
  const std::string frame = "+" + std::string(kScreenColumns, '-') + "+\n";
  std::string out = frame;
  for (const auto& row : state.screen) out += "|" + RowText(row, state.code_page) + "|\n";
  return out + frame;
}

}  // namespace vistrel::vdisplay
