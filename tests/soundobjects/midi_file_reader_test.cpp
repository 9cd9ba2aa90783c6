// The standard MIDI file reader: files made here byte by byte (each byte group
// annotated) read into the capture stream, its records listed as "DATE TRACK: HEX"
// messages; the corpus of files that mido and csvmidi write, good ones and broken
// ones by category, each read with the outcome its category calls for; and the
// import into a sound-object prototype.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/window_table.h"
#include "platform/memory.h"
#include "soundobjects/midi_file_import.h"
#include "soundobjects/midi_file_reader.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "tests/support/midi_file_check.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr const char* kUnreadable = "This file is incomplete or in a format that QM2 can't read";

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes Be(uint32_t v, int n) {
  Bytes b;
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}
// The header chunk: "MThd", 6, format, track count, division.
Bytes Header(int format, int tracks, int division) {
  return Cat({{'M', 'T', 'h', 'd'}, Be(6, 4), Be(static_cast<uint32_t>(format), 2),
              Be(static_cast<uint32_t>(tracks), 2), Be(static_cast<uint32_t>(division), 2)});
}
// A track chunk of these events, its length told.
Bytes Track(const Bytes& events) { return Cat({{'M', 'T', 'r', 'k'}, Be(static_cast<uint32_t>(events.size()), 4), events}); }
Bytes Tempo(uint32_t us, Bytes delta = {0x00}) { return Cat({delta, {0xFF, 0x51, 0x03}, Be(us, 3)}); }
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// Stream's records as messages, one a line.
std::string StreamListing() {
  std::ostringstream out;
  for (int32_t i = 0; Stream.code != nullptr && i < Stream.imax; ++i) {
    const MIDIcode& r = (*Stream.code)[i];
    char text[32];
    if (r.byte >= 0x80 || i == 0) {
      if (i > 0) out << "\n";
      std::snprintf(text, sizeof text, "%d %d: %02X", r.time, r.sequence, r.byte);
    } else {
      std::snprintf(text, sizeof text, " %02X", r.byte);
    }
    out << text;
  }
  if (Stream.imax > 0) out << "\n";
  return out.str();
}

class MidiFileReader : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    Pclock = Qclock = 1.;   // mm = 60
  }
  ReturnCode Read(const Bytes& file, int* preserve = nullptr) {
    int unused = 0;
    return ReadMIDIbytes(file.data(), file.size(), preserve != nullptr ? preserve : &unused);
  }
  std::string Message() { return U8(WindowText(wMessage)); }
  std::string Info() { return U8(WindowText(wInfo)); }
  // A file of the test's folder with these bytes.
  std::string Put(const std::string& name, const Bytes& bytes) {
    const std::string path = sandbox + "/work/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The import's questions before the file: all files? No; then the open dialog, answered with path.
  static plat::Reply Typed(const char* text) {
    plat::Reply r;
    r.item = 1;
    r.text = text;
    return r;
  }
  void ExpectOpenDialog(const std::string& path) {
    responder.ExpectQuestion("Show files other than 'Midi' type", 2);
    plat::Reply r;
    r.item = 1;
    r.path = path;
    responder.Expect(plat::PromptKind::OpenFile, "Select a file:", r);
  }
};

TEST_F(MidiFileReader, AType0FileWithRunningStatus) {
  const Bytes file = Cat({Header(0, 1, 480),                                // type 0, one track, 480 ticks a beat
                          Track(Cat({Tempo(500000),                         // 500,000 µs a beat
                                     {0x83, 0x60, 0x90, 0x3C, 0x40},        // 480 ticks: NoteOn C4
                                     {0x81, 0x70, 0x3C, 0x00},              // 240 later, running status: its end
                                     {0x00, 0x3E, 0x40},                    // at once, D4
                                     {0x78, 0x80, 0x3E, 0x00},              // 120 later, NoteOff D4
                                     kEnd}))});
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(StreamListing(),
            "500 0: 90 3C 40\n"
            "750 0: 90 3C 00\n"
            "750 0: 90 3E 40\n"
            "875 0: 80 3E 00\n");
  // The beat of the file, half a second, is the stream's.
  EXPECT_EQ(Stream.pclock, 1);
  EXPECT_EQ(Stream.qclock, 2);
  EXPECT_EQ(Info(), "27 bytes have been read on 1 track(s)");
  EXPECT_EQ(Message(), "");
}

