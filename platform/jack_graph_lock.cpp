#include "platform/jack_graph_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace plat {
namespace {

// The lock file beside the server's own files (one server per user), made 0600 and
// never through a link; one that another user made is not taken.
int LockFile() {
  static const int fd = [] {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string path = std::string(folder) + "/quelmor-jack-" + std::to_string(::getuid()) + ".lock";
    const int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (f >= 0 && (::fstat(f, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode))) {
      ::close(f);
      return -1;
    }
    return f;
  }();
  return fd;
}

// One hold per program: the threads of one program take it in turn (two seconds at
// most, as between programs).
std::timed_mutex gInProgram;

}  // namespace

JackGraphLock::JackGraphLock() {
  inProgram_ = gInProgram.try_lock_for(std::chrono::seconds(2));
  const int fd = LockFile();
  if (fd < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  held_ = true;
}

JackGraphLock::~JackGraphLock() {
  if (held_) ::flock(LockFile(), LOCK_UN);
  if (inProgram_) gInProgram.unlock();
}

}  // namespace plat
