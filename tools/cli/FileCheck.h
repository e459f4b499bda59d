#pragma once
// The files a command reads (a settings file, a file to download) are checked before any port is
// opened, so a script learns of a missing or unusable file at once and nothing is sent.

#include <cstdint>
#include <string>

namespace vistrel::cli {

// False with the reason when the file does not exist, is a folder or no regular file, cannot be
// opened for reading, or its size is outside [min_size, max_size].
bool CheckInputFile(const std::string& path, uintmax_t min_size, uintmax_t max_size,
                    std::string& problem);

}  // namespace vistrel::cli