TEST_F(MidiFileReader, TracksAreMergedByDateTheFirstTrackFirst) {
  const Bytes file = Cat({Header(1, 3, 100),
                          Track(Cat({Tempo(1000000), kEnd})),               // the meta events
                          Track(Cat({{0x00, 0x90, 0x3C, 0x40},              // 0: C4
                                     {0x64, 0x3C, 0x00},                    // 100: its end (1000 ms)
                                     kEnd})),
                          Track(Cat({{0x00, 0x90, 0x40, 0x40},              // 0: E4, the same date
                                     {0x32, 0x80, 0x40, 0x00},              // 50: its end
                                     {0x32, 0xC0, 0x05},                    // 100: a program change
                                     kEnd}))});
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(StreamListing(),
            "0 1: 90 3C 40\n"
            "0 2: 90 40 40\n"
            "500 2: 80 40 00\n"
            "1000 1: 90 3C 00\n"
            "1000 2: C0 05\n");
  // A tempo of one beat a second leaves the stream's beat at the metronome's.
  Pclock = 3.;
  Qclock = 4.;
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(Stream.pclock, 3);
  EXPECT_EQ(Stream.qclock, 4);
}

// Each date is the tick count of its track turned into ms once: at 3 ticks a beat
// and a second a beat, the third tick is 1000 ms, not three times 333.
TEST_F(MidiFileReader, DatesComeFromTheTicksSinceTheStart) {
  const Bytes notes = {0x01, 0x90, 0x3C, 0x40, 0x01, 0x3C, 0x00, 0x01, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes file = Cat({Header(1, 2, 3), Track(Cat({Tempo(1000000), {0x03, 0x90, 0x30, 0x40}, kEnd})), Track(notes)});
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(StreamListing(),
            "333 1: 90 3C 40\n"
            "666 1: 90 3C 00\n"
            "1000 0: 90 30 40\n"
            "1000 1: 90 3E 40\n");
}

TEST_F(MidiFileReader, TheFirstTempoRulesFromItsTickAndTheOthersAreIgnored) {
  // At 100 ticks a beat: the first 100 ticks at the standard 500,000 µs (500 ms), the
  // tempo of 250,000 µs from there, the change to 1,000,000 passed over.
  const Bytes file = Cat({Header(1, 2, 100),
                          Track(Cat({Tempo(250000, {0x64}),                 // tick 100
                                     Tempo(1000000, {0x64}),                // tick 200, ignored
                                     kEnd})),
                          Track(Cat({{0x32, 0x90, 0x3C, 0x40},              // tick 50: 250 ms
                                     {0x81, 0x48, 0x3C, 0x00},              // tick 250: 500 + 375 ms
                                     kEnd}))});
  responder.ExpectAlert("This MIDI file contains changes of tempo that were ignored by this import procedure");
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(StreamListing(), "250 1: 90 3C 40\n875 1: 90 3C 00\n");
  EXPECT_EQ(Stream.pclock, 1);
  EXPECT_EQ(Stream.qclock, 4);
  // A delta of 30,000 ticks at 96 a beat and a second a beat: 312,500 ms.
  ASSERT_EQ(Read(Cat({Header(0, 1, 96), Track(Cat({Tempo(1000000), {0x00, 0x90, 0x3C, 0x40},
                                                    {0x81, 0xEA, 0x30, 0x3C, 0x00}, kEnd}))})),
            OK);
  EXPECT_EQ(StreamListing(), "0 0: 90 3C 40\n312500 0: 90 3C 00\n");
  // The same tempo again is no change.
  ASSERT_EQ(Read(Cat({Header(0, 1, 96), Track(Cat({Tempo(500000), {0x60, 0x90, 0x3C, 0x40}, Tempo(500000), kEnd}))})),
            OK);
  // A file without tempo goes at the standard 500,000 µs, the stream's beat with it.
  ASSERT_EQ(Read(Cat({Header(0, 1, 96), Track(Cat({{0x60, 0x90, 0x3C, 0x40}, kEnd}))})), OK);
  EXPECT_EQ(StreamListing(), "500 0: 90 3C 40\n");
  EXPECT_EQ(Stream.pclock, 1);
  EXPECT_EQ(Stream.qclock, 2);
}

// With the diagnostics on, the Trace window names the tempo's track and each status
// byte that has no place in a file; such a byte is kept with the data bytes after it.
TEST_F(MidiFileReader, TheDiagnosticsTellTheTempoTrackAndTheStrayStatuses) {
  const Bytes file = Cat({Header(1, 2, 96), Track(Cat({Tempo(500000), kEnd})),
                          Track(Cat({{0x00, 0x90, 0x3C, 0x40},               // a NoteOn runs
                                     {0x00, 0xF1, 0x10, 0x20},               // F1 and two data bytes, as many as it has
                                     {0x00, 0xF9, 0x05, 0x06},
                                     {0x00, 0x3C, 0x00},                     // the NoteOn still runs
                                     kEnd}))});
  Beta = 1;
  responder.ExpectAlert("Err. ReadMIDIfile(). Unknown byte 241");
  const ReturnCode r = Read(file);
  Beta = 0;
  ASSERT_EQ(r, OK);
  EXPECT_EQ(StreamListing(), "0 1: 90 3C 40\n0 1: F1 10 20\n0 1: F9 05 06\n0 1: 90 3C 00\n");
  const std::string trace = U8(WindowText(wTrace));
  EXPECT_NE(trace.find("Found tempo signature in track #0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Err. ReadMIDIfile(). Unknown byte 241"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Err. ReadMIDIfile(). Unknown byte 249"), std::string::npos) << trace;
}

TEST_F(MidiFileReader, AType2FileGivesItsFirstItem) {
  Bytes file = Cat({Header(2, 5, 1000), Track(Cat({Tempo(1000000), kEnd}))});
  for (int item = 0; item < 4; ++item)
    file = Cat({file, Track({0x00, 0x90, static_cast<unsigned char>(60 + item), 0x40, 0x00, 0xFF, 0x2F, 0x00})});
  responder.ExpectAlert("This type-2 MIDI file contains 4 items. QM2 will read only the first one");
  ASSERT_EQ(Read(file), OK);
  EXPECT_EQ(StreamListing(), "0 1: 90 3C 40\n");
  EXPECT_EQ(Info(), "19 bytes have been read on 2 track(s)");
}

TEST_F(MidiFileReader, ChannelsAreKeptOrForcedAsTheUserSays) {
  // A note on channel 1, then one on channel 3, then the end of the first.
  const Bytes file = Cat({Header(0, 1, 1000), Track(Cat({Tempo(1000000),
                                                         {0x00, 0x90, 0x3C, 0x40},   // channel 1
                                                         {0x00, 0x92, 0x40, 0x40},   // channel 3
                                                         {0x64, 0x80, 0x3C, 0x00},   // channel 1
                                                         kEnd}))});
  int preserve = -1;
  // Every message on channel 1: nothing is asked.
  ASSERT_EQ(Read(Cat({Header(0, 1, 1000), Track(Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd}))}), &preserve), OK);
  EXPECT_EQ(preserve, 0);
  // Kept.
  responder.ExpectQuestion("Preserve channel information", 1);
  ASSERT_EQ(Read(file, &preserve), OK);
  EXPECT_EQ(preserve, 1);
  EXPECT_EQ(StreamListing(), "0 0: 90 3C 40\n0 0: 92 40 40\n100 0: 80 3C 00\n");
  // Forced, after a channel out of range and a dismissed prompt: every message, those
  // before the first on another channel too, so that no note is left sounding.
  responder.ExpectQuestion("Preserve channel information", 2);
  responder.Expect(plat::PromptKind::TextEntry, "Force to channel…", Typed("17"));
  responder.ExpectAlert("Channel range 1..16\rCan't accept ‘17’");
  plat::Reply dismissed;
  dismissed.item = 2;
  dismissed.cancelled = true;
  responder.Expect(plat::PromptKind::TextEntry, "Force to channel…", dismissed);
  responder.ExpectQuestion("Preserve channel information", 2);
  responder.Expect(plat::PromptKind::TextEntry, "Force to channel…", Typed("5"));
  ASSERT_EQ(Read(file, &preserve), OK);
  EXPECT_EQ(preserve, 0);
  EXPECT_EQ(StreamListing(), "0 0: 94 3C 40\n0 0: 94 40 40\n100 0: 84 3C 00\n");
  // Cancelled: nothing read, the stream as it was.
  responder.ExpectQuestion("Preserve channel information", 3);
  EXPECT_EQ(Read(file, &preserve), ABORT);
  EXPECT_EQ(StreamListing(), "0 0: 94 3C 40\n0 0: 94 40 40\n100 0: 84 3C 00\n");
}

// Each error says where it was found and why; the stream keeps what it held.
TEST_F(MidiFileReader, EachErrorIsToldWithItsByteAndTrack) {
  const Bytes good = Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd}))});
  ASSERT_EQ(Read(good), OK);
  const std::string before = StreamListing();
  const Bytes track0 = Track(Cat({Tempo(500000), kEnd}));
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"no header", {'M', 'T', 'r', 'k', 0, 0, 0, 0}, "Error on byte #0. ‘MThd’ not found…"},
      {"a short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, "Error on byte #0. Unexpected end of file…"},
      {"format 3", Cat({Header(3, 1, 96), track0}), "Error on byte #0. Format > 2"},
      {"a division of 0", Cat({Header(0, 1, 0), track0}), "Error on byte #0. Division of 0 ticks per quarter note…"},
      {"a count above the tracks", Cat({Header(1, 2, 96), track0}),
       "Error on byte #11. The header counts 2 tracks, the file holds 1…"},
      {"a track head cut", Cat({Header(1, 2, 96), track0, {'M', 'T', 'r'}}),
       "Error on byte #11, track 1. Unexpected end of file…"},
      {"no MTrk", Cat({Header(0, 1, 96), {'M', 'T', 'r', 'x', 0, 0, 0, 4}, kEnd}),
       "Error on byte #0, track 0. ‘MTrk’ not found…"},
      {"a track cut", Cat({Header(0, 1, 96), Be(0x4D54726B, 4), Be(12, 4), {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C}}),
       "Error on byte #4, track 0. Unexpected end of file…"},
      {"a track length too long", Cat({Header(0, 1, 96), Be(0x4D54726B, 4), Be(12, 4), {0x00, 0x90, 0x3C, 0x40}, kEnd,
                                       {0, 0, 0, 0}}),
       "Error on byte #8, track 0. ‘End of track’ meta-event before the end of the track chunk: its length is wrong…"},
      {"a track length too short", Cat({Header(0, 1, 96), Be(0x4D54726B, 4), Be(6, 4), {0x00, 0x90, 0x3C, 0x40}, kEnd}),
       "Error on byte #4, track 0. An event goes on beyond the end of the track chunk: its length is wrong…"},
      {"no end of track", Cat({Header(0, 1, 96), Track({0x00, 0x90, 0x3C, 0x40})}),
       "Error on byte #4, track 0. Missing ‘End of track’ meta-event. May be this file is still open for writing?"},
      {"a meta event past its chunk", Cat({Header(0, 1, 96), Track(Cat({{0x00, 0xFF, 0x01, 0x10, 'a'}, kEnd}))}),
       "Error on byte #0, track 0. Meta-event of 16 bytes, longer than what remains of the track chunk…"},
      {"five bytes of delta", Cat({Header(0, 1, 96), Track(Cat({Tempo(500000), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kEnd}))}),
       "Error on byte #7, track 0. Variable-length number of more than four bytes…"},
      {"a data byte with no status", Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x3C, 0x40}, kEnd}))}),
       "Error on byte #0, track 0. Data byte without a status byte…"},
  };
  for (const auto& c : cases) {
    responder.ExpectAlert(kUnreadable);
    EXPECT_EQ(Read(c.file), 0) << c.what;
    EXPECT_EQ(Message(), c.message) << c.what;
    EXPECT_EQ(StreamListing(), before) << c.what;
    const std::vector<std::string> failures = TakeFailures();
    EXPECT_EQ(failures, std::vector<std::string>{MR(c.message)}) << c.what;
  }
  // The Info window tells what was read before the fault.
  responder.ExpectAlert(kUnreadable);
  EXPECT_EQ(Read(Cat({Header(1, 2, 96), track0, {'M', 'T', 'r'}})), 0);
  EXPECT_EQ(Info(), "11 bytes have been read on 1 track(s)");
  TakeFailures();
}

