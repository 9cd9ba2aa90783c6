// The standard MIDI file writer: the bytes it writes, and every file read back by a
// strict reader (mido, with midicsv as a second one) and compared whole with what
// was sent.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/default_performance_values.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_output.h"
#include "midi/midi_programs.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "soundobjects/midi_file_writer.h"
#include "tests/support/midi_file_check.h"
#include "tests/support/qm_test.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<int>;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kMidicsv = "/usr/bin/midicsv";

std::string FromBytes(const Bytes& bytes) {
  std::string s;
  for (const int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// The file's bytes as hexadecimal pairs, for readable differences.
std::string Hex(const std::string& bytes) {
  std::string s;
  char pair[4];
  for (const unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    s += pair;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

bool HaveMido() {
  return fs::exists(kPython) &&
         std::system((std::string(kPython) + " -c 'import mido' >/dev/null 2>&1").c_str()) == 0;
}

class MidiFileTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    Pclock = Qclock = 1.;   // mm = 60
  }
  void TearDown() override {
    SoundOn = MIDIfileOn = 0;
    CloseMIDIFile();
    QmTest::TearDown();
  }

  std::string Path(const std::string& name = "out.mid") const { return sandbox + "/work/" + name; }

  // The save dialog is shown; it is answered with path.
  void ExpectSaveDialog(const std::string& path) {
    plat::Reply r;
    r.item = 1;
    r.path = path;
    responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  }
  // A file of the type made through the save dialog, named name in the test's folder.
  void Open(int type, const std::string& name = "out.mid") {
    MIDIfileType = type;
    ExpectSaveDialog(Path(name));
    ASSERT_EQ(MakeMIDIFile(nullptr), OK);
    ASSERT_EQ(MIDIfileOpened, 1);
  }
  // One message's bytes, sent as the output services send them while a performance
  // goes to the file.
  static void Send(int32_t date, const Bytes& bytes) {
    SoundOn = MIDIfileOn = 1;
    for (const int b : bytes) ASSERT_EQ(WriteMIDIbyte(date, b), OK) << "byte " << b << " at " << date;
  }
  static void Note(int32_t on, int32_t off, int key, int channel = 0) {
    Send(on, {0x90 + channel, key, 64});
    Send(off, {0x80 + channel, key, 0});
  }
  // The end of a performance, as the play commands end it.
  static void EndItem() {
    SoundOn = MIDIfileOn = 0;
    ResetMIDIfile();
  }
  std::string Closed(const std::string& name = "out.mid") {
    SoundOn = MIDIfileOn = 0;
    CloseMIDIFile();
    EXPECT_EQ(MIDIfileOpened, 0);
    return Slurp(Path(name));
  }
  // Files the writer left in the test's folder, temporary ones included.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sandbox + "/work")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The file as mido lists it: header, then each event with its tick, its date in ms
  // and its content. "unreadable" and the reason when mido refuses the file. The
  // second reader, midicsv, must read it without a word, and our own reader must
  // read the messages mido reads.
  std::string Listing(const std::string& path) {
    const std::string out = sandbox + "/tmp/listing", err = sandbox + "/tmp/listing.err";
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_listing.py";
    const int status =
        std::system((std::string(kPython) + " " + script + " '" + path + "' >" + out + " 2>" + err).c_str());
    if (fs::exists(kMidicsv)) {
      const int csv = std::system((std::string(kMidicsv) + " '" + path + "' >/dev/null 2>" + err + ".csv").c_str());
      EXPECT_EQ(csv, 0) << Slurp(err + ".csv");
      EXPECT_EQ(Slurp(err + ".csv"), "");
    }
    if (status != 0) return "unreadable: " + Slurp(err);
    ExpectReadBackAlike(path);
    return Slurp(out);
  }
};

#define NEEDS_MIDO() \
  if (!HaveMido()) GTEST_SKIP() << "python3-mido is not installed: the file is not read back by a reader"

const std::string kMetaAtMM60 =
    "0 0.000 meta time_signature numerator=1 denominator=4 clocks_per_click=24 "
    "notated_32nd_notes_per_beat=8\n"
    "0 0.000 meta set_tempo tempo=1000000\n"
    "0 0.000 meta key_signature key='C'\n";

TEST_F(MidiFileTest, AType0FileOfOneNote) {
  Open(0);
  EXPECT_EQ(responder.Seen().back().initialText, "untitled.mid");
  EXPECT_EQ(std::string(MIDIfileName), "out.mid");
  Note(0, 500, 60);
  const std::string file = Closed();
  EXPECT_EQ(U8(WindowText(wMessage)), "Closed MIDI file ‘out.mid’");
  const Bytes expected = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,   // "MThd", 6 bytes follow
      0x00, 0x00, 0x00, 0x01, 0x03, 0xE8,               // type 0, one track, 1000 ticks per beat
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x22,   // "MTrk", 34 bytes follow
      0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08,   // time signature
      0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,         // tempo: 1,000,000 µs per beat
      0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,               // key signature
      0x00, 0x90, 0x3C, 0x40,                           // the note at 0
      0x83, 0x74, 0x80, 0x3C, 0x00,                     // its end 500 ms later
      0x00, 0xFF, 0x2F, 0x00};                          // end of track
  EXPECT_EQ(Hex(file), Hex(FromBytes(expected)));
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"out.mid"});
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()), "type 0, 1 track(s), 1000 ticks per beat\n"
                             "track 1\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 note_on channel=0 note=60 velocity=64\n"
                                 "500 500.000 note_off channel=0 note=60 velocity=0\n"
                                 "500 500.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, AType1FileAtAnotherMetronomeKeepsTicksOfOneMillisecond) {
  // mm = 70: a beat of 857.142... ms. Ten minutes of notes end at 600,000 ms exactly.
  Pclock = 6.;
  Qclock = 7.;
  Open(1);
  Note(0, 250, 60);
  Note(599750, 600000, 64);
  const std::string file = Closed();
  EXPECT_EQ(Hex(file.substr(8, 6)), "00 01 00 02 03 59");   // type 1, two tracks, 857 ticks per beat
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()),
            "type 1, 2 track(s), 857 ticks per beat\n"
            "track 1\n"
            "0 0.000 meta time_signature numerator=1 denominator=4 clocks_per_click=24 "
            "notated_32nd_notes_per_beat=8\n"
            "0 0.000 meta set_tempo tempo=857000\n"
            "0 0.000 meta key_signature key='C'\n"
            "0 0.000 meta end_of_track\n"
            "track 2\n"
            "0 0.000 note_on channel=0 note=60 velocity=64\n"
            "250 250.000 note_off channel=0 note=60 velocity=0\n"
            "599750 599750.000 note_on channel=0 note=64 velocity=64\n"
            "600000 600000.000 note_off channel=0 note=64 velocity=0\n"
            "600000 600000.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, AType2FileOfThreePlays) {
  Open(2);
  for (int item = 1; item <= 3; ++item) {
    // Each play restarts the driver clock.
    Note(0, 100 * item, 59 + item);
    EndItem();
  }
  const std::string file = Closed();
  // The track opened after the last play received nothing: it is neither written nor counted.
  EXPECT_EQ(Hex(file.substr(10, 2)), "00 04");
  std::size_t chunks = 0;
  for (std::size_t at = file.find("MTrk"); at != std::string::npos; at = file.find("MTrk", at + 1)) ++chunks;
  EXPECT_EQ(chunks, 4u);
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()), "type 2, 4 track(s), 1000 ticks per beat\n"
                             "track 1\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 meta end_of_track\n"
                                 "track 2\n"
                                 "0 0.000 note_on channel=0 note=60 velocity=64\n"
                                 "100 100.000 note_off channel=0 note=60 velocity=0\n"
                                 "100 100.000 meta end_of_track\n"
                                 "track 3\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 note_on channel=0 note=61 velocity=64\n"
                                 "200 200.000 note_off channel=0 note=61 velocity=0\n"
                                 "200 200.000 meta end_of_track\n"
                                 "track 4\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 note_on channel=0 note=62 velocity=64\n"
                                 "300 300.000 note_off channel=0 note=62 velocity=0\n"
                                 "300 300.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, ItemsOfType0And1FilesFollowEachOtherInOneTrack) {
  Open(1);
  Note(0, 100, 60);
  EndItem();
  Note(0, 50, 62);   // dated from the restarted clock: it follows at once
  EndItem();
  Closed();
  NEEDS_MIDO();
  const std::string listing = Listing(Path());
  EXPECT_NE(listing.find("track 2\n"
                         "0 0.000 note_on channel=0 note=60 velocity=64\n"
                         "100 100.000 note_off channel=0 note=60 velocity=0\n"
                         "100 100.000 note_on channel=0 note=62 velocity=64\n"
                         "150 150.000 note_off channel=0 note=62 velocity=0\n"
                         "150 150.000 meta end_of_track\n"),
            std::string::npos)
      << listing;
}

