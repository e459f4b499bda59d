// The caption table: the captions of the controls in each interface language, and the texts the
// window adds (rows named txt_...), which follow the language. The program's messages (the boxes,
// the job's log lines) stay English.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "window/InterfaceLanguage.h"

namespace vistrel {
namespace {

// The names of the controls a caption is for, separated by blanks, then the caption in each
// interface language (UTF-8).
struct CaptionRow {
  // Names are matched whole and in exact case, so btn_Detect does not find the row of
  // btn_DetectCancel. One row can serve several controls: "lab_BaudRate lab_Set_BaudRate" gives
  // both labels the same caption.
  std::string_view controls;
  // Blanks at the ends of a text belong to it and reach the control as written, as in the captions
  // of the tabs.
  LanguageTexts texts;
};

// The rows in the order they are applied; the last four (the Firmware Updates page) are set
// after the character-set group is filled. Sized by its rows.
constexpr CaptionRow kCaptionTable[] = {
    {"grp_Settings", {"COM Settings", "串口设置"}},
    {"lab_SerialPort", {"Serial Port:", "端口号："}},
    {"lab_BaudRate lab_Set_BaudRate", {"Baud Rate:", "波特率："}},
    {"tsBasicSet", {" Basic Setting", " 基本设置 "}},
    {"tsDisplayTest", {"Display Testing", " 客显测试 "}},
    {"tsCodepageSet", {"CodePage Setting", " 代码页设置 "}},
    {"tsDownloadFile", {"Download File", "  文件下载 "}},
    {"tsFirmwareUpdates", {"Firmware Updates", "  固件升级 "}},
    {"grp_commandSet", {"Command Set", "指令集设置"}},
    {"grp_baudrateSet", {"Baudrate Set", "波特率设置"}},
    {"btn_commandSet btn_baudrateSet btn_DownloadSetting btn_DownloadCodePage btn_brightness_set",
     {"Setting", "设置"}},
    {"lab_commandmode", {"Command Mode:", "指令集："}},
    {"grp_WelcomeMessage", {"Welcome Message Set", "欢迎语设置"}},
    {"lab_Line1", {"Line 1:", "第一行："}},
    {"lab_Line2", {"Line 2:", "第二行："}},
    {"chk_Scroll1 chk_Scroll2", {"Scroll", "滚动"}},
    {"btn_Default", {"Default Setting", "默认设置"}},
    {"btn_RestartDisplay", {"Restart Display", "重启客显"}},
    {"btn_loadsettings", {"Load Setting", "载入设置"}},
    {"btn_savesettings", {"Save Setting", "保存设置"}},
    {"grp_TestText", {"Display Test", "显示测试"}},
    {"lab_TestContent", {"Text:", "文本："}},
    {"chk_PositionAt", {"Position at", "指定位置显示"}},
    {"lab_Row", {"Row:", "行："}},
    {"lab_Column", {"Column:", "列："}},
    {"btn_TextSend", {"Display Text", "显示文本"}},
    {"btn_ClearDisplay", {"Clear Display", "清屏"}},
    {"rg_Down_InterChar grp_Test_InterChar", {"InterChar", "国家"}},
    {"rg_Down_CodePage grp_Test_CodePage", {"CodePage", "代码页"}},
    {"btn_AllDownload", {"All Download", "全部下载"}},
    {"btn_Exit", {"Exit", "退出"}},
    {"btn_GetSetting", {"Get Setting", "读取设置"}},
    {"btn_ResetDisplay", {"Reset Display", "重置客显"}},
    {"btn_welText_center btn_textText_center", {"Center", "居中"}},
    {"rg_brightness", {"Brightness adjustment", "亮度调节"}},
    {"lbl_codepage_welmsg lbl_codeage_test", {"Code Page:", "代码页："}},
    {"lbl_codepage_hint_welmsg lbl_codepage_hint_test",
     {"(For text encoding conversion only)", "（仅为文本做编码转换）"}},
    {"chk_FastTransfer", {"Fast transfer", "快速传输"}},
    {"btn_Detect", {"Detect", "检测"}},
    {"btn_DetectCancel", {"Cancel", "取消"}},
    // Texts of the window's own, named like controls that do not exist (no caption is set).
    {"txt_QuotedCaption", {"\"%1\"", "“%1”"}},
    {"txt_DetectProbing", {"Detecting: %1 at %2 baud ...", "正在检测：%1，波特率 %2 ……"}},
    {"txt_DetectDisplayFound",
     {"Display found: %1 on %2 at %3 baud.", "找到客显：%1，端口 %2，波特率 %3。"}},
    {"txt_DetectNothingFound", {"No display found. %1", "未找到客显。%1"}},
    {"txt_DetectCancelled", {"Detection cancelled.", "检测已取消。"}},
    {"txt_DetectNoPorts", {"No serial port to search.", "没有可检测的串口。"}},
    {"txt_DetectFound", {"display found", "找到客显"}},
    {"txt_DetectUnknownModel", {"a device of another model", "其他型号的设备"}},
    {"txt_DetectNoAnswer", {"no answer at any baud rate", "各波特率均无应答"}},
    {"txt_DetectBusy", {"in use by another program", "被其他程序占用"}},
    {"txt_DetectNotPermitted", {"not permitted", "无访问权限"}},
    {"txt_DetectAbsent", {"cannot be opened", "无法打开"}},
    {"txt_NoCharSetOrCodePage",
     {"No character set or code page is selected. Select both and try again.",
      "未选择国家或代码页。请选择后重试。"}},
    {"txt_NoTestCodePage",
     {"No code page is selected for the test text. Select one and try again.",
      "未选择测试文本的代码页。请选择后重试。"}},
    {"txt_NoCommandMode",
     {"No command mode is selected. Select one and try again.", "未选择指令集。请选择后重试。"}},
    {"txt_NoBaudRate",
     {"No baud rate is selected. Select one and try again.", "未选择波特率。请选择后重试。"}},
    {"txt_ExitDuringDownload",
     {"A download is running. Stop it and exit?", "正在下载。要停止下载并退出吗？"}},
    {"txt_DownloadStoppedForExit",
     {"The download was stopped because the program is closing.", "程序正在退出，下载已停止。"}},
    {"txt_RefusedWhileBusy",
     {"Busy: %1 was not carried out. Try again now.", "忙碌中：%1未执行。请现在重试。"}},
    {"txt_RefusedInput", {"a click or key press", "一次点击或按键"}},
    {"txt_PreviewHintNoRow",
     {"Choose a row in the list above to see its font here.",
      "在上方列表中选择一行，即可在此预览其字体。"}},
    {"txt_PreviewHintNoPicture",
     {"No preview for this row. A picture picked with Select File is shown here.",
      "此行无预览。用“Select File”选择的图片会显示在这里。"}},
    {"txt_NotInCodePage", {"Not in %1: %2", "%1 中没有：%2"}},
    {"txt_SentAsReplacements",
     {"Sent as replacements (not in %1): %2", "以替代字符发送（%1 中没有）：%2"}},
    {"btn_TraceSave", {"Save...", "保存..."}},
    {"btn_TraceClear", {"Clear", "清除"}},
    {"txt_LineTraceTitle", {"Line Trace (Ctrl+T)", "线路跟踪（Ctrl+T）"}},
    {"txt_TraceFileFilter", {"Text Files(*.txt)", "文本文件(*.txt)"}},
    {"txt_TraceSaveFailed", {"Cannot save the trace to %1: %2", "无法将跟踪保存到 %1：%2"}},
    {"txt_VirtualDisplayPort", {"virtual display", "虚拟客显"}},
    {"txt_PortMissing",
     {"missing: the port is gone (unplugged or closed)", "已不存在：端口已拔出或关闭"}},
    {"txt_PortNotPermitted",
     {"No permission to open %1. Join the dialout group (sudo usermod -aG dialout $USER), then "
      "log in again.",
      "无权打开 %1。请加入 dialout 组（sudo usermod -aG dialout $USER），然后重新登录。"}},
    {"txt_PortNotPermittedNote",
     {"No permission: join the dialout group (sudo usermod -aG dialout $USER), then log in again.",
      "无权打开：请加入 dialout 组（sudo usermod -aG dialout $USER），然后重新登录。"}},
    {"btn_StopDownload", {"Stop", "停止"}},
    {"txt_DownloadStoppedByOperator", {"The download was stopped (Stop).", "下载已停止（停止）。"}},
    {"txt_TimeLeft", {"%1 left", "剩余 %1"}},
    {"txt_PreviewFontShown", {"The glyphs of the built-in font %1", "内置字体 %1 的字形"}},
    {"txt_PreviewPictureShown", {"The picture %1", "图片 %1"}},
    {"txt_FirmwareQuestion",
     {"Write %1 into the display as its firmware?\n\nThe display's present firmware is "
      "overwritten. Should the download stop before its end, the display may not start until "
      "firmware is written again.",
      "要将 %1 "
      "作为固件写入客显吗？\n\n客显现有的固件将被覆盖。如果下载未完成就中断，客显可能无法启动，"
      "直到再次写入固件。"}},
    {"txt_FormatErases",
     {"Everything in the display's flash memory is erased: its fonts, pictures and other files.",
      "客显闪存中的全部内容将被擦除：字体、图片及其他文件。"}},
    {"txt_DetectKeptSelected", {"It is on the selected port.", "它就在所选端口上。"}},
    {"txt_DetectSelectedInstead",
     {"%1 is now selected; no display answered on %2.", "已改选 %1；%2 上无客显应答。"}},
    {"txt_DisplayRateAfterRestart",
     {"The display takes %1 baud at its next restart (Restart Display); then choose %1 in the "
      "port bar to reach it.",
      "客显在下次重启（重启客显）后使用 %1 波特率；届时请在端口栏选择 %1 以连接它。"}},
    // Names (acc_) and descriptions (dsc_) for assistive technology, by the control's name.
    {"acc_cbb_SerialPort", {"Serial port", "串口"}},
    {"acc_cbb_BaudRate", {"Baud rate of the serial port", "串口波特率"}},
    {"dsc_btn_Detect",
     {"Searches the ports for a display, the selected port first, and selects the one found.",
      "在各端口查找客显（先查所选端口），并选中找到的端口。"}},
    {"acc_lbl_PortNote", {"About the selected port", "所选端口说明"}},
    {"acc_cbb_down_CommandMode", {"Command mode of the display", "客显指令集"}},
    {"acc_btn_commandSet", {"Setting: command mode", "设置：指令集"}},
    {"acc_cbb_down_BaudRate", {"Baud rate of the display", "客显波特率"}},
    {"acc_btn_baudrateSet", {"Setting: baud rate of the display", "设置：客显波特率"}},
    {"acc_cbb_CodePage", {"Code page of the welcome message", "欢迎语代码页"}},
    {"acc_edt_line1", {"Welcome line 1", "欢迎语第一行"}},
    {"acc_edt_line2", {"Welcome line 2", "欢迎语第二行"}},
    {"acc_chk_Scroll1", {"Scroll welcome line 1", "欢迎语第一行滚动"}},
    {"acc_chk_Scroll2", {"Scroll welcome line 2", "欢迎语第二行滚动"}},
    {"acc_btn_welText_center", {"Center the welcome lines", "欢迎语居中"}},
    {"acc_btn_DownloadSetting", {"Setting: welcome message", "设置：欢迎语"}},
    {"acc_btn_brightness_set", {"Setting: brightness", "设置：亮度"}},
    {"acc_pnl_WelcomePreview", {"Preview of the welcome message", "欢迎语预览"}},
    {"acc_btn_DownloadCodePage", {"Setting: character set and code page", "设置：国家与代码页"}},
    {"acc_cbb_codepage_test", {"Code page of the test text", "测试文本代码页"}},
    {"acc_edt_Text", {"Test text", "测试文本"}},
    {"acc_btn_textText_center", {"Center the test text", "测试文本居中"}},
    {"acc_ud_Row", {"Row of the test text", "测试文本所在行"}},
    {"acc_ud_Column", {"Column of the test text", "测试文本所在列"}},
    {"acc_pnl_TestPreview", {"Preview of the test text", "测试文本预览"}},
    {"acc_cbbCharset", {"Row of the display's flash", "客显闪存中的项目"}},
    {"acc_pnlCharsetFilename", {"Picked file", "所选文件"}},
    {"acc_edt_addr", {"Flash address of the row", "该项目的闪存地址"}},
    {"dsc_edt_addr", {"Read only", "只读"}},
    {"acc_edt_filename", {"File name of the row", "该项目的文件名"}},
    {"dsc_edt_filename", {"Read only", "只读"}},
    {"acc_btn_StopDownload", {"Stop the download", "停止下载"}},
    {"acc_cbb_LinkRate", {"Line rate of a fast transfer", "快速传输的线路波特率"}},
    {"dsc_cbb_LinkRate",
     {"The rate the files go at while Fast transfer is on; the download checks that the display "
      "answers at it, and goes on at 115200 or at the port's rate when it does not.",
      "快速传输时文件使用的线路波特率；下载会确认客显在该速率下应答，否则改用 115200 "
      "或端口波特率继续。"}},
    {"acc_redt_log", {"Log", "日志"}},
    {"acc_img_CharsetPreview", {"Preview of the row", "项目预览"}},
    {"acc_cxProgressBar1", {"Progress of the download", "下载进度"}},
    {"dsc_StatusBar1_Panel1", {"What the job does", "任务状态"}},
    {"dsc_StatusBar1_Panel2", {"Files of the job", "任务文件数"}},
    {"dsc_StatusBar1_Panel3", {"Seconds since the job began", "任务已用秒数"}},
    {"acc_mem_LineTrace", {"Line trace", "线路跟踪"}},
    {"txt_CharacterCount", {"%1 of %2 characters", "%1 / %2 个字符"}},
    {"txt_AnsiCodePageNotServed",
     {"Warning: the system's ANSI code page %1 cannot be converted; settings files are read and "
      "written in code page %2 instead.",
      "警告：无法转换系统的 ANSI 代码页 %1；设置文件改用代码页 %2 读写。"}},
    {"txt_StartupWarnings",
     {"Start-up warnings: %1 (press to list them)", "启动警告：%1 条（按下可列出）"}},
    {"lbl_DevModel", {"Device Model:", "设备型号："}},
    {"lbl_CurrentVersion", {"Current Version:", "当前版本："}},
    {"lbl_LatestVersion", {"Latest Version:", "最新版本："}},
    {"btn_update", {"Update", "升级"}},
};
// Counted from the end of the table: lbl_DevModel, lbl_CurrentVersion, lbl_LatestVersion and
// btn_update. A new row belongs above these four, or this number has to grow with it; a fifth row
// added at the end alone would push lbl_DevModel into the first part. The caption of the page's
// tab, tsFirmwareUpdates, is not among them and is set with the first part.
constexpr size_t kFirmwarePageRows = 4;
// Checked while compiling, so a row that fails stops the build instead of reaching the window.
static_assert(EveryLanguageHasText(kCaptionTable, &CaptionRow::texts));

// The control of that name under one of the roots (the window, the pages outside it).
QWidget* ControlNamed(const std::vector<QWidget*>& roots, std::string_view name) {
  // The name is a piece cut out of a longer string with no zero after it, so its length has to be
  // passed along. The names in the table are plain ASCII, which Latin-1 converts unchanged.
  const QString wanted = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  // The roots are searched in the order given and the first match ends the search, so of two
  // controls with the same name under different roots only the one under the earlier root gets the
  // caption.
  for (QWidget* root : roots) {
    // findChild looks at descendants only, so a root that is itself named in the table has to be
    // compared here.
    if (root->objectName() == wanted) return root;
    // The search goes through all levels below the root, so a control may move to another group or
    // panel without a change to the table.
    if (auto* control = root->findChild<QWidget*>(wanted)) return control;
  }
  return nullptr;
}

// Sets the caption of a control of any kind the table names.
void SetCaption(const std::vector<QWidget*>& roots, QTabWidget* pages, std::string_view name,
                const QString& caption) {
  QWidget* control = ControlNamed(roots, name);
  // An ordinary case, not an error: the txt_ rows go through here with the others and are named so
  // that no control matches them.
  if (control == nullptr) return;
  // The tab is tried first because the caption of a page is kept by the tab widget and not by the
  // page. indexOf gives -1 for a widget that is not one of the pages, and the kinds below are
  // tried then.
  if (const int tab = pages->indexOf(control); tab >= 0) {
    pages->setTabText(tab, caption);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    // Check boxes and radio buttons are abstract buttons as well as push buttons, so the chk_ and
    // btn_ rows both end up here.
    button->setText(caption);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    // The last kind tried; a control of any other kind keeps what it shows. To caption a new kind
    // of control, add a branch for it here.
    label->setText(caption);
  }
}

// Calls `each` with every name of the row's controls.
template <typename Each>
void ForEachControl(const CaptionRow& row, Each each) {
  // Only this local view is shortened as the names are taken off its front; the row stays as it
  // is.
  std::string_view names = row.controls;
  while (!names.empty()) {
    // find gives npos when no blank is left, and min turns that into the length of the rest. For
    // "chk_Scroll1 chk_Scroll2" the first pass finds the blank at 11, hands out chk_Scroll1 and
    // removes 12 characters; the second finds none, hands out the 11 that are left and empties the
    // view.
    const size_t end = std::min(names.find(' '), names.size());
    // Two blanks in a row, or one at the front, make an empty name, which is passed over; the line
    // below still removes the blank, so the loop moves on.
    if (end > 0) each(names.substr(0, end));
    // The blank goes with the name, but after the last name there is none, and removing more than
    // the view holds is undefined: there end + 1 = 12 is cut to 11.
    names.remove_prefix(std::min(end + 1, names.size()));
  }
}

// Goes through the table from the top and gives the first row that has the name among its
// controls. The pointer is into the constant table, so it stays valid while the program runs and
// nobody has to free it.
const CaptionRow* RowNamed(std::string_view name) {
  for (const CaptionRow& row : kCaptionTable) {
    bool named = false;
    // ForEachControl cannot be stopped early, so a match has to survive the names after it.
    // Looking for btn_commandSet, the first of five in its row, a plain assignment would be reset
    // to false by the other four.
    ForEachControl(row, [&](std::string_view control) { named = named || control == name; });
    if (named) return &row;
  }
  // Null for an unknown name; callers have to test for it before they read the texts.
  return nullptr;
}

// Sets the captions of the rows from `first` up to but not including `end`, in table order; equal
// bounds set nothing. `end` must not go past the table, as the index is not checked.
void ApplyRows(const std::vector<QWidget*>& roots, QTabWidget* pages, UiLanguage language,
               size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    const CaptionRow& row = kCaptionTable[i];
    // Converted once for the row and then shared by its controls. The table is UTF-8, so the
    // Chinese texts need fromUtf8 and not the Latin-1 conversion used for the names.
    const QString caption = QString::fromUtf8(InLanguage(row.texts, language));
    ForEachControl(row, [&](std::string_view name) { SetCaption(roots, pages, name, caption); });
  }
}

}  // namespace