// A header that counts fewer tracks than the file holds: the tracks it counts are read,
// and the user is told of the others.
TEST_F(MidiFileReader, TheTracksTheHeaderCountsAreRead) {
  const Bytes notes = Track(Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd}));
  ASSERT_EQ(Read(Cat({Header(1, 1, 96), notes, notes})), OK);
  EXPECT_EQ(StreamListing(), "0 0: 90 3C 40\n");
  EXPECT_EQ(Message(), "This file holds more tracks than its header counts: only the first 1 were read");
  ASSERT_EQ(Read(Cat({Header(1, 0, 96), notes})), OK);
  EXPECT_EQ(StreamListing(), "");
  EXPECT_EQ(Message(), "This file holds more tracks than its header counts: only the first 0 were read");
  ASSERT_EQ(Read(Cat({Header(0, 1, 96), notes, {0, 0}})), OK);
  EXPECT_EQ(Message(), "2 bytes after the last track of this file were not read");
}

TEST_F(MidiFileReader, VariableLengthNumbersHaveAtMostFourBytes) {
  const struct {
    Bytes bytes;
    int ok;
    int32_t value, count;
  } cases[] = {
      {{0x00}, 1, 0, 1},
      {{0x81, 0x00}, 1, 128, 2},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 1, 0x0FFFFFFF, 4},
      {{0x81, 0x80, 0x80, 0x80, 0x00}, -1, 0, 4},
      {{0x81, 0x80}, 0, 128, 2},
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.bytes.data(), c.bytes.size());
    int ok = 9;
    int32_t count = 0;
    const int32_t value = ReadVarLen(cursor, &ok, &count);
    EXPECT_EQ(ok, c.ok);
    if (ok == 1) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(MidiFileReader, AShortageOfMemoryLeavesTheStreamAsItWas) {
  const Bytes two = Cat({Header(1, 2, 96), Track(Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd})),
                         Track(Cat({{0x00, 0x90, 0x40, 0x40}, kEnd}))});
  ASSERT_EQ(Read(two), OK);
  const std::string before = StreamListing();
  int failed = 0;
  for (int fail = 1; fail <= 4; ++fail) {
    responder.Clear();
    plat::FailNextAllocations(fail);
    // The memory layer tells its shortage; the reading then fails with the alert.
    const ReturnCode r = Read(Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x91, 0x3C, 0x40}, kEnd}))}));
    plat::FailNextAllocations(0);
    if (r == OK) continue;
    ++failed;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(StreamListing(), before);
  }
  EXPECT_GT(failed, 0);
  responder.Clear();
  TakeFailures();
}