// The performance tells where each item begins and ends: a rest before the first note
// and one after the last are kept, in the track and before the fade-out.
TEST_F(MidiFileTest, TheRestsThatBeginAndEndAnItemAreKept) {
  MIDIfadeOut = 0.1f;   // five steps at 50 per second
  const auto item = [](int32_t origin, int32_t on, int32_t off, int key, int32_t end) {
    SoundOn = MIDIfileOn = 1;
    StartMIDIfileItem(origin);
    Note(on, off, key);
    CurrentVolume[1] = 50;
    EndMIDIfileItem(end);
    EndItem();
  };
  Open(0, "0.mid");
  item(0, 1000, 2000, 60, 3000);   // - C4 -
  item(0, 0, 1000, 62, 1000);      // the next item follows the first one's rest
  Closed("0.mid");
  Open(2, "2.mid");
  item(700, 1700, 2700, 60, 4700);   // an origin later than 0 on the performance's clock
  Closed("2.mid");
  NEEDS_MIDO();
  // The fade-out from the item's end: five steps 20 ms apart, from volume 50.
  const auto fadeFrom = [](int32_t end) {
    std::string lines;
    for (int i = 1; i <= 5; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%d %d.000 control_change channel=0 control=7 value=%d\n", end + 20 * i,
                    end + 20 * i, 50 * (5 - i) / 5);
      lines += line;
    }
    return lines;
  };
  EXPECT_EQ(Listing(Path("0.mid")), "type 0, 1 track(s), 1000 ticks per beat\n"
                                    "track 1\n" +
                                        kMetaAtMM60 +
                                        "1000 1000.000 note_on channel=0 note=60 velocity=64\n"
                                        "2000 2000.000 note_off channel=0 note=60 velocity=0\n"
                                        "3000 3000.000 note_on channel=0 note=62 velocity=64\n"
                                        "4000 4000.000 note_off channel=0 note=62 velocity=0\n" +
                                        fadeFrom(4000) + "4100 4100.000 meta end_of_track\n");
  EXPECT_EQ(Listing(Path("2.mid")), "type 2, 2 track(s), 1000 ticks per beat\n"
                                    "track 1\n" +
                                        kMetaAtMM60 +
                                        "0 0.000 meta end_of_track\n"
                                        "track 2\n"
                                        "1000 1000.000 note_on channel=0 note=60 velocity=64\n"
                                        "2000 2000.000 note_off channel=0 note=60 velocity=0\n" +
                                        fadeFrom(4000) + "4100 4100.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, AFileIntoWhichNothingWasPerformedHoldsItsMetaTrackAlone) {
  for (const int type : {0, 1, 2}) {
    const std::string name = std::to_string(type) + ".mid";
    Open(type, name);
    const std::string file = Closed(name);
    EXPECT_EQ(file.size(), 14u + 8u + 25u) << "type " << type;
    EXPECT_EQ(Hex(file.substr(8, 4)), "00 0" + std::to_string(type) + " 00 01");
  }
}

