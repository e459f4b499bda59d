#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "support/SecretFile.h"

namespace vistrel {

std::string SecretFileExposure(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::string();
  std::vector<std::string> problems;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problems.push_back("writable by users other than its owner");
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    problems.push_back("owned by a user other than root or you");
  }
  if ((info.st_mode & S_IROTH) != 0) problems.push_back("readable by users outside its group");
  if (problems.empty()) return std::string();

  std::string text;
  for (size_t i = 0; i < problems.size(); ++i) {
    if (i > 0) text += i + 1 == problems.size() ? " and " : ", ";
    text += problems[i];
  }
  char details[64];
  std::snprintf(details, sizeof details, " (mode %04o, owner uid %u)",
                static_cast<unsigned>(info.st_mode & 07777), static_cast<unsigned>(info.st_uid));
  return text + details;
}

}  // namespace vistrel
