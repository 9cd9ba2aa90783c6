#pragma once
// The bytes of a standard MIDI file, made in memory by code that knows no dialog and
// no file: the writer (soundobjects/midi_file_writer.h) holds the save dialog, the
// file and its name. The encoder gathers the bytes in a buffer of its own; a sink
// takes them when the buffer is full and when the file ends, and mends what it took
// earlier when the encoder asks: the length of a track and the track count, known
// only at the end, and a track cut off because no event reached it. The encoder reads
// and sets no global: what it knows of the file is its own.
//
// Words used here: a date is a performance date in ms, and one tick is one ms (the
// division is the beat in ms, the tempo the beat in µs), so a delta time is the
// difference of two dates. A track is one "MTrk" chunk; the open track is the one
// events go to. An item is one performance into the file: its events are dated from
// its origin, and its end holds the track until then, so that the rests that begin
// and end an item are kept. Told nothing of items, the encoder gives the first event
// of a track the delta 0 and lets the next item's events follow the last event at
// once, since they are earlier.
//
// The file: the header chunk (14 bytes: "MThd", 6, the format, the track count, the
// division), then the tracks, each "MTrk", its length and its events, the last one
// the end of the track. A track of meta events begins with a time signature of 1/4,
// the tempo and a key signature of C major (21 bytes). An event is its delta time as
// a variable-length number (7 bits a byte, the highest group first, bit 7 set on
// every byte but the last; at most four bytes, so deltas are held to 2^28 - 1), then
// the event's bytes. A channel message always carries its status byte in the file:
// no running status is written, while data bytes that come after a complete message
// repeat its status, as a device reads running status. A system exclusive message is
// F0, its length (the bytes after F0, F7 included) as a variable-length number, its
// bytes and F7. System common and real-time bytes are not written.

#include <array>
#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/return_code.h"

// What was being written when the sink refused bytes; the writer tells the failure by it.
enum class MIDIfilePart { Delta, Message, Length, Cut };

// Where the encoder's bytes go. Positions count the bytes taken from the first one.
class MIDIfileSink {
 public:
  virtual ~MIDIfileSink() = default;
  // Takes n bytes after those taken before. OK, or ABORT when they could not be taken.
  virtual ReturnCode Append(const unsigned char* bytes, int32_t n, MIDIfilePart part) = 0;
  // Replaces n bytes taken before, from pos on. OK or ABORT.
  virtual ReturnCode Overwrite(int32_t pos, const unsigned char* bytes, int32_t n) = 0;
  // Drops every byte taken from pos on. OK or ABORT.
  virtual ReturnCode Cut(int32_t pos) = 0;
};

// A sink that keeps every byte in memory: the whole file, for the tests and for a
// caller that wants the file's bytes before writing them anywhere. One file a sink:
// positions count from its first byte.
class MIDIfileMemorySink : public MIDIfileSink {
 public:
  ReturnCode Append(const unsigned char* bytes, int32_t n, MIDIfilePart part) override;
  ReturnCode Overwrite(int32_t pos, const unsigned char* bytes, int32_t n) override;
  ReturnCode Cut(int32_t pos) override;
  std::vector<unsigned char> bytes;
};

// Ticks per beat of a file at the metronome pclock/qclock (a beat lasts pclock/qclock
// seconds; pclock 0 or less: no metronome, a beat of a second): the beat in ms, held
// to 1..16777 so that the tempo (1000 x the division, in µs) fits its three bytes.
int32_t MIDIfileDivision(double pclock, double qclock);

class MIDIfileEncoder {
 public:
  static constexpr int32_t kBufferSize = 1 << 16;   // bytes held before the sink takes them
  static constexpr int32_t kTrackCountPos = 10;     // of the header's two bytes of track count
  static constexpr int32_t kMetaLength = 21;        // the three meta events that begin a track

  // The buffer holds bufferSize bytes (8 to kBufferSize). The memory layer's block of a
  // system exclusive message is freed by Finish and Reset, not by the destructor.
  explicit MIDIfileEncoder(int32_t bufferSize = kBufferSize);
  MIDIfileEncoder(const MIDIfileEncoder&) = delete;
  MIDIfileEncoder& operator=(const MIDIfileEncoder&) = delete;

  // Begins a file of format type (0, 1 or 2) into sink: the header, counting one
  // track, and the track of meta events; types 1 and 2 end it at once and open the
  // track the events go to. The bytes are handed to the sink at once, so that a sink
  // that takes nothing is known now. OK, or ABORT when the sink refused them.
  ReturnCode Begin(MIDIfileSink* sink, int type, int32_t division);
  // Ends the file: the message being gathered, the open track (a track of a file of
  // more than one that no event reached is cut off and not counted), the track count,
  // and every byte handed to the sink. OK or ABORT. The encoder is then idle.
  ReturnCode Finish();
  // Ends the open track and opens the next one, which begins with the meta events.
  // OK or ABORT.
  ReturnCode NextTrack(int32_t division);
  // Forgets the file, after a failure or at its end; the sink is not called again.
  void Reset();
  // Back to a new encoder's state after the memory layer released every block (start-up).
  void Restart();

  // One byte of a message sent at date, status byte first. OK; NO for a data byte
  // that no status byte precedes (dropped); ABORT when the sink failed.
  ReturnCode TakeByte(int32_t date, int byte);
  // What a status byte would end: a system exclusive message is written, an
  // incomplete channel message dropped. OK or ABORT.
  ReturnCode EndPendingMessage();
  // A channel message of the encoder's caller, apart from the bytes being sent: the
  // status, then one or two data bytes as the status says. OK or ABORT.
  ReturnCode WriteMessage(int32_t date, int status, int data1, int data2);