TEST_F(MidiFileTest, TheFadeOutLowersEveryKnownVolumeAfterTheLastMessage) {
  Open(0);
  VolumeControl[2] = 11;
  Send(0, {0x90, 60, 64});
  Send(200, {0x91, 62, 64});
  Send(800, {0x81, 62, 0});
  Send(1000, {0x80, 60, 0});
  // The volumes last sent, as the output services note them while the file is written.
  CurrentVolume[1] = 90;
  CurrentVolume[2] = 127;
  CurrentVolume[3] = 0;   // silent already: nothing to lower
  ASSERT_EQ(MIDIfadeOut, 2.0f);
  ASSERT_EQ(SamplingRate, 50);
  Closed();
  for (int c = 1; c <= 16; ++c) EXPECT_EQ(CurrentVolume[c], -1) << c;
  NEEDS_MIDO();
  // 100 steps 20 ms apart: a channel at volume 90 receives 89, 88, ... 81, 81, 80, ... 1, 0, 0.
  std::string expected = "type 0, 1 track(s), 1000 ticks per beat\ntrack 1\n" + kMetaAtMM60 +
                         "0 0.000 note_on channel=0 note=60 velocity=64\n"
                         "200 200.000 note_on channel=1 note=62 velocity=64\n"
                         "800 800.000 note_off channel=1 note=62 velocity=0\n"
                         "1000 1000.000 note_off channel=0 note=60 velocity=0\n";
  for (int i = 1; i <= 100; ++i) {
    const int t = 1000 + 20 * i;
    char line[160];
    std::snprintf(line, sizeof line,
                  "%d %d.000 control_change channel=0 control=7 value=%d\n"
                  "%d %d.000 control_change channel=1 control=11 value=%d\n",
                  t, t, 90 * (100 - i) / 100, t, t, 127 * (100 - i) / 100);
    expected += line;
  }
  expected += "3000 3000.000 meta end_of_track\n";
  EXPECT_EQ(Listing(Path()), expected);
}

