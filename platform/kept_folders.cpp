#include "platform/kept_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace plat {
namespace {

constexpr int32_t kFirstID = 1000;
constexpr off_t kMostBytes = 1 << 20;   // a longer file is not read
constexpr const char* kFileName = "folder-ids";

std::string StorePath() { return QuelmorPreferencesPath() + "/" + kFileName; }

// The file is read only when it is a regular file of ours that nobody else may write.
bool Trusted(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size <= kMostBytes;
}

// Calls take(id, path) for each line "ID<tab>PATH" of the file until it returns true.
template <typename Take>
bool ForEachKept(Take take) {
  const std::string path = StorePath();
  if (!Trusted(path)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size() || line[tab + 1] != '/') continue;
    char* end = nullptr;
    const long id = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() + tab || id < kFirstID || id > INT32_MAX) continue;
    if (take(static_cast<int32_t>(id), line.substr(tab + 1))) return true;
  }
  return false;
}

}  // namespace

int32_t FolderIDOfPath(const std::string& canonical) {
  uint32_t h = 2166136261u;   // FNV-1a
  for (const char c : canonical) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return kFirstID + static_cast<int32_t>(h % static_cast<uint32_t>(INT32_MAX - kFirstID));
}

bool KeepFolder(int32_t id, const std::string& canonical) {
  if (id < kFirstID || canonical.empty() || canonical[0] != '/' || canonical.find('\n') != std::string::npos)
    return false;
  std::string kept;
  if (KeptFolderPath(id, &kept) && kept == canonical) return true;
  int16_t v = 0;
  int32_t d = 0;
  if (QuelmorPreferencesFolder(/*create=*/true, &v, &d) != 0) return false;
  const std::string path = StorePath();
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !Trusted(path)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string line = std::to_string(id) + "\t" + canonical + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  return ::close(fd) == 0 && written;
}

bool KeptFolderPath(int32_t id, std::string* canonical) {
  // The last line kept for an id is the one in force.
  std::string found;
  ForEachKept([&](int32_t k, const std::string& p) {
    if (k == id) found = p;
    return false;
  });
  if (found.empty()) return false;
  *canonical = found;
  return true;
}

}  // namespace plat
