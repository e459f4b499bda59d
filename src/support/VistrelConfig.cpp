#include "support/VistrelConfig.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/SecretFile.h"

namespace vistrel {

namespace {

constexpr char kFileName[] = "vistrel.ini";
constexpr char kSection[] = "vistrel";
constexpr char kDefaultServiceCode[] = "5290373";
constexpr size_t kKeyLength = 16;

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsKeySetting(std::string_view key) {
  return EqualsIgnoringCase(key, "key_a") || EqualsIgnoringCase(key, "key_b") ||
         EqualsIgnoringCase(key, "iv");
}

constexpr std::string_view kKnownKeys[] = {"key_a", "key_b", "iv", "service_code", "fast_transfer"};

bool IsKnownKey(std::string_view key) {
  return std::any_of(std::begin(kKnownKeys), std::end(kKnownKeys),
                     [key](std::string_view known) { return EqualsIgnoringCase(key, known); });
}

// A secret goes straight from the file's (or the environment's) bytes into its SecretBytes; the
// one it replaces is zeroed.
void ApplySetting(std::string_view key, std::string_view value, VistrelConfig& config) {
  if (EqualsIgnoringCase(key, "key_a")) config.key_a = SecretBytes(value);
  if (EqualsIgnoringCase(key, "key_b")) config.key_b = SecretBytes(value);
  if (EqualsIgnoringCase(key, "iv")) config.iv = SecretBytes(value);
  if (EqualsIgnoringCase(key, "service_code")) config.service_code = SecretBytes(value);
  if (EqualsIgnoringCase(key, "fast_transfer")) config.fast_transfer = value == "1";
}

// The characters of a UTF-8 text (every byte that does not continue a character starts one).
size_t CharacterCount(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A line of the file that sets nothing, named by its key (never its value): a key outside the
// [vistrel] section, or one the program does not know.
WideText IgnoredKeyWarning(const std::filesystem::path& path, std::string_view key,
                           bool in_section) {
  std::string warning = "Warning: " + EscapeControls(Utf8FromPath(path)) + ": the setting \"" +
                        EscapeControls(key) + "\" is ";
  if (in_section) {
    warning += "not one of vistrel's (";
    for (std::string_view known : kKnownKeys) {
      warning += std::string(known) + (known == kKnownKeys[std::size(kKnownKeys) - 1] ? "" : ", ");
    }
    warning += "); it is ignored.";
  } else {
    warning += "outside the [vistrel] section; it is ignored (settings belong under [vistrel]).";
  }
  return Utf8ToWide(warning);
}

// The secrets one file set.
struct SecretsSet {
  bool keys = false;  // a handshake key or the vector
  bool service_code = false;
  bool any() const { return keys || service_code; }
};

// Applies the keys of the [vistrel] section of one INI text; a key that sets nothing is warned of.
SecretsSet ApplyText(std::string_view text, const std::filesystem::path& path,
                     VistrelConfig& config) {
  // An editor may start the file with a UTF-8 byte-order mark; it is not part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  SecretsSet set;
  bool in_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      in_section = close != std::string_view::npos &&
                   EqualsIgnoringCase(Trim(line.substr(1, close - 1)), kSection);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    if (!in_section || !IsKnownKey(key)) {
      config.warnings.push_back(IgnoredKeyWarning(path, key, in_section));
      continue;
    }
    ApplySetting(key, Trim(line.substr(equals + 1)), config);
    set.keys = set.keys || IsKeySetting(key);
    set.service_code = set.service_code || EqualsIgnoringCase(key, "service_code");
  }
  return set;
}

std::string SecretsText(const SecretsSet& set) {
  if (set.keys && set.service_code) return "handshake keys and the service code";
  return set.keys ? "handshake keys" : "the service code";
}

// Applies one settings file; a missing file, or one this user may not read, changes nothing.
// A file that sets a secret while other users may get at it, and a name that is not a regular
// file, give a warning that names the file and never a value.
void ApplyFile(const std::filesystem::path& path, VistrelConfig& config) {
  const SecretFileRead file = ReadSecretFile(path);
  if (file.outcome == SecretFileRead::Outcome::kNotRegular) {
    config.warnings.push_back(Utf8ToWide("Warning: " + EscapeControls(Utf8FromPath(path)) +
                                         " is not a regular file (it is " + file.kind +
                                         "); it is not read."));
    return;
  }
  if (file.outcome != SecretFileRead::Outcome::kRead) return;
  const SecretsSet set = ApplyText(file.bytes.view(), path, config);
  if (!set.any() || file.exposure.empty()) return;
  config.warnings.push_back(
      Utf8ToWide("Warning: " + EscapeControls(Utf8FromPath(path)) + " holds " + SecretsText(set) +
                 " and is " + file.exposure +
                 "; let root or you own it, only its owner write it and only its owner and the " +
                 kSettingsFileGroup + " group read it (chmod g-w,o-rwx; chgrp " +
                 kSettingsFileGroup + " or chmod g-r), in folders other users cannot change."));
}

// Whether the program runs from the folder it was built in (a development build, its tests, the
// demo), where it reads the build's copy of the shipped file; an installed copy of the same
// program must not. Without a build folder to compare (VISTREL_DEFAULT_CONFIG_FOLDER empty, the
// Windows builds) the build's file, if any, is read wherever the program runs.
bool RunsFromBuildFolder(const std::filesystem::path& exe) {
  const std::filesystem::path build_folder(VISTREL_DEFAULT_CONFIG_FOLDER);
  if (build_folder.empty()) return true;
  if (exe.empty()) return false;
  std::error_code ec;
  const std::filesystem::path build = std::filesystem::weakly_canonical(build_folder, ec);
  if (ec) return false;
  const std::filesystem::path program = std::filesystem::weakly_canonical(exe, ec);
  if (ec) return false;
  const std::filesystem::path inside = program.lexically_relative(build);
  return !inside.empty() && *inside.begin() != "..";
}

// An environment variable that is set and not empty wins over both files.
void ApplyEnvironment(const char* variable, std::string_view key, VistrelConfig& config) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') ApplySetting(key, value, config);
}

VistrelConfig LoadConfig() {
  VistrelConfig config;
  for (const std::filesystem::path& file : ConfigFilePaths()) ApplyFile(file, config);
  ApplyEnvironment("VISTREL_KEY_A", "key_a", config);
  ApplyEnvironment("VISTREL_KEY_B", "key_b", config);
  ApplyEnvironment("VISTREL_IV", "iv", config);
  ApplyEnvironment("VISTREL_SERVICE_CODE", "service_code", config);
  // An empty code would reveal the service page to an empty text field.
  if (config.service_code.empty()) config.service_code = SecretBytes(kDefaultServiceCode);
  if (CharacterCount(config.service_code.view()) < kShortestReliablyMaskedSecret) {
    config.warnings.push_back(
        u"Warning: the service code is shorter than " +
        Utf8ToWide(std::to_string(kShortestReliablyMaskedSecret)) +
        u" characters; the line trace cannot mask it reliably (it is masked only where it "
        u"stands alone).");
  }
  return config;
}

// Every configuration loaded stays alive, so a reference from Config() never dangles even when
// another thread reloads; reloads are rare (start-up, tests).
struct ConfigCache {
  std::mutex mutex;
  std::vector<std::unique_ptr<const VistrelConfig>> loaded;
  std::atomic<const VistrelConfig*> current{nullptr};
};

ConfigCache& Cache() {
  static ConfigCache cache;
  return cache;
}

const VistrelConfig& Load(ConfigCache& cache) {
  cache.loaded.push_back(std::make_unique<const VistrelConfig>(LoadConfig()));
  cache.current.store(cache.loaded.back().get());
  return *cache.loaded.back();
}

struct SettingName {
  std::string_view key;
  std::string_view description;
  std::string_view variable;
};
constexpr SettingName kKeySettings[] = {
    {"key_a", "Handshake key A", "VISTREL_KEY_A"},
    {"key_b", "Handshake key B", "VISTREL_KEY_B"},
    {"iv", "Handshake vector", "VISTREL_IV"},
};

}  // namespace