TEST_F(MidiFileTest, NoFadeOutWhenItsDurationIsZero) {
  MIDIfadeOut = 0.f;
  Open(0);
  Note(0, 10, 60);
  CurrentVolume[1] = 90;
  EXPECT_EQ(Closed().size(), 14u + 8u + 21u + 4u + 4u + 4u);
}

TEST_F(MidiFileTest, EachTrackOfAType2FileFadesOutAfterItsItem) {
  MIDIfadeOut = 0.1f;   // five steps at 50 per second
  Open(2);
  Note(0, 100, 60);
  CurrentVolume[1] = 50;
  EndItem();
  EXPECT_EQ(CurrentVolume[1], -1);
  Note(0, 100, 61);
  EndItem();
  Closed();
  NEEDS_MIDO();
  const std::string listing = Listing(Path());
  EXPECT_NE(listing.find("100 100.000 note_off channel=0 note=60 velocity=0\n"
                         "120 120.000 control_change channel=0 control=7 value=40\n"
                         "140 140.000 control_change channel=0 control=7 value=30\n"
                         "160 160.000 control_change channel=0 control=7 value=20\n"
                         "180 180.000 control_change channel=0 control=7 value=10\n"
                         "200 200.000 control_change channel=0 control=7 value=0\n"
                         "200 200.000 meta end_of_track\n"
                         "track 3\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("control_change", listing.find("track 3\n")), std::string::npos) << listing;
}

TEST_F(MidiFileTest, OnlyChannelMessagesAndFramedSystemExclusiveReachTheFile) {
  Open(0);
  Send(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});   // system exclusive
  Send(10, {0x90, 0x3C, 0xF8, 0x40});               // a clock byte in the middle of a note
  Send(20, {0x3E, 0x41});                           // data bytes after a complete message repeat its status
  Send(30, {0xF2, 0x10, 0x20});                     // song position: not written, nor its data bytes
  Send(40, {0x90, 0x40});                           // a message cut short by the next status
  Send(50, {0x80, 0x3C, 0x00});
  Send(60, {0xF0, 0x01, 0x02});                     // a system exclusive ended by a status byte
  Send(70, {0xB0, 0x07, 0x64, 0xFE, 0xF7});         // active sensing, and an F7 with nothing to end
  Send(80, {0xC0, 0x05, 0xE0, 0x00, 0x40, 0xD0, 0x30});
  Send(90, {0x99, 0x24, 0x50, 0x00, 0x7F, 0x45, 0x20, 0x80, 0x24});
  const std::string file = Closed();
  EXPECT_EQ(Hex(file.substr(14 + 8 + 21)),
            "00 F0 05 7E 7F 09 01 F7 "      // the system exclusive with its length
            "0A 90 3C 40 0A 90 3E 41 "      // both notes with their status byte
            "1E 80 3C 00 "                  // the cut message is dropped
            "0A F0 03 01 02 F7 0A B0 07 64 "
            "0A C0 05 00 E0 00 40 00 D0 30 "
            "0A 99 24 50 00 99 00 7F 00 99 45 20 "   // the last, incomplete, is dropped at close
            "00 FF 2F 00");
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()), "type 0, 1 track(s), 1000 ticks per beat\n"
                             "track 1\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 sysex data=(126,127,9,1)\n"
                                 "10 10.000 note_on channel=0 note=60 velocity=64\n"
                                 "20 20.000 note_on channel=0 note=62 velocity=65\n"
                                 "50 50.000 note_off channel=0 note=60 velocity=0\n"
                                 "60 60.000 sysex data=(1,2)\n"
                                 "70 70.000 control_change channel=0 control=7 value=100\n"
                                 "80 80.000 program_change channel=0 program=5\n"
                                 "80 80.000 pitchwheel channel=0 pitch=0\n"
                                 "80 80.000 aftertouch channel=0 value=48\n"
                                 "90 90.000 note_on channel=9 note=36 velocity=80\n"
                                 "90 90.000 note_on channel=9 note=0 velocity=127\n"
                                 "90 90.000 note_on channel=9 note=69 velocity=32\n"
                                 "90 90.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, ALongSystemExclusiveKeepsAllItsBytes) {
  Open(0);
  Bytes sysex = {0xF0};
  for (int i = 0; i < 1000; ++i) sysex.push_back(i % 128);
  sysex.push_back(0xF7);
  Send(0, sysex);
  const std::string file = Closed();
  EXPECT_EQ(Hex(file.substr(14 + 8 + 21, 5)), "00 F0 87 69 00");   // 1001 bytes follow F0
  EXPECT_EQ(file.size(), 14u + 8u + 21u + 4u + 1000u + 1u + 4u);   // then F7 and the end of track
  EXPECT_EQ(file.substr(14 + 8 + 21 + 4, 1000), FromBytes(Bytes(sysex.begin() + 1, sysex.end() - 1)));
}