TEST_F(MidiFileReader, TheUserMayStopTheReading) {
  const Bytes file = Cat({Header(0, 1, 96), Track(Cat({{0x00, 0x90, 0x3C, 0x40}, kEnd}))});
  // The mouse held down all along.
  const AppHooks saved = Hooks;
  Hooks.MyButton = [](int) { return 1; };
  responder.ExpectQuestion("Continue reading MIDI file", 2);
  EXPECT_EQ(Read(file), 0);
  for (int step = 0; step < 3; ++step) responder.ExpectQuestion("Continue reading MIDI file", 1);
  EXPECT_EQ(Read(file), OK);
  Hooks = saved;
  EXPECT_EQ(StreamListing(), "0 0: 90 3C 40\n");
}

// The corpus that mido and csvmidi write (tests/soundobjects/midi_corpus.py): each file
// graded as its category says, with its reason; each good one read with the messages
// and dates that mido reads.
TEST_F(MidiFileReader, TheCorpusIsReadAsEachFileDeserves) {
  if (!HaveMido() || !fs::exists("/usr/bin/csvmidi")) GTEST_SKIP() << "python3-mido or midicsv is not installed";
  const std::string folder = sandbox + "/work/corpus";
  const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_corpus.py";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + folder).c_str()), 0);
  std::istringstream manifest(Slurp(folder + "/MANIFEST"));
  std::string line;
  int files = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, grade, track, reason;
    std::getline(fields, name, '\t');
    std::getline(fields, grade, '\t');
    std::getline(fields, track, '\t');
    std::getline(fields, reason);
    const std::string bytes = Slurp(folder + "/" + name);
    MIDIfileSurvey s;
    SurveyMIDIfile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &s);
    static const char* const kGrades[] = {"invalid", "incomplete", "complete", "validated"};
    EXPECT_EQ(kGrades[static_cast<int>(s.grade)], grade) << name;
    EXPECT_EQ(s.errorTrack, s.Takeable() ? -1 : std::stoi(track)) << name;
    EXPECT_EQ(U8(s.reason), reason) << name;
    if (s.Takeable()) {
      EXPECT_EQ(ReaderMessages(folder + "/" + name), Slurp(folder + "/" + name + ".messages")) << name;
    }
    ++files;
  }
  EXPECT_GE(files, 29);
}

