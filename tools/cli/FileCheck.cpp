#include "FileCheck.h"

#include <filesystem>
#include <fstream>

#include "support/EscapedText.h"
#include "support/FilePaths.h"

namespace vistrel::cli {

bool CheckInputFile(const std::string& path, uintmax_t min_size, uintmax_t max_size,
                    std::string& problem) {
  namespace fs = std::filesystem;
  const fs::path file = PathFromUtf8(path);
  const std::string name = EscapeControls(path);  // shown, never acted on by the terminal
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) {
    problem = name + ": no such file";
    return false;
  }
  if (fs::is_directory(status)) {
    problem = name + " is a folder, not a file";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    problem = name + " is not a regular file";
    return false;
  }
  if (!std::ifstream(file, std::ios::binary)) {
    problem = name + " cannot be opened for reading";
    return false;
  }
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    problem = name + ": its size cannot be read";
    return false;
  }
  if (size < min_size) {
    problem = size == 0 ? name + " is empty"
                        : name + " holds " + std::to_string(size) + " bytes, fewer than the " +
                              std::to_string(min_size) + " it must have";
    return false;
  }
  if (size > max_size) {
    problem = name + " holds " + std::to_string(size) + " bytes, more than the " +
              std::to_string(max_size) + " it may have";
    return false;
  }
  return true;
}

}  // namespace vistrel::cli