TEST_F(MidiFileTest, DeltaTimesAreVariableLengthNumbers) {
  // Each date after the one before by 127, 128, 16383, 16384, 2^21 - 1, 2^21, 2^28 - 1,
  // then one earlier than its predecessor.
  Open(0);
  const int32_t steps[] = {127, 128, 16383, 16384, 2097151, 2097152, 268435455};
  int32_t date = 0;
  Send(date, {0xC0, 0x00});
  for (const int32_t d : steps) Send(date += d, {0xC0, 0x00});
  Send(date - 5, {0xC0, 0x01});
  Send(date, {0xC0, 0x02});
  const std::string file = Closed();
  EXPECT_EQ(Hex(file.substr(14 + 8 + 21)),
            "00 C0 00 7F C0 00 81 00 C0 00 FF 7F C0 00 81 80 00 C0 00 FF FF 7F C0 00 "
            "81 80 80 00 C0 00 FF FF FF 7F C0 00 00 C0 01 05 C0 02 00 FF 2F 00");
}

TEST_F(MidiFileTest, TheDivisionAndTheTempoMakeTicksOfOneMillisecond) {
  const struct {
    double p, q;
    const char* division;
    const char* tempo;
  } cases[] = {
      {0., 1., "03 E8", "0F 42 40"},       // no clock: 1000 ticks of 1000 µs
      {1., 2., "01 F4", "07 A1 20"},       // mm 120: 500 ticks, 500,000 µs
      {6., 7., "03 59", "0D 13 A8"},       // mm 70: 857 ticks, 857,000 µs
      {100., 1., "41 89", "FF FF 28"},     // a beat of 100 s: as long as the tempo's three bytes allow
      {1., 100000., "00 01", "00 03 E8"},  // a beat of 0.01 ms: one tick
  };
  for (const auto& c : cases) {
    Pclock = c.p;
    Qclock = c.q;
    const std::string name = std::to_string(&c - cases) + ".mid";
    Open(1, name);
    const std::string file = Closed(name);
    EXPECT_EQ(Hex(file.substr(12, 2)), c.division) << c.p << "/" << c.q;
    EXPECT_EQ(Hex(file.substr(14 + 8 + 12, 3)), c.tempo) << c.p << "/" << c.q;
  }
}

