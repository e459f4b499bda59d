#pragma once
// The program's settings: the handshake keys and vector the displays hold, and the service code
// that reveals the Download File page. Read from the shipped file (beside the program, or the
// development build's copy), the administrator's file (/etc/vistrel/vistrel.ini on Linux,
// %ProgramData%\Vistrel\vistrel.ini on Windows), a per-user file ($XDG_CONFIG_HOME/vistrel/
// vistrel.ini, else ~/.config/vistrel/vistrel.ini; %APPDATA%\Vistrel\vistrel.ini), each
// overriding what the earlier ones set, and the environment (VISTREL_KEY_A, VISTREL_KEY_B,
// VISTREL_IV, VISTREL_SERVICE_CODE win over the files).
// The files are INI text: key_a=, key_b=, iv=, service_code=, fast_transfer= under a [vistrel]
// section (a UTF-8 byte-order mark before it is skipped). The secrets are never traced, logged,
// shown or written back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/SecretBytes.h"
#include "support/types.h"

namespace vistrel {

// The secrets are held once each, in the memory of a SecretBytes (out of core dumps, zeroed when
// released); whoever needs one reads it through its view.
struct VistrelConfig {
  SecretBytes key_a;
  SecretBytes key_b;
  SecretBytes iv;
  SecretBytes service_code;  // UTF-8
  // fast_transfer=1: downloads use the fast transfer mode unless the operator says otherwise.
  bool fast_transfer = false;
  // One warning for each file that set a key, the vector or the service code while other users
  // may read or change it (as ssh warns about its keys), for each settings file that is not a
  // regular file (skipped), for each key a file holds outside the [vistrel] section or does not
  // know (ignored), and for a service code too short to be masked in the trace; the programs
  // show them once, the window in its log and the command-line tool on standard error. They name
  // the file and the key, never a value.
  std::vector<WideText> warnings;
};

// Loads the configuration (cached after the first call; ReloadConfig, which tests use, reads it
// again and keeps the earlier loads for whoever still holds them).
const VistrelConfig& Config();
void ReloadConfig();
// The shipped file's path: vistrel.ini next to the executable, else, for a program run from its
// build folder, the build's copy of config/vistrel.ini; empty for an installed program with no
// file beside it.
std::string DefaultConfigPath();
// The files read, in order: the shipped file, the administrator's, the user's.
std::vector<std::filesystem::path> ConfigFilePaths();
// Whether the name leads to one of the program's own settings files: any of ConfigFilePaths(), or
// vistrel.ini beside the program even while there is none (the programs would read it). Names are
// compared as the system compares them (NamesSameFile): "Vistrel.ini" beside the program is the
// program's file on Windows. No settings file of the display is ever written there.
bool IsProgramConfigFile(const std::filesystem::path& path);

// Why nothing else (a display's settings, a trace) is written over a file IsProgramConfigFile
// names.
inline constexpr char kProgramConfigFileReason[] =
    "it is the program's own settings file, which holds its handshake keys";

// Checks a key or vector setting: exactly 16 printable ASCII characters. Empty when well formed,
// otherwise the message that names the setting ("Handshake key A is missing or malformed ...").
WideText CheckKeySetting(const char* name, std::string_view value);

// Whether a text typed into the window is the service code; compared without leaving a copy of
// the code behind.
bool IsServiceCode(std::u16string_view typed);

// A secret shorter than this (a service code of three digits) turns up by chance in ordinary
// bytes too often for the line trace to mask each turn-up; it is masked only where it stands
// alone, and the settings warn of such a service code.
inline constexpr size_t kShortestReliablyMaskedSecret = 4;

}  // namespace vistrel
