// The bytes of a standard MIDI file as the encoder makes them in memory, with no
// dialog and no file: every byte group annotated. The writer's tests read the
// files it writes back through an independent reader.

#include <cstdio>
#include <string>
#include <vector>

#include "core/return_code.h"
#include "soundobjects/midi_file_encoder.h"
#include "tests/support/qm_test.h"

namespace {

using Bytes = std::vector<int>;

std::string Hex(const std::vector<unsigned char>& bytes, std::size_t from = 0) {
  std::string s;
  char pair[4];
  for (std::size_t i = from; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02X ", bytes[i]);
    s += pair;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

std::string Hex(const Bytes& bytes) {
  std::vector<unsigned char> b;
  for (const int x : bytes) b.push_back(static_cast<unsigned char>(x));
  return Hex(b);
}

// A memory sink that counts how it was asked to mend what it took, and can refuse.
class CountingSink : public MIDIfileMemorySink {
 public:
  ReturnCode Append(const unsigned char* b, int32_t n, MIDIfilePart part) override {
    ++appends;
    if (refuseAfter >= 0 && static_cast<int32_t>(bytes.size()) + n > refuseAfter) {
      refused = part;
      return ABORT;
    }
    return MIDIfileMemorySink::Append(b, n, part);
  }
  ReturnCode Overwrite(int32_t pos, const unsigned char* b, int32_t n) override {
    ++overwrites;
    return MIDIfileMemorySink::Overwrite(pos, b, n);
  }
  ReturnCode Cut(int32_t pos) override {
    ++cuts;
    return MIDIfileMemorySink::Cut(pos);
  }
  int appends = 0, overwrites = 0, cuts = 0;
  int32_t refuseAfter = -1;   // bytes it takes before refusing, -1 all
  MIDIfilePart refused = MIDIfilePart::Cut;
};

class MidiFileEncoderTest : public QmTest {
 protected:
  void TearDown() override {
    encoder.Reset();
    QmTest::TearDown();
  }
  void Send(int32_t date, const Bytes& bytes) {
    for (const int b : bytes) ASSERT_EQ(encoder.TakeByte(date, b), OK) << "byte " << b << " at " << date;
  }
  void Note(int32_t on, int32_t off, int key) {
    Send(on, {0x90, key, 64});
    Send(off, {0x80, key, 0});
  }
  // The file's bytes once it is finished.
  const std::vector<unsigned char>& Finished() {
    EXPECT_EQ(encoder.Finish(), OK);
    EXPECT_FALSE(encoder.Open());
    return sink.bytes;
  }

  CountingSink sink;
  MIDIfileEncoder encoder;
};

constexpr std::size_t kType0Head = 14 + 8 + 21;   // header, track head, meta events

TEST_F(MidiFileEncoderTest, AType0FileOfOneNote) {
  ASSERT_EQ(encoder.Begin(&sink, 0, 1000), OK);
  EXPECT_EQ(sink.bytes.size(), kType0Head);   // the head reaches the sink at once
  Note(0, 500, 60);
  const Bytes expected = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,   // "MThd", 6 bytes follow
      0x00, 0x00, 0x00, 0x01, 0x03, 0xE8,               // type 0, one track, 1000 ticks per beat
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x22,   // "MTrk", 34 bytes follow
      0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08,   // time signature 1/4, 24 clocks, 8 32nds
      0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,         // tempo: 1,000,000 µs per beat
      0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,               // key signature: C major
      0x00, 0x90, 0x3C, 0x40,                           // the note at 0
      0x83, 0x74, 0x80, 0x3C, 0x00,                     // its end 500 ms later
      0x00, 0xFF, 0x2F, 0x00};                          // end of track
  EXPECT_EQ(Hex(Finished()), Hex(expected));
}

TEST_F(MidiFileEncoderTest, FilesOfTypes1And2BeginWithATrackOfMetaEventsAlone) {
  ASSERT_EQ(encoder.Begin(&sink, 2, 500), OK);
  Note(0, 10, 60);
  ASSERT_EQ(encoder.NextTrack(857), OK);
  Note(0, 20, 62);
  ASSERT_EQ(encoder.NextTrack(857), OK);   // nothing reaches this one: it is cut off
  const Bytes expected = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,
      0x00, 0x02, 0x00, 0x03, 0x01, 0xF4,               // type 2, three tracks, 500 ticks per beat
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x19,   // 25 bytes: the meta events, the end
      0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08,
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,         // 500,000 µs per beat
      0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0C,   // the first item, without meta events
      0x00, 0x90, 0x3C, 0x40, 0x0A, 0x80, 0x3C, 0x00,
      0x00, 0xFF, 0x2F, 0x00,
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x21,   // the next, with meta events at the
      0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08,   // metronome of its time
      0x00, 0xFF, 0x51, 0x03, 0x0D, 0x13, 0xA8,         // 857,000 µs per beat
      0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x3E, 0x40, 0x14, 0x80, 0x3E, 0x00,
      0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(Hex(Finished()), Hex(expected));
}

TEST_F(MidiFileEncoderTest, OnlyChannelMessagesAndFramedSystemExclusiveAreWritten) {
  ASSERT_EQ(encoder.Begin(&sink, 0, 1000), OK);
  Send(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});   // system exclusive
  Send(10, {0x90, 0x3C, 0xF8, 0x40});               // a clock byte in the middle of a note
  Send(20, {0x3E, 0x41});                           // data bytes after a complete message repeat its status
  Send(30, {0xF2});                                 // song position: not written, nor its data bytes
  EXPECT_EQ(encoder.TakeByte(30, 0x10), NO);
  EXPECT_EQ(encoder.TakeByte(30, 0x20), NO);
  Send(40, {0x90, 0x40});                           // a message cut short by the next status
  Send(50, {0x80, 0x3C, 0x00});
  Send(60, {0xF0, 0x01, 0x02});                     // a system exclusive ended by a status byte
  Send(70, {0xB0, 0x07, 0x64, 0xFE, 0xF7});         // active sensing, and an F7 with nothing to end
  Send(80, {0xC0, 0x05, 0xE0, 0x00, 0x40, 0xD0, 0x30});
  EXPECT_EQ(Hex(Finished(), kType0Head),
            "00 F0 05 7E 7F 09 01 F7 "      // F0, the length of what follows it, the bytes, F7
            "0A 90 3C 40 0A 90 3E 41 "      // both notes with their status byte
            "1E 80 3C 00 "                  // the cut message is dropped
            "0A F0 03 01 02 F7 0A B0 07 64 "
            "0A C0 05 00 E0 00 40 00 D0 30 "
            "00 FF 2F 00");
}

TEST_F(MidiFileEncoderTest, ADataByteWithNoStatusBeforeItIsDropped) {
  ASSERT_EQ(encoder.Begin(&sink, 0, 1000), OK);
  EXPECT_EQ(encoder.TakeByte(0, 0x3C), NO);
  Send(0, {0xF1});   // after a system common byte, data bytes have no status to repeat
  EXPECT_EQ(encoder.TakeByte(0, 0x10), NO);
  EXPECT_EQ(Hex(Finished(), kType0Head), "00 FF 2F 00");
}

TEST_F(MidiFileEncoderTest, DeltaTimesAreVariableLengthNumbers) {
  const struct {
    int32_t delta;
    const char* bytes;
  } cases[] = {
      {0, "00"},           {127, "7F"},          {128, "81 00"},           {16383, "FF 7F"},
      {16384, "81 80 00"}, {2097151, "FF FF 7F"}, {2097152, "81 80 80 00"}, {268435455, "FF FF FF 7F"},
  };
  for (const auto& c : cases) {
    CountingSink file;
    ASSERT_EQ(encoder.Begin(&file, 0, 1000), OK);
    encoder.WriteMessage(0, 0xC0, 0, 0);
    encoder.WriteMessage(c.delta, 0xC0, 1, 0);
    ASSERT_EQ(encoder.Finish(), OK);
    EXPECT_EQ(Hex(file.bytes, kType0Head), std::string("00 C0 00 ") + c.bytes + " C0 01 00 FF 2F 00") << c.delta;
  }
  // A date earlier than the one before follows it at once and dates the next ones.
  ASSERT_EQ(encoder.Begin(&sink, 0, 1000), OK);
  encoder.WriteMessage(100, 0xC0, 0, 0);
  encoder.WriteMessage(95, 0xC0, 1, 0);
  encoder.WriteMessage(100, 0xC0, 2, 0);
  EXPECT_EQ(Hex(Finished(), kType0Head), "00 C0 00 00 C0 01 05 C0 02 00 FF 2F 00");
}

TEST_F(MidiFileEncoderTest, TheRestsThatBeginAndEndAnItemAreKept) {
  ASSERT_EQ(encoder.Begin(&sink, 0, 1000), OK);
  encoder.StartItem(700);   // an item whose date 0 is 700 ms on the performance's clock
  Note(1700, 2700, 60);     // after a rest of a beat
  encoder.EndItem(3700);    // and followed by one
  EXPECT_EQ(encoder.LastDate(), 3700);
  encoder.StartItem(0);     // the next item, on a restarted clock
  Note(0, 500, 62);
  encoder.EndItem(500);
  EXPECT_EQ(Hex(Finished(), kType0Head),
            "87 68 90 3C 40 87 68 80 3C 00 "   // 1000 ms of rest, the note of 1000 ms
            "87 68 90 3E 40 83 74 80 3E 00 "   // the rest that ended the first item, the second note
            "00 FF 2F 00");
  // A track that ends on a rest ends at the item's end.
  sink.bytes.clear();
  ASSERT_EQ(encoder.Begin(&sink, 2, 1000), OK);
  const std::size_t head = sink.bytes.size() - 8;   // the head of the track the item goes to
  encoder.StartItem(0);
  Note(0, 1000, 60);
  encoder.EndItem(3000);
  ASSERT_EQ(encoder.NextTrack(1000), OK);
  EXPECT_EQ(Hex(Finished(), head), "4D 54 72 6B 00 00 00 0E 00 90 3C 40 87 68 80 3C 00 "
                                   "8F 50 FF 2F 00");   // the end 2000 ms after the last note
}

TEST_F(MidiFileEncoderTest, ABufferSmallerThanTheFileMendsWhatTheSinkTookAlready) {
  const auto encode = [](MIDIfileEncoder& e, MIDIfileSink& s) {
    ASSERT_EQ(e.Begin(&s, 2, 1000), OK);
    for (int i = 0; i < 50; ++i) {
      const Bytes note = {0x90, 60 + i % 12, 64};
      for (const int b : note) ASSERT_EQ(e.TakeByte(10 * i, b), OK);
    }
    const Bytes sysex = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0xF7};
    for (const int b : sysex) ASSERT_EQ(e.TakeByte(500, b), OK);
    ASSERT_EQ(e.NextTrack(1000), OK);
    ASSERT_EQ(e.NextTrack(1000), OK);   // nothing reaches the tracks opened now: they are cut off
    ASSERT_EQ(e.Finish(), OK);
  };
  CountingSink whole;
  {
    MIDIfileEncoder big;
    encode(big, whole);
  }
  MIDIfileEncoder small(16);
  encode(small, sink);
  EXPECT_EQ(Hex(sink.bytes), Hex(whole.bytes));
  // The lengths and the count are mended in what the sink took once it took them; the
  // empty track is cut off in the buffer while it is still there.
  EXPECT_GT(sink.overwrites, whole.overwrites);
  EXPECT_EQ(whole.cuts, 0);
  EXPECT_GT(sink.cuts, 0);
}