TEST_F(MidiFileTest, BothBytesOfTheTrackCountAreWritten) {
  Open(2);
  for (int item = 0; item < 300; ++item) {
    Note(0, 10, 60);
    EndItem();
  }
  const std::string file = Closed();
  EXPECT_EQ(Hex(file.substr(10, 2)), "01 2D");   // the meta track and 300 items
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()).find("type 2, 301 track(s), 1000 ticks per beat\n"), 0u);
}

TEST_F(MidiFileTest, TheOrchestraBeginsEachFileOnce) {
  CurrentMIDIprogram[1] = 1;
  CurrentMIDIprogram[10] = 26;
  CurrentMIDIprogram[11] = 129;   // no program
  NewOrchestra = 1;
  // Made from the dialog, outside a performance: the programs wait for the first one.
  Open(0);
  EXPECT_EQ(NewOrchestra, 1);
  MIDIfileOn = 1;
  responder.ExpectQuestion("Current MIDI file is ‘out.mid’. Change it", 1);   // No
  ASSERT_EQ(PrepareMIDIFile(), OK);
  EXPECT_EQ(NewOrchestra, 0);
  Note(0, 10, 60);
  EndItem();
  MIDIfileOn = 1;
  responder.ExpectQuestion("Current MIDI file is ‘out.mid’. Change it", 1);
  ASSERT_EQ(PrepareMIDIFile(), OK);
  Closed();
  EXPECT_EQ(NewOrchestra, 1);
  NEEDS_MIDO();
  EXPECT_EQ(Listing(Path()), "type 0, 1 track(s), 1000 ticks per beat\n"
                             "track 1\n" +
                                 kMetaAtMM60 +
                                 "0 0.000 program_change channel=0 program=0\n"
                                 "0 0.000 program_change channel=9 program=25\n"
                                 "0 0.000 note_on channel=0 note=60 velocity=64\n"
                                 "10 10.000 note_off channel=0 note=60 velocity=0\n"
                                 "10 10.000 meta end_of_track\n");
}

