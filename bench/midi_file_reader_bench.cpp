// Speed of the standard MIDI file reader on a file of 100,000 notes: the reading of
// the import (the file opened from the open dialog's answer, read, checked, its tracks
// read and merged into the capture stream), and the same from the bytes in memory.
// The file is the one QM_BENCH_MIDI_FILE names (bench/peers/midi_file_readers.py
// passes the file it times the other readers on), else one made here: type 1, a track
// of meta events and four of 25,000 notes each on channels 1 to 4, with running status.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/memory.h"
#include "soundobjects/midi_file_import.h"
#include "soundobjects/midi_file_reader.h"
#include "soundobjects/stream_capture.h"

namespace {

constexpr int kTracks = 4, kNotesPerTrack = 25000;

void PutChunk(std::vector<unsigned char>& file, const char* name, const std::vector<unsigned char>& data) {
  file.insert(file.end(), name, name + 4);
  for (int i = 3; i >= 0; --i) file.push_back(static_cast<unsigned char>(data.size() >> (8 * i)));
  file.insert(file.end(), data.begin(), data.end());
}

// The file made here: 480 ticks a beat at 500,000 µs; track t's notes a beat apart
// (offset by t ticks), each lasting 400 ticks, keys going up and down an octave.
std::vector<unsigned char> MadeFile() {
  std::vector<unsigned char> file;
  PutChunk(file, "MThd", {0, 1, 0, kTracks + 1, 0x01, 0xE0});
  PutChunk(file, "MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  for (int t = 0; t < kTracks; ++t) {
    std::vector<unsigned char> events;
    events.reserve(kNotesPerTrack * 8 + 8);
    for (int i = 0; i < kNotesPerTrack; ++i) {
      bench::PutVarLen(events, i == 0 ? static_cast<uint32_t>(t) : 80);
      if (i == 0) events.push_back(static_cast<unsigned char>(0x90 + t));
      events.push_back(static_cast<unsigned char>(48 + 12 * t + i % 12));
      events.push_back(64);
      bench::PutVarLen(events, 400);
      events.push_back(static_cast<unsigned char>(48 + 12 * t + i % 12));   // NoteOn of velocity 0, running status
      events.push_back(0);
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    PutChunk(file, "MTrk", events);
  }
  return file;
}

struct ReaderSession : bench::Session {
  ReaderSession() {
    if (!ok_) return;
    const char* given = std::getenv("QM_BENCH_MIDI_FILE");
    if (given != nullptr && given[0] != '\0') {
      path = given;
    } else {
      char tmpl[] = "/tmp/quelmor-bench-XXXXXX.mid";
      const int fd = ::mkstemps(tmpl, 4);
      ok_ = fd >= 0;
      if (!ok_) return;
      ::close(fd);
      path = made = tmpl;
      const std::vector<unsigned char> file = MadeFile();
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                  static_cast<std::streamsize>(file.size()));
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    MIDIfileSurvey survey;
    SurveyMIDIfile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &survey);
    ok_ = survey.Takeable();
    records = survey.Records();
  }
  ~ReaderSession() {
    if (!made.empty()) std::remove(made.c_str());
  }
  std::string path, made, bytes;
  int32_t records = 0;
};

ReaderSession& TheSession() { return bench::TheSession<ReaderSession>(); }

// The reading of the import: the open dialog answered with the file, which is opened,
// read whole and taken into Stream (the channels kept, as the question's default says).
void BM_ReadMIDIfile_100000Notes(benchmark::State& state) {
  if (!bench::Started<ReaderSession>(state)) return;
  ReaderSession& s = TheSession();
  for (auto _ : state) {
    s.responder().QueueAnswer("MIDI file=" + s.path);
    int preserve = 0;
    if (ReadMIDIfile(&preserve) != OK || Stream.imax != s.records) {
      state.SkipWithError("the file was not read whole");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTracks * kNotesPerTrack);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
}
BENCHMARK(BM_ReadMIDIfile_100000Notes)->Unit(benchmark::kMillisecond);

// The same from the bytes in memory: the survey, the tracks and their merge.
void BM_ReadMIDIbytes_100000Notes(benchmark::State& state) {
  if (!bench::Started<ReaderSession>(state)) return;
  ReaderSession& s = TheSession();
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.bytes.data());
  for (auto _ : state) {
    int preserve = 0;
    if (ReadMIDIbytes(bytes, s.bytes.size(), &preserve) != OK || Stream.imax != s.records) {
      state.SkipWithError("the file was not read whole");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTracks * kNotesPerTrack);
}
BENCHMARK(BM_ReadMIDIbytes_100000Notes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
