// Speed of remote control: small events sent one after another over the user's
// socket to a session in another process, each waiting for its reply, as a
// controlling program sends them. Goal: 20,000 round trips a second.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/remote_session.h"
#include "bench/bench_support.h"
#include "core/remote_settings.h"
#include "core/run_state.h"
#include "platform/remote_events.h"
#include "platform/remote_socket.h"

namespace {

constexpr int kRoundTrips = 10000;

// The session: a child process that serves the socket until the quit event.
pid_t StartSession(std::string* path) {
  char folder[] = "/tmp/quelmor-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return -1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  *path = std::string(folder) + "/quelmor/remote";
  const pid_t child = ::fork();
  if (child != 0) return child;
  RemoteControlEnabled = 1;
  plat::RemoteServer server([](const std::string&) {});
  std::string why;
  if (!server.Open(&why)) ::_exit(1);
  while (EventState != QUIT) server.Serve(100, RunRemoteEvent);
  ::_exit(0);
}

void BM_RemoteRoundTrips(benchmark::State& state) {
  if (!bench::TheSession().ok()) {
    state.SkipWithError("start-up failed");
    return;
  }
  std::string path;
  const pid_t session = StartSession(&path);
  plat::RemoteClient client;
  std::string why;
  for (int k = 0; k < 500 && !client.Connect(&why, path); ++k) ::usleep(10000);
  plat::HighLevel beep;
  beep.eventClass = plat::FourCharCode("Wox0");
  beep.eventId = plat::FourCharCode("beep");
  plat::RemoteReply reply;
  bool ok = session > 0;
  for (auto _ : state) {
    for (int k = 0; k < kRoundTrips && ok; ++k) ok = client.Send(beep, &reply, &why) && reply.error == 0;
  }
  if (!ok) state.SkipWithError(("a round trip failed: " + why).c_str());
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  plat::HighLevel quit;
  quit.eventClass = plat::FourCharCode("aevt");
  quit.eventId = plat::FourCharCode("quit");
  client.Send(quit, &reply, &why);
  client.Close();
  if (session > 0) ::waitpid(session, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path().parent_path(), ec);
}
// The session works in another process: the rate is of the wall clock.
BENCHMARK(BM_RemoteRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
