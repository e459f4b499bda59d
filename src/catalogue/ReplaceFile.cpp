#include <filesystem>

#include "catalogue/ReplaceFile.h"
#include "support/FilePaths.h"
#include "support/untUtils.h"

namespace vistrel {

std::string TemporaryNameBeside(const std::string& path) {
  const std::filesystem::path folder = PathFromUtf8(path).parent_path();
  return Utf8FromPath(folder / (".vistrel-" + RandomText(10, false, true, true) + ".tmp"));
}

}  // namespace vistrel