TEST_F(MidiFileEncoderTest, ASinkThatRefusesEndsTheFileWithWhatItWasTaking) {
  sink.refuseAfter = 10;   // not even the header
  EXPECT_EQ(encoder.Begin(&sink, 0, 1000), ABORT);
  EXPECT_EQ(sink.refused, MIDIfilePart::Message);
  MIDIfileEncoder small(8);
  CountingSink later;
  ASSERT_EQ(small.Begin(&later, 0, 1000), OK);
  later.refuseAfter = static_cast<int32_t>(later.bytes.size());
  ReturnCode r = OK;
  for (int i = 0; i < 10 && r == OK; ++i) {
    for (const int b : {0x90, 60, 64})
      if (r == OK) r = small.TakeByte(10 * i, b);
  }
  EXPECT_EQ(r, ABORT);
  EXPECT_EQ(later.refused, MIDIfilePart::Message);
  small.Reset();
}

TEST_F(MidiFileEncoderTest, TheDivisionIsTheBeatInMillisecondsWithinWhatTheTempoHolds) {
  EXPECT_EQ(MIDIfileDivision(0., 1.), 1000);      // no metronome: a beat of a second
  EXPECT_EQ(MIDIfileDivision(1., 2.), 500);       // mm 120
  EXPECT_EQ(MIDIfileDivision(6., 7.), 857);       // mm 70
  EXPECT_EQ(MIDIfileDivision(100., 1.), 16777);   // the tempo's three bytes hold 16,777,000 µs
  EXPECT_EQ(MIDIfileDivision(1., 100000.), 1);
}

}  // namespace
