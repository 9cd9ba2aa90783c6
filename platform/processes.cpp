/*
 * Turns the user's launch table into running programs. A name goes through FindLaunchEntry, which
 * has ReadLaunchTable find, check and split the table afresh at each call, so an edited table
 * takes effect at the next lookup; the entry found can then be given to LaunchProgram. The ids of
 * the programs started stay in one list, which LaunchProgram extends and ReapEnded shortens. That
 * list has no lock, so launches must not run on two threads at once.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/files.h"

extern char** environ;

namespace plat {
namespace {

// A carriage return counts as blank, so a table with CRLF line ends leaves none on the last
// argument of a line.
bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The programs launched and not yet reaped.
std::vector<pid_t>& Launched() {
  static std::vector<pid_t> pids;
  return pids;
}

// Waits only for the ids in the list, so the exit status of children started elsewhere in the
// process is left to whoever started them. With WNOHANG a program still running gives 0 and stays;
// one that has ended, or an id that can't be waited for (-1), is taken out. The index stands still
// after an erase, because the next id has moved into that place.
void ReapEnded() {
  std::vector<pid_t>& pids = Launched();
  for (std::size_t i = 0; i < pids.size();) {
    int status = 0;
    const pid_t r = ::waitpid(pids[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    pids.erase(pids.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The file's bytes, read through one descriptor whose owner and mode are checked.
int ReadTable(const std::string& path, std::string* text, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once, since building the message may change errno.
    const int e = errno;
    // *why stays untouched here: ReadLaunchTable takes a missing file for an empty table, not for
    // a failure.
    if (e == ENOENT) return fnfErr;
    *why = path + ": " + std::strerror(e);
    return e == EACCES ? permErr : ioErr;
  }
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = path + ": not a regular file";
    err = paramErr;
  } else if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    // Whoever may write the table chooses what this program runs.
    *why = path + ": other users may change it, so it is not used (chmod go-w, and own it)";
    err = permErr;
  }
  char block[4096];
  while (err == 0) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = path + ": " + std::strerror(errno);
      err = ioErr;
    }
    if (n <= 0) break;
    text->append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return err;
}

}  // namespace

int ReadPrivateFile(const std::string& path, std::string* text, std::string* why) { return ReadTable(path, text, why); }

std::string LaunchTablePath() {
  int16_t v = 0;
  int32_t d = 0;
  std::string folder;
  if (QuelmorPreferencesFolder(false, &v, &d) != 0 || !FolderPath(v, d, &folder)) {
    // No Quelmor folder yet: where the table would be.
    if (FindFolder(FolderKind::Preferences, false, &v, &d) != 0 || !FolderPath(v, d, &folder)) return "";
    folder += "/Quelmor";
  }
  return folder + "/" + kLaunchTableName;
}

// Walks the line once, one field a turn. For 'MPG ' at the start of a line, i is 0 and close is 5,
// so the field is the 4 characters from 1, blank included, and the walk goes on at 6. A quote
// counts only as the first character of a field: a'b is one field with the quote in it, while 'a'b
// gives two, a and b.
bool SplitLaunchLine(const std::string& line, std::vector<std::string>* fields, std::string* why) {
  fields->clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlankChar(line[i])) ++i;
    if (i >= line.size()) return true;
    std::string field;
    if (line[i] == '\'' || line[i] == '"') {
      const char quote = line[i];
      const std::size_t close = line.find(quote, i + 1);
      if (close == std::string::npos) {
        *why = std::string("no closing ") + quote;
        return false;
      }
      field = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !IsBlankChar(line[i])) ++i;
      field = line.substr(start, i - start);
    }
    fields->push_back(field);
  }
}

int ReadLaunchTable(std::vector<LaunchEntry>* entries, std::vector<std::string>* problems, std::string* why) {
  entries->clear();
  std::string ignored;
  if (why == nullptr) why = &ignored;
  const std::string path = LaunchTablePath();
  if (path.empty()) return 0;
  std::string text;
  const int err = ReadTable(path, &text, why);
  if (err == fnfErr) return 0;
  if (err != 0) return err;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Steps over the newline. A last line without one has end at text.size(), so start passes the
    // size and the loop ends.
    start = end + 1;
    ++number;
    std::vector<std::string> fields;
    std::string problem;
    if (!SplitLaunchLine(line, &fields, &problem)) {
      if (problems != nullptr) problems->push_back("line " + std::to_string(number) + ": " + problem);
      continue;
    }
    const std::size_t first = line.find_first_not_of(" \t\r");
    // The order matters: a blank line has no fields and first is npos, so line[first] may be read
    // only once fields is known not to be empty.
    if (fields.empty() || line[first] == '#') continue;
    // A quoted '' is a field too, but an empty one, so the program is tested for being empty as
    // well as for being there.
    if (fields.size() < 2 || fields[1].empty()) {
      if (problems != nullptr) problems->push_back("line " + std::to_string(number) + ": no program");
      continue;
    }
    LaunchEntry e;
    e.name = fields[0];
    e.argv.assign(fields.begin() + 1, fields.end());
    e.line = number;
    entries->push_back(e);
  }
  return 0;
}

int FindLaunchEntry(const std::string& name, LaunchEntry* entry, std::string* why) {
  std::vector<LaunchEntry> entries;
  // Lines that can't be taken are passed over silently here, as no list of problems is given.
  const int err = ReadLaunchTable(&entries, nullptr, why);
  if (err != 0) return err;
  for (const LaunchEntry& e : entries) {
    if (e.name != name) continue;
    *entry = e;
    return 0;
  }
  return fnfErr;
}

int LaunchProgram(const LaunchEntry& entry, pid_t* pid, std::string* why) {
  std::string ignored;
  if (why == nullptr) why = &ignored;
  ReapEnded();
  if (entry.argv.empty() || entry.argv[0].empty()) {
    *why = "no program";
    return fnfErr;
  }
  std::vector<char*> argv;
  // posix_spawnp wants pointers to writable characters, so they point into this copy; it must not
  // change or go away before the call returns.
  std::vector<std::string> args = entry.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  // A group of its own: the terminal's interrupt meant for this program spares it.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int s : {SIGINT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
  // Group 0 means a new group whose id is the child's own process id.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags the group, the mask and the default signals set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int e = posix_spawnp(&child, argv[0], &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (e != 0) {
    *why = entry.argv[0] + ": " + std::strerror(e);
    return e == ENOENT || e == ENOTDIR ? fnfErr : (e == EACCES || e == EPERM ? permErr : ioErr);
  }
  // Remembered so that the ReapEnded of a later launch can collect it; until then an ended program
  // stays a zombie.
  Launched().push_back(child);
  if (pid != nullptr) *pid = child;
  return 0;
}

}  // namespace plat