// The import: the file is read whole before the prototype changes.
TEST_F(MidiFileReader, AFileIsImportedIntoAPrototype) {
  MakePrototypes();
  iProto = a;
  const std::string path = Put("x.mid", Cat({Header(0, 1, 480), Track(Cat({Tempo(500000),
                                                                            {0x00, 0x90, 0x3C, 0x40},
                                                                            {0x83, 0x60, 0x3C, 0x00},   // 480: 500 ms
                                                                            {0x00, 0x91, 0x3E, 0x40},   // channel 2
                                                                            {0x83, 0x60, 0x81, 0x3E, 0x00},
                                                                            kEnd}))}));
  ExpectOpenDialog(path);
  responder.ExpectQuestion("Preserve channel information", 1);
  EXPECT_EQ(ImportMIDIfile(a), OK) << Trace();
  EXPECT_EQ((*p_Tref)[a], 500);
  EXPECT_EQ((*p_Dur)[a], 1000);
  EXPECT_EQ((*p_DefaultChannel)[a], -1);
  EXPECT_EQ((*p_Type)[a] & kMIDISequenceKind, kMIDISequenceKind);
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{0, 0, 0, 500, 0, 0, 0, 0, 0, 500, 0, 0}));
  EXPECT_EQ(Stream.imax, 0);
  EXPECT_EQ(Stream.code, nullptr);

  // A file that can't be read, and a cancelled dialog: the prototype keeps its code.
  const std::vector<int32_t> kept = Dates(a);
  const std::string broken = Put("broken.mid", Cat({Header(0, 1, 480), Track({0x00, 0x90, 0x3C, 0x40})}));
  ExpectOpenDialog(broken);
  responder.ExpectAlert(kUnreadable);
  EXPECT_EQ(ImportMIDIfile(a), 5);
  EXPECT_EQ(Dates(a), kept);
  responder.ExpectQuestion("Show files other than 'Midi' type", 2);
  plat::Reply cancel;
  cancel.item = 2;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "Select a file:", cancel);
  EXPECT_EQ(ImportMIDIfile(a), 5);
  EXPECT_EQ(Dates(a), kept);
  responder.ExpectQuestion("Show files other than 'Midi' type", 3);
  EXPECT_EQ(ImportMIDIfile(a), 5);
  EXPECT_EQ(Dates(a), kept);
  // Memory that runs short while reading or pasting: the prototype keeps its code too.
  // The heap is bounded a little above what is in use, more at each round, so that
  // the shortage comes at each allocation of the import in turn.
  int aborted = 0;
  for (plat::Size room = 64; room <= 4096; room += 64) {
    responder.Clear();
    ExpectOpenDialog(path);
    plat::SetBoundedHeap(plat::HeapBytesInUse() + room, plat::TempBytesInUse() + 64);
    const ReturnCode r = ImportMIDIfile(a);
    plat::SetUnboundedHeap();
    if (r == OK) break;
    if (r == ABORT) ++aborted;
    EXPECT_EQ(Dates(a), kept) << room;
  }
  EXPECT_GT(aborted, 0);
  responder.Clear();
  EXPECT_EQ(ImportMIDIfile(1), 0);
  EXPECT_EQ(ImportMIDIfile(Jvok), 0);
  TakeFailures();
}

}  // namespace