TEST_F(MidiFileTest, BeforeAPerformanceTheFileIsKeptOrChangedAsTheSavePreferenceSays) {
  MIDIfileOn = 1;
  // No file open: one is made, under the project's name cut to 27 characters.
  std::snprintf(FileName[wGrammar], sizeof FileName[wGrammar], "abcdefghijklmnopqrstuvwxyz12");
  ExpectSaveDialog(Path("first.mid"));
  ASSERT_EQ(PrepareMIDIFile(), OK);
  EXPECT_EQ(responder.Seen().back().initialText, "abcdefghijklmnopqrstuvwxyz1.mid");
  EXPECT_EQ(U8(std::string(MIDIfileName)), "first.mid");
  Note(0, 10, 60);
  EndItem();
  // Ask whether to change it: No appends to it, Yes begins another.
  MIDIfileOn = 1;
  responder.ExpectQuestion("Current MIDI file is ‘first.mid’. Change it", 1);
  ASSERT_EQ(PrepareMIDIFile(), OK);
  EXPECT_EQ(std::string(MIDIfileName), "first.mid");
  responder.ExpectQuestion("Current MIDI file is ‘first.mid’. Change it", 2);
  ExpectSaveDialog(Path("second.mid"));
  ASSERT_EQ(PrepareMIDIFile(), OK);
  EXPECT_EQ(std::string(MIDIfileName), "second.mid");
  EXPECT_TRUE(fs::exists(Path("first.mid")));
  // Cancel stops the performance and keeps the file.
  responder.Expect(plat::PromptKind::Question, "Change it", plat::Reply{3, "", "", 0, 0, true});
  EXPECT_EQ(PrepareMIDIFile(), ABORT);
  EXPECT_EQ(MIDIfileOpened, 1);
  // Always a new file: each play ends by closing the file.
  FileSaveMode = 2;
  EndItem();
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_TRUE(fs::exists(Path("second.mid")));
  // Keep writing: nothing asked.
  FileSaveMode = 0;
  MIDIfileOn = 1;
  ExpectSaveDialog(Path("third.mid"));
  ASSERT_EQ(PrepareMIDIFile(), OK);
  ASSERT_EQ(PrepareMIDIFile(), OK);
  EndItem();
  EXPECT_EQ(MIDIfileOpened, 1);
}

TEST_F(MidiFileTest, ANameTypedInThePreferencesDialogMakesItsFileOnce) {
  ASSERT_NE(FileSavePreferencesPtr, nullptr);
  FileSaveMode = 2;
  MIDIfileOn = 1;
  plat::SetDialogItemText(FileSavePreferencesPtr, 9, "typed.mid");
  ExpectSaveDialog(Path("typed.mid"));
  ASSERT_EQ(PrepareMIDIFile(), OK);   // one save dialog, not a second one for a file just made
  EXPECT_EQ(responder.Seen().back().initialText, "typed.mid");
  EXPECT_EQ(plat::DialogItemAt(FileSavePreferencesPtr, 9)->text, "typed.mid");
  Closed("typed.mid");
  EXPECT_EQ(plat::DialogItemAt(FileSavePreferencesPtr, 9)->text, "");
  // A cancelled dialog stops the performance: nothing would be written.
  plat::SetDialogItemText(FileSavePreferencesPtr, 9, "other.mid");
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", plat::Reply{2, "", "", 0, 0, true});
  EXPECT_EQ(PrepareMIDIFile(), ABORT);
  EXPECT_EQ(MIDIfileOpened, 0);
  // A name too long for the field is cut and refused.
  plat::SetDialogItemText(FileSavePreferencesPtr, 9, "a-name-that-is-far-too-long-for-it.mid");
  responder.ExpectAlert("File name is too long. Truncating to ‘a-name-that-is-far-too-long-fo…’");
  EXPECT_EQ(PrepareMIDIFile(), 0);
}

TEST_F(MidiFileTest, ANameThatIsNotALeafNameIsRefused) {
  responder.ExpectAlert("‘../out.mid’ is not a plain file name");
  EXPECT_EQ(MakeMIDIFile("../out.mid"), ABORT);
  EXPECT_EQ(MIDIfileOpened, 0);
  // A plain name is proposed in the save dialog, which the user may still change.
  ExpectSaveDialog(Path("chosen.mid"));
  ASSERT_EQ(MakeMIDIFile("given.mid"), OK);
  EXPECT_EQ(responder.Seen().back().initialText, "given.mid");
}