// Looks a text up by any name in the table, a control's as well as a txt_ one, in the language
// current at the time of the call. The result is a plain copy: after a change of language a text
// already on show stays as it was until its owner asks again. Places such as %1 come back
// unfilled, for the caller to fill in.
QString InterfaceText(std::string_view name) {
  const CaptionRow* row = RowNamed(name);
  // An unknown name gives a null string and no error, so a mistyped name shows up as an empty
  // text.
  if (row == nullptr) return {};
  return QString::fromUtf8(InLanguage(row->texts, CurrentUiLanguage()));
}

// Sets one part of the captions for each call, so a complete change of language takes a call for
// each part. The language comes from the caller here, while InterfaceText reads the current one;
// the two have to agree, or captions and texts appear in different languages. Calling it again is
// harmless, as each caption is simply set anew.
void ApplyCaptions(const std::vector<QWidget*>& roots, QTabWidget& pages, UiLanguage language,
                   CaptionPart part) {
  // The index of the first row of the last part, which is also the end of the first: a table of
  // 100 rows would be split into 0 to 95 and 96 to 99. As both calls below use it, no row is left
  // out or set by both.
  const size_t firmware_rows = std::size(kCaptionTable) - kFirmwarePageRows;
  if (part == CaptionPart::kBeforeCharacterSets) {
    ApplyRows(roots, &pages, language, 0, firmware_rows);
  } else {
    ApplyRows(roots, &pages, language, firmware_rows, std::size(kCaptionTable));
  }
}

}  // namespace vistrel