const VistrelConfig& Config() {
  ConfigCache& cache = Cache();
  if (const VistrelConfig* current = cache.current.load()) return *current;
  std::lock_guard lock(cache.mutex);
  if (const VistrelConfig* current = cache.current.load()) return *current;
  return Load(cache);
}

void ReloadConfig() {
  ConfigCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  Load(cache);
}

std::string DefaultConfigPath() {
  const std::filesystem::path exe = ExecutablePath();
  if (!exe.empty()) {
    std::error_code ec;
    const std::filesystem::path beside = exe.parent_path() / kFileName;
    if (std::filesystem::is_regular_file(beside, ec)) return Utf8FromPath(beside);
  }
  return RunsFromBuildFolder(exe) ? VISTREL_DEFAULT_CONFIG_PATH : std::string();
}

std::vector<std::filesystem::path> ConfigFilePaths() {
  std::vector<std::filesystem::path> files;
  if (const std::string shipped = DefaultConfigPath(); !shipped.empty()) {
    files.push_back(PathFromUtf8(shipped));
  }
  if (const std::filesystem::path system = SystemConfigFolder(); !system.empty()) {
    files.push_back(system / kFileName);
  }
  if (const std::filesystem::path user = UserConfigFolder(); !user.empty()) {
    files.push_back(user / kFileName);
  }
  return files;
}

bool IsProgramConfigFile(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> files = ConfigFilePaths();
  if (const std::filesystem::path exe = ExecutablePath(); !exe.empty()) {
    files.push_back(exe.parent_path() / kFileName);
  }
  return std::any_of(files.begin(), files.end(),
                     [&](const std::filesystem::path& file) { return NamesSameFile(file, path); });
}

WideText CheckKeySetting(const char* name, std::string_view value) {
  const bool printable =
      std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (value.size() == kKeyLength && printable) return WideText();
  const std::string_view key = name != nullptr ? name : "";
  std::ostringstream message;
  const SettingName* known = nullptr;
  for (const auto& setting : kKeySettings) {
    if (setting.key == key) known = &setting;
  }
  if (known != nullptr) {
    message << known->description << " (" << known->key << ")";
  } else {
    message << "Setting " << key;
  }
  message << " is missing or malformed: it must be exactly 16 printable ASCII characters. Set "
          << key << "= under [vistrel] in " << kFileName;
  if (known != nullptr) message << " or the environment variable " << known->variable;
  message << ".";
  return Utf8ToWide(message.str());
}

bool IsServiceCode(std::u16string_view typed) {
  const std::string_view code = Config().service_code.view();
  // The typed text in UTF-8, in memory of its own: when it is the code, it is a copy of it.
  SecretBytes utf8;
  for (size_t i = 0; i < typed.size(); ++i) {
    char32_t c = typed[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < typed.size() && typed[i + 1] >= 0xDC00 &&
        typed[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (typed[++i] - 0xDC00);
    }
    char bytes[4];
    size_t n = 0;
    if (c < 0x80) {
      bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    utf8.Append(std::string_view(bytes, n));
    WipeMemory(bytes, sizeof bytes);
    if (utf8.size() > code.size()) return false;
  }
  return utf8 == code;
}

}  // namespace vistrel
