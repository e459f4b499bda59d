#pragma once
// The program's settings: the handshake keys and vector the displays hold, and the service code
// that reveals the Download File page. Read from a shipped default file, a per-user file
// ($XDG_CONFIG_HOME/vistrel/vistrel.ini, else ~/.config/vistrel/vistrel.ini) and the environment
// (VISTREL_KEY_A, VISTREL_KEY_B, VISTREL_IV, VISTREL_SERVICE_CODE win over both files).
// The files are INI text: key_a=, key_b=, iv=, service_code=, fast_transfer= under a [vistrel]
// section. The secrets are never traced, logged, shown or written back.

#include <optional>
#include <string>

#include "support/types.h"

namespace vistrel {

struct VistrelConfig {
  ByteString key_a;
  ByteString key_b;
  ByteString iv;
  WideText service_code;
  // fast_transfer=1: downloads use the fast transfer mode unless the operator says otherwise.
  bool fast_transfer = false;
};

// Loads the configuration (cached after the first call; ReloadConfig reads it again).
const VistrelConfig& Config();
void ReloadConfig();
// The shipped default file's path (next to the executable when installed, else the source tree).
std::string DefaultConfigPath();

// Checks a key or vector setting: exactly 16 printable ASCII characters. Empty when well formed,
// otherwise the message that names the setting ("Handshake key A is missing or malformed ...").
WideText CheckKeySetting(const char* name, const ByteString& value);

}  // namespace vistrel