  // An item begins whose events are dated from origin (ms, 0 or more): its first
  // event follows the end of the item before it in the open track, or the track's
  // start, by its date less origin.
  void StartItem(int32_t origin);
  // The item ends at date end: what comes next in the track (the next item, the
  // fade-out, the end of the track) comes after that date, not after the last event.
  void EndItem(int32_t end);
  // The date that the next event follows: the last event's, or the end of the item
  // told last when it came later; 0 before anything was dated in the track.
  int32_t LastDate() const;

  bool Open() const { return sink_ != nullptr; }
  int32_t Tracks() const { return MIDIfileTrackNumber; }   // tracks so far, the open one included
  bool TrackEmpty() const { return MIDIfileTrackEmpty != 0; }

 private:
  ReturnCode Put(const unsigned char* p, int32_t n, MIDIfilePart part);
  ReturnCode Flush(MIDIfilePart part);
  ReturnCode PatchAt(int32_t pos, const unsigned char* b, int32_t n);
  ReturnCode CutAt(int32_t pos);
  ReturnCode WriteVarLen(int64_t value);
  ReturnCode WriteMetaEvents(int32_t division);
  ReturnCode OpenTrack(bool withMeta, int32_t division);
  ReturnCode CloseTrack();
  ReturnCode WriteChannelMessage(int32_t date, uint32_t message, int count);
  ReturnCode TakeStatus(int32_t date, int byte);
  ReturnCode TakeData(int32_t date, int byte);
  ReturnCode EndSysex();
  void AppendSysex(int byte);
  int64_t DeltaTo(int32_t date);
  int32_t Position() const { return flushed_ + used_; }
  void ResetMessage();

  MIDIfileSink* sink_ = nullptr;
  std::array<unsigned char, kBufferSize> buffer_;
  int32_t size_;          // bytes of the buffer used before the sink takes them
  int32_t used_ = 0;      // bytes in the buffer
  int32_t flushed_ = 0;   // bytes the sink took, before buffer_[0]

  int32_t MIDIfileTrackNumber = 0;   // tracks written so far, the open one included
  int MIDIfileTrackEmpty = 1;        // 1 while no event reached the open track
  int32_t MIDItracklength = 0;       // bytes of the open track after its length field
  int32_t MidiLen_pos = 0;           // position of the open track's length field
  int32_t trackStart_ = 0;           // position of the open track's "MTrk"
  uint32_t Midi_msg = 0;             // the channel message being gathered: status in bits
                                     // 0-7, data bytes in 8-15 and 16-23
  int32_t MIDIbytestate = 0;         // bytes held in Midi_msg (0 none)
  int32_t messageDate_ = 0;          // date of the message in Midi_msg
  int runningStatus_ = 0;            // status that data bytes after a complete message repeat
  int32_t OldMIDIfileTime = -1;      // date the next delta counts from, -1 none yet in the track
  int64_t rest_ = 0;                 // ms of an item's end still to pass before the next event

  // A system exclusive message being gathered, from F0 to F7 excluded.
  bool inSysex_ = false;
  int32_t sysexDate_ = 0;
  int32_t sysexLength_ = 0;
  Hdl<unsigned char> sysexBytes_ = nullptr;
};

// ---------------------------------------------------------------------------
// The path of every byte, inline so that the writer's byte sink makes one call a
// message, not one a byte.

// The data bytes that follow a channel status: one for a program change or channel
// pressure, else two.
inline int MIDIfileDataBytes(int status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

inline ReturnCode MIDIfileEncoder::TakeByte(int32_t date, int byte) {
  if (sink_ == nullptr || byte < 0 || byte > 0xFF) return OK;
  // Real-time bytes have no place in a file, and they interrupt no message.
  if (byte >= 0xF8) return OK;
  return (byte & 0x80) != 0 ? TakeStatus(date, byte) : TakeData(date, byte);
}

inline ReturnCode MIDIfileEncoder::EndPendingMessage() {
  Midi_msg = 0;
  MIDIbytestate = 0;
  return inSysex_ ? EndSysex() : OK;
}

inline ReturnCode MIDIfileEncoder::TakeStatus(int32_t date, int byte) {
  if (EndPendingMessage() != OK) return ABORT;
  if (byte == 0xF0) {
    inSysex_ = true;
    sysexDate_ = date;
    sysexLength_ = 0;
    runningStatus_ = 0;
  } else if (byte >= 0xF0) {
    runningStatus_ = 0;   // system common bytes are not written, and their data bytes with them
  } else {
    Midi_msg = static_cast<uint32_t>(byte);
    MIDIbytestate = 1;
    messageDate_ = date;
    runningStatus_ = byte;
  }
  return OK;
}

inline ReturnCode MIDIfileEncoder::TakeData(int32_t date, int byte) {
  if (inSysex_) {
    AppendSysex(byte);
    return OK;
  }
  if (MIDIbytestate == 0) {
    if (runningStatus_ == 0) return NO;
    Midi_msg = static_cast<uint32_t>(runningStatus_);
    MIDIbytestate = 1;
    messageDate_ = date;
  }
  Midi_msg |= static_cast<uint32_t>(byte) << (8 * MIDIbytestate);
  ++MIDIbytestate;
  const int status = static_cast<int>(Midi_msg & 0xFF);
  if (MIDIbytestate < 1 + MIDIfileDataBytes(status)) return OK;
  const uint32_t message = Midi_msg;
  const int count = MIDIbytestate;
  Midi_msg = 0;
  MIDIbytestate = 0;
  return WriteChannelMessage(messageDate_, message, count);
}
