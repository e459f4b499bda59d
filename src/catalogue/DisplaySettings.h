#pragma once
// The display settings record, its settings JSON form and the settings file.
//
// TDisplayInfo holds one display's settings as the tool edits, stores and sends them; DisplayInfo
// is the one process-wide record. A settings JSON text fills the record member by member in
// document order; the settings file the tool writes carries nine of the keys.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/types.h"

namespace vistrel {

struct TDisplayInfo {
  uint8_t temp1 = 0;
  uint8_t Baud_Rate = 0;
  uint8_t temp2 = 0;
  uint8_t Char_No = 0;
  uint8_t Expand_Char_No = 0;
  uint8_t Comm_No = 0;
  ByteString wel_mess1;
  ByteString wel_mess2;
  int32_t font_Foreground_color_565 = 0;
  int32_t font_Background_color_565 = 0;
  int32_t font_Foreground_color_888 = 0;
  int32_t font_Background_color_888 = 0;
  uint8_t back_light = 0;
  uint8_t back_light_set = 0;
  uint16_t pic_reg = 0;
  uint8_t pic_reg_lo = 0;
  uint8_t pic_reg_hi = 0;
  uint8_t line_mode = 0;
  int32_t bm_back_rgb_565 = 0;
  int32_t bm_font_rgb_565 = 0;
  int32_t tp_back_rgb_565 = 0;
  int32_t tp_font_rgb_565 = 0;
  int32_t bm_back_rgb_888 = 0;
  int32_t bm_font_rgb_888 = 0;
  int32_t tp_back_rgb_888 = 0;
  int32_t tp_font_rgb_888 = 0;
  uint8_t tp_mode = 0;
  ByteString main_str;
  uint8_t into_lun_bo = 0;
  uint8_t lun_time = 0;

  bool operator==(const TDisplayInfo&) const = default;
};

extern TDisplayInfo DisplayInfo;

// The built-in default settings text (490 characters).
WideText DefaultSettingsJson();

// The messages the settings readers and the settings file commands surface.
inline constexpr char16_t kGetSettingsError[] = u"Get Settings Error!";
inline constexpr char16_t kParsingFailed[] = u"Parsing failed!";
inline constexpr char16_t kGetSettingsFailed[] = u"Get Settings Failed:";  // + the error's text
inline constexpr char16_t kLoadSettingsError[] = u"Load Settings Error!";
inline constexpr char16_t kLoadSettingsSuccess[] = u"Load Settings Success!";
inline constexpr char16_t kSaveSettingsSuccess[] = u"Save Settings File Success:";  // + file name

// The text does not parse as JSON ("Parsing failed!").
class SettingsParseError : public std::runtime_error {
 public:
  SettingsParseError() : std::runtime_error("Parsing failed!") {}
};
// The text parses but cannot be read into the record: the top level is not an object, or an
// integer key holds something else. The message is the error's own text.
class SettingsValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Trims codes 0..32 from both ends and checks that the text parses as JSON; raises
// SettingsParseError when it does not.
void ParseSettingsJson(const WideText& json);
// The same check on UTF-8 bytes as they stand (invalid UTF-8 does not parse).
void ParseSettingsJsonUtf8(const std::string& utf8);
// Reads the members of a settings JSON text into the record, in document order (reading rules
// 1 to 5). Raises SettingsParseError when the text does not parse (the record is unchanged; no
// separate ParseSettingsJson call is needed first), SettingsValueError when the top level is not
// an object or a member cannot be read; fields read before the failing member keep their new
// values.
// Does not derive back_light_set. String values become bytes of the system ANSI code page;
// an empty string gives no bytes.
void ReadSettingsJson(const WideText& json, TDisplayInfo& record);
// The same with the ANSI code page given.
void ReadSettingsJson(const WideText& json, TDisplayInfo& record, int ansi_code_page);

// The settings file's text: the nine members, four-blank indent, CR LF, no final line break.
// Welcome lines are read as characters of the given ANSI code page.
WideText SettingsFileText(const TDisplayInfo& record, int ansi_code_page);
// A settings file is well under 1 KiB; a file larger than this is refused before it is read.
inline constexpr uintmax_t kSettingsFileSizeLimit = 1024 * 1024;
inline constexpr char16_t kSettingsFileTooLarge[] =
    u"Load Settings Error! The file is larger than 1 MiB; a settings file is well under 1 KiB.";
// True when the file is larger than kSettingsFileSizeLimit (its size is looked up, not read).
bool SettingsFileTooLarge(const std::string& path);
// A settings file's bytes read as text of the ANSI code page; empty when the file is empty, too
// large or cannot be read.
WideText ReadSettingsFileText(const std::string& path, int ansi_code_page);
// config -> config.ini, config.txt -> config.ini; config.ini stays.
std::string FixSettingsFileName(const std::string& path);
// Writes the text in the ANSI code page to the file the path names, never half-written (see
// ReplaceFile.h: links followed, permissions kept, a file that is not writable refused).
// False with the file error's text when it cannot be written; the file is then unchanged. The
// program's own settings file (IsProgramConfigFile, VistrelConfig.h) is refused, whatever case its
// name is typed in on Windows.
bool WriteSettingsFile(const std::string& path, const TDisplayInfo& record, int ansi_code_page,
                       WideText& error);

// Brightness mappings: back_light read from JSON to the level 1..4, and a level 1..4 to the
// back_light stored (0 when the level is not 1..4: the caller keeps the old value). Each level
// reads back from the back_light stored for it, so a saved brightness loads as it was saved.
uint8_t BrightnessLevelForBackLight(uint8_t back_light);
uint8_t BackLightForBrightnessLevel(uint8_t level);

}  // namespace vistrel
