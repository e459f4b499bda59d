#include <filesystem>

#include "catalogue/ReplaceFile.h"
#include "support/untUtils.h"

namespace vistrel {

std::string TemporaryNameBeside(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return (folder / (".vistrel-" + RandomText(10, false, true, true) + ".tmp")).string();
}

}  // namespace vistrel