TEST_F(MidiFileTest, CancellingTheSaveDialogOpensNothing) {
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", plat::Reply{2, "", "", 0, 0, true});
  EXPECT_EQ(MakeMIDIFile(nullptr), ABORT);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_EQ(WriteMIDIbyte(0, 0x90), OK);   // no file: nothing written, no failure
  EXPECT_EQ(CloseMIDIFile(), OK);
  EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(MidiFileTest, BytesOfAPerformanceThatDoesNotGoToTheFileAreNotWritten) {
  Open(0);
  SoundOn = 1;
  MIDIfileOn = 0;   // real-time: the file waits for "Save to file"
  for (const int b : {0x90, 60, 64}) EXPECT_EQ(WriteMIDIbyte(0, b), OK);
  EXPECT_EQ(Closed().size(), 14u + 8u + 25u);
}

TEST_F(MidiFileTest, AHeaderThatCantBeWrittenLeavesNoFile) {
  plat::FailWritesAfter(10);
  TakeFailures();
  ExpectSaveDialog(Path());
  EXPECT_EQ(MakeMIDIFile(nullptr), ABORT);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_TRUE(FolderFiles().empty());
  EXPECT_EQ(U8(WindowText(wMessage)), "Disk full");
  const std::vector<std::string> failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(U8(failures[0]), "Can't save " + fs::canonical(sandbox).string() + "/work/out.mid: No space left on device");
}

TEST_F(MidiFileTest, AWriteThatFailsLaterLeavesTheChosenFileAsItWas) {
  {
    std::ofstream(Path()) << "an older file";
  }
  ExpectSaveDialog(Path());
  responder.ExpectQuestion("“out.mid” already exists. Do you want to replace it?", 2);
  MIDIfileType = 0;
  ASSERT_EQ(MakeMIDIFile(nullptr), OK);
  plat::FailWritesAfter(0);
  SoundOn = MIDIfileOn = 1;
  int r = OK;
  int32_t date = 0;
  // The buffer takes some bytes before the first write to the disk.
  for (int i = 0; i < 100000 && r == OK; ++i, date += 10) {
    for (const int b : {0x90, 60, 64})
      if (r == OK) r = WriteMIDIbyte(date, b);
  }
  plat::FailWritesAfter(-1);
  EXPECT_EQ(r, ABORT);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"out.mid"});
  EXPECT_EQ(Slurp(Path()), "an older file");
  EXPECT_EQ(WriteMIDIbyte(date, 0x80), OK);   // closed: the rest of the performance writes nothing
  // Closing at a full disk: no "Closed" message, and nothing under the name.
  Open(0, "late.mid");
  Note(0, 10, 60);
  ShowMessage(0, wMessage, "");
  plat::FailWritesAfter(0);
  EXPECT_EQ(CloseMIDIFile(), OK);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Disk full");
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"out.mid"});
}

TEST_F(MidiFileTest, ALongPerformancePatchesItsLengthInTheFile) {
  // More than the output buffer holds: the track length is written back into the file.
  Open(1);
  for (int32_t i = 0; i < 20000; ++i) Note(10 * i, 10 * i + 5, 60 + i % 12);
  const std::string file = Closed();
  const std::size_t second = file.find("MTrk", 14 + 8);
  ASSERT_NE(second, std::string::npos);
  const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(file[i])); };
  const std::size_t length = at(second + 4) << 24 | at(second + 5) << 16 | at(second + 6) << 8 | at(second + 7);
  EXPECT_EQ(second + 8 + length, file.size());
  NEEDS_MIDO();
  const std::string listing = Listing(Path());
  EXPECT_NE(listing.find("199995 199995.000 note_off channel=0 note=67 velocity=0\n"
                         "199995 199995.000 meta end_of_track\n"),
            std::string::npos)
      << listing.substr(0, 200);
}

}  // namespace
