/*
 * Compares what stat reports, which follows symbolic links: a link matches its target.
 */
#include "frontends/same_file.h"

#include <sys/stat.h>

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}
