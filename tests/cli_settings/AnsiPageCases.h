#pragma once
// Settings files under the ANSI code pages a system may have, shared by the command-line tests
// and the window's tests. The encoded bytes are those of Python's codecs (for example
// "日本ｱ".encode("cp932")), not output of this program.

#include <string>
#include <vector>

namespace vistrel::testing {

struct AnsiPageCase {
  const char* label;
  const char* ansi_code_page;  // VISTREL_ANSI_CODEPAGE
  int display_code_page;       // Expand_Char_No: the CodePages row the welcome lines are in
  std::string line_bytes;      // welcome-line bytes, as they stand in the file and on the display
  const char* shown;           // the line as the display code page shows it (UTF-8)
};

inline const std::vector<AnsiPageCase>& AnsiPageCases() {
  static const std::vector<AnsiPageCase> cases = {
      {"Western1252", "1252", 16, "Gr\xF6\xDF\x65 \x80", "Größe €"},  // WCP1252
      {"Japanese932", "932", 1, "\x93\xFA\x96\x7B\xB1", "日本ｱ"},     // CP932
      // Single bytes of CP437 that 932 reads as characters of their own (U+0080, U+F8F0).
      {"Japanese932WithCp437Bytes", "932", 0, "\x80\xA0", "Çá"},
      {"SimplifiedChinese936", "936", 25, "\xD6\xD0\xCE\xC4", "中文"},    // CP936_GBK
      {"Korean949", "949", 129, "\xC7\xD1\xB1\xB9", "한국"},              // CP949
      {"TraditionalChinese950", "950", 146, "\xA4\xA4\xA4\xE5", "中文"},  // CP950_BIG5
      {"Cyrillic1251", "1251", 14, "\xD6\xE5\xED\xE0", "Цена"},           // WCP1251
      // UTF-8: the file holds the line's bytes as UTF-8 text; CP437 shows C3 87 as "├ç".
      {"Utf8", "65001", 0, "\xC3\x87", "├ç"},
      // A code page nothing converts with: the tool works in 1252.
      {"UnknownBecomes1252", "28579", 16, "Gr\xF6\xDF\x65 \x80", "Größe €"},
  };
  return cases;
}

// A settings file in the form the tool writes: nine members, four-blank indent, CR LF.
inline std::string SettingsFileBytes(int temp2, int char_no, int expand_char_no, int comm_no,
                                     const std::string& line1, const std::string& line2,
                                     int back_light) {
  const auto member = [](const char* key, const std::string& value) {
    return std::string("    \"") + key + "\": " + value;
  };
  return "{\r\n" + member("temp1", "0") + ",\r\n" + member("Baud_Rate", "0") + ",\r\n" +
         member("temp2", std::to_string(temp2)) + ",\r\n" +
         member("Char_No", std::to_string(char_no)) + ",\r\n" +
         member("Expand_Char_No", std::to_string(expand_char_no)) + ",\r\n" +
         member("Comm_No", std::to_string(comm_no)) + ",\r\n" +
         member("wel_mess1", "\"" + line1 + "\"") + ",\r\n" +
         member("wel_mess2", "\"" + line2 + "\"") + ",\r\n" +
         member("back_light", std::to_string(back_light)) + "\r\n}";
}

}  // namespace vistrel::testing
