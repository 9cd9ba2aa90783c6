// Speed of the standard MIDI file writer: 100,000 notes fed byte by byte, as the
// output services feed it, into a type-0 file; beside it, a bare loop that makes the
// same bytes in memory and writes them with one buffered write, flushed to the disk,
// and the same loop completing its file through a rename as the writer does.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/file_save_preferences.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "platform/responder.h"
#include "soundobjects/midi_file_writer.h"

namespace {

constexpr int kNotes = 100000;

// A folder of the benchmark's own, removed with the files written into it.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/quelmor-bench-XXXXXX";
    made_ = ::mkdtemp(tmpl) != nullptr;
    path_ = tmpl;
  }
  ~Folder() {
    std::remove((path_ + "/writer.mid").c_str());
    std::remove((path_ + "/bare.mid").c_str());
    std::remove((path_ + "/bare.mid.new").c_str());
    ::rmdir(path_.c_str());
  }
  bool made() const { return made_; }
  const std::string& path() const { return path_; }

 private:
  bool made_ = false;
  std::string path_;
};

// The session with that folder; the save dialog takes the queued path. The folder
// goes after the shutdown, which closes a file still open in it.
class FileSession {
 public:
  bool ok() const { return session_.ok() && folder_.made(); }
  const std::string& folder() const { return folder_.path(); }
  plat::BatchResponder& responder() { return session_.responder(); }

 private:
  Folder folder_;
  bench::Session session_;
};

FileSession& TheSession() { return bench::TheSession<FileSession>(); }

// Note i: on at 10 i ms, off 5 ms later, keys going up and down an octave.
struct NoteBytes {
  int32_t on, off;
  int key;
};
NoteBytes NoteAt(int i) { return {10 * i, 10 * i + 5, 60 + i % 12}; }

bool WriteWithTheWriter(const std::string& path) {
  std::remove(path.c_str());
  TheSession().responder().QueueAnswer(path);
  MIDIfileType = 0;
  Pclock = Qclock = 1.;
  if (MakeMIDIFile(nullptr) != 1) return false;
  SoundOn = MIDIfileOn = 1;
  for (int i = 0; i < kNotes; ++i) {
    const NoteBytes n = NoteAt(i);
    WriteMIDIbyte(n.on, 0x90);
    WriteMIDIbyte(n.on, n.key);
    WriteMIDIbyte(n.on, 64);
    WriteMIDIbyte(n.off, 0x80);
    WriteMIDIbyte(n.off, n.key);
    WriteMIDIbyte(n.off, 0);
  }
  SoundOn = MIDIfileOn = 0;
  CloseMIDIFile();
  return MIDIfileOpened == 0;
}

// The same bytes made in memory, then written at once; with safeSave, into a new
// file renamed over path, the folder flushed too, as the writer completes its file.
bool WriteWithABareLoop(const std::string& path, bool safeSave = false) {
  std::vector<unsigned char> b = {0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8,
                                  0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 0,
                                  0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08,
                                  0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                                  0x00, 0xFF, 0x59, 0x02, 0x00, 0x00};
  b.reserve(1 << 20);
  int32_t last = 0;
  for (int i = 0; i < kNotes; ++i) {
    const NoteBytes n = NoteAt(i);
    bench::PutVarLen(b, static_cast<uint32_t>(n.on - last));
    b.insert(b.end(), {0x90, static_cast<unsigned char>(n.key), 64});
    bench::PutVarLen(b, static_cast<uint32_t>(n.off - n.on));
    b.insert(b.end(), {0x80, static_cast<unsigned char>(n.key), 0});
    last = n.off;
  }
  b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
  const uint32_t length = static_cast<uint32_t>(b.size() - 22);
  for (int i = 0; i < 4; ++i) b[18 + i] = static_cast<unsigned char>(length >> (8 * (3 - i)));
  const std::string target = safeSave ? path + ".new" : path;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!safeSave || !ok) return ok;
  if (::rename(target.c_str(), path.c_str()) != 0) return false;
  const int folder = ::open(TheSession().folder().c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return false;
  ok = ::fsync(folder) == 0;
  return ::close(folder) == 0 && ok;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both ways make the same file, or neither is measured.
bool SameBytes(benchmark::State& state) {
  if (!bench::Started<FileSession>(state)) return false;
  const std::string writer = TheSession().folder() + "/writer.mid", bare = TheSession().folder() + "/bare.mid";
  if (!WriteWithTheWriter(writer) || !WriteWithABareLoop(bare) || Slurp(writer) != Slurp(bare)) {
    state.SkipWithError("the writer and the bare loop do not write the same bytes");
    return false;
  }
  return true;
}

void BM_MidiFileWriter_100000Notes(benchmark::State& state) {
  if (!SameBytes(state)) return;
  const std::string path = TheSession().folder() + "/writer.mid";
  for (auto _ : state) benchmark::DoNotOptimize(WriteWithTheWriter(path));
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_MidiFileWriter_100000Notes)->Unit(benchmark::kMillisecond);

void BM_BareLoop_100000Notes(benchmark::State& state) {
  if (!SameBytes(state)) return;
  const std::string path = TheSession().folder() + "/bare.mid";
  for (auto _ : state) benchmark::DoNotOptimize(WriteWithABareLoop(path));
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_BareLoop_100000Notes)->Unit(benchmark::kMillisecond);

// The bare loop completing its file the way the writer does (rename, folder flushed):
// what is left between the two is the writer's own work.
void BM_BareLoopSafeSave_100000Notes(benchmark::State& state) {
  if (!SameBytes(state)) return;
  const std::string path = TheSession().folder() + "/bare.mid";
  for (auto _ : state) benchmark::DoNotOptimize(WriteWithABareLoop(path, true));
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_BareLoopSafeSave_100000Notes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
