#include "fuzz/fuzz_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/commands.h"
#include "app/open_documents.h"
#include "app/startup.h"
#include "app/window_activation.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Room for any small project; a runaway item soon finds the bound.
constexpr plat::Size kHeap = 2000000;
constexpr plat::Size kTemp = 0;
// A command that computes longer than this (processor time) is stopped, as a stop
// request from another application would stop it: a derivation may go on for ever.
constexpr long kBudgetSeconds = 2;
// Until the command ends, the request is made again this often: one that lands while
// a pause resumes on its own (a rule's "_pause" in a batch run ends by clearing the
// request state) is lost, as a remote request, taken at a poll, never is.
constexpr long kStopAgainMicroseconds = 250000;

// The stop request arrives between two polls of the task, as a remote one does.
void RequestStop(int /*signal*/) { EventState = ABORT; }

std::string gWork;
std::ostream gQuiet(nullptr);   // a stream that writes nothing
plat::BatchResponder gResponder(&gQuiet);

// Where the session's folders go: a memory file system when there is one to write
// in, since each input's file is written and truncated there; else TMPDIR or /tmp.
std::string FoldersRoot() {
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

std::string gFolders;

// The session's folders go with the process (held in memory, they would stay there).
void RemoveFolders() {
  std::error_code ec;
  fs::remove_all(gFolders, ec);
}

}  // namespace

plat::Reply OpenResponder::Respond(const plat::Prompt& p) {
  if (p.kind != plat::PromptKind::OpenFile) return plat::DefaultReply(p);
  plat::Reply r;
  r.path = path;
  return r;
}

void StartSession() {
  std::string tmpl = FoldersRoot() + "/quelmor-fuzz-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  gFolders = tmpl;
  std::atexit(RemoveFolders);
  for (const char* sub : {"config", "tmp", "app", "work"}) fs::create_directory(tmpl + "/" + sub);
  gWork = tmpl + "/work";
  std::error_code ec;
  for (const char* seeds : {QM_SOURCE_DIR "/examples", QM_SOURCE_DIR "/fuzz/seeds"})
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(seeds, ec))
      if (e.is_regular_file()) fs::copy_file(e.path(), gWork + "/" + e.path().filename().string(), ec);
  plat::SetPreferencesRoot(tmpl + "/config");
  plat::SetTemporaryRoot(tmpl + "/tmp");
  plat::SetApplicationFolder(tmpl + "/app");
  plat::SetDefaultFolder(gWork);
  plat::SetResponder(&gResponder);
  plat::UseVirtualClock();
  plat::SetBoundedHeap(kHeap, kTemp);
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGVTALRM, &stop, nullptr);
}

bool NewProject() {
  // Time starts at 0 as in a fresh process, so that an input alone plays as it did
  // among others.
  plat::UseVirtualClock();
  if (RestartSession() != OK) return false;
  InitOn = 0;   // as the start-up does when the event loop begins
  return true;
}

void EndProject() {
  EndSession();
  // The messages sent and the endpoints go too, as the next input's driver finds them.
  plat::vmidi::Reset();
}

std::string WorkPath(const std::string& name) { return gWork + "/" + name; }

std::string WriteFile(const std::string& name, const uint8_t* data, std::size_t size) {
  const std::string path = WorkPath(name);
  // Written straight, without a stream's buffer: one allocation fewer each input.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return path;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return path;
}

void Open(const std::vector<std::string>& names) {
  std::vector<plat::FSSpec> files;
  for (const std::string& name : names) {
    plat::FSSpec spec;
    if (plat::MakeSpecFromPath(gWork + "/" + name, &spec) == 0) files.push_back(spec);
  }
  if (!files.empty()) OpenDocuments(files);
}

void Choose(const char* text) {
  const int32_t choice = MenuChoiceOf(text);
  if (choice == 0 || !HasCommand(choice)) return;
  WithinBudget([choice] { DoCommand(Nw, choice); });
}

void WithinBudget(const std::function<void()>& run) {
  itimerval budget{};
  budget.it_value.tv_sec = kBudgetSeconds;
  budget.it_interval.tv_usec = kStopAgainMicroseconds;
  setitimer(ITIMER_VIRTUAL, &budget, nullptr);
  run();
  const itimerval off{};
  setitimer(ITIMER_VIRTUAL, &off, nullptr);
}

}  // namespace fuzz
