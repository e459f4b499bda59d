#include "catalogue/DisplaySettings.h"

#include <string_view>

namespace vistrel {

TDisplayInfo DisplayInfo;

namespace {

// One member per line, no blanks, line feeds alone, the closing brace alone on the last line.
constexpr std::u16string_view kDefaultSettings =
    u"{\"temp1\":0,\n"
    u"\"Baud_Rate\":0,\n"
    u"\"temp2\":0,\n"
    u"\"Char_No\":0,\n"
    u"\"Expand_Char_No\":0,\n"
    u"\"Comm_No\":255,\n"
    u"\"wel_mess1\":\"*** LCM DISPLAY *** \",\n"
    u"\"wel_mess2\":\"**HAVE A NICE DAY AND THANK YOU**\",\n"
    u"\"font_Foreground_color\":2047,\n"
    u"\"font_Background_color\":0,\n"
    u"\"back_light\":5,\n"
    u"\"pic_reg\":0,\n"
    u"\"line_mode\":1,\n"
    u"\"bm_back_rgb\":65535,\n"
    u"\"bm_font_rgb\":31,\n"
    u"\"tp_back_rgb\":31,\n"
    u"\"tp_font_rgb\":65535,\n"
    u"\"tp_mode\":10,\n"
    u"\"main_str\":\"*** TFT DISPLAY  ***  HAVE A NICE DAY!  "
    u"*** TFT DISPLAY  ***  HAVE A NICE DAY!  \",\n"
    u"\"into_lun_bo\":0,\n"
    u"\"lun_time\":1\n"
    u"}";

}  // namespace

WideText DefaultSettingsJson() { return WideText(kDefaultSettings); }

uint8_t BrightnessLevelForBackLight(uint8_t back_light) {
  switch (back_light) {
    // 3 is what "100%" is saved as: a saved brightness loads as it was saved.
    case 1:
    case 2:
    case 3:
      return 4;  // 100 %
    case 4:
      return 3;  // 60 %
    case 5:
      return 2;  // 40 %
    case 6:
      return 1;  // 20 %
    default:
      return 3;
  }
}

uint8_t BackLightForBrightnessLevel(uint8_t level) {
  switch (level) {
    case 1:
      return 6;
    case 2:
      return 5;
    case 3:
      return 4;
    case 4:
      return 3;
    default:
      return 0;
  }
}

}  // namespace vistrel
