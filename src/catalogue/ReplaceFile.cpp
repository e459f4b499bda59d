/*
 * Makes the random file names a save uses and recognises the temporary ones again. TemporaryNameIn
 * and IsTemporaryName share the prefix, length and suffix constants, so the two stay in step.
 */
#include "catalogue/ReplaceFile.h"

#include <filesystem>

#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel {

namespace {
constexpr std::string_view kPrefix = ".vistrel-";
constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kRandomLength = 10;
}  // namespace

std::string TemporaryNameIn(const std::string& folder) {
  const std::string name = std::string(kPrefix) +
                           RandomText(static_cast<int>(kRandomLength), false, true, true) +
                           std::string(kSuffix);
  return Utf8FromPath(PathFromUtf8(folder) / name);
}

std::string KeptCopyNameFor(const std::string& target) {
  return target + ".vistrel-kept-" + RandomText(static_cast<int>(kRandomLength), false, true, true);
}

bool IsTemporaryName(std::string_view name) {
  // Exactly 9 + 10 + 4 = 23 characters; this also keeps the prefix and suffix from overlapping and
  // the substr below in range.
  if (name.size() != kPrefix.size() + kRandomLength + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (const char c : name.substr(kPrefix.size(), kRandomLength)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace vistrel
