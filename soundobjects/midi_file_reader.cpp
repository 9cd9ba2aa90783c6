#include "soundobjects/midi_file_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <queue>

#include "core/memory.h"
#include "midi/midi_filters.h"
#include "platform/macroman.h"

namespace {

constexpr int kMetaEvent = 0xFF, kEndOfTrack = 0x2F, kTempo = 0x51;
constexpr std::size_t kChunkHead = 8, kHeaderChunk = 14;
constexpr int64_t kMaxDate = std::numeric_limits<int32_t>::max();

// Why a track could not be read to its end.
enum class TrackFault {
  None,
  EndOfFile,        // the file ends inside the track
  PastChunk,        // an event goes on beyond the chunk's length
  MissingEnd,       // the chunk's bytes were read without an end of track
  EarlyEnd,         // the end of track comes before the chunk's length
  EndLength,        // an end of track whose length is not 0
  MetaPastChunk,    // a meta event longer than what the chunk has left
  SysexPastChunk,   // system exclusive data longer than what the chunk has left
  SysexEndOfFile,   // the file ends inside system exclusive data
  VarLenTooLong,    // a variable-length number of more than four bytes
  NoStatus,         // a data byte with no status running
  StatusAsData      // a status byte where a message's data byte belongs
};

// The bytes a message of status takes, its status included; 0 for the statuses
// stored with the data bytes that follow them (F1, F4, F5, F8, F9, FD) and for
// those that are not messages (F0, F7, FF).
struct MessageLengths {
  std::array<uint8_t, 256> length{};
  MessageLengths() {
    for (int s = 0x80; s < 0x100; ++s) {
      if (ChannelEvent(s) || s == 0xF2 || s == 0xF3)
        length[static_cast<std::size_t>(s)] = static_cast<uint8_t>(ThreeByteEvent(s) ? 3 : 2);
    }
    for (const int s : {0xF6, 0xFA, 0xFB, 0xFC, 0xFE}) length[static_cast<std::size_t>(s)] = 1;
  }
};
const MessageLengths kLengths;

bool IsUnlisted(int status) {
  return status == 0xF1 || status == 0xF4 || status == 0xF5 || status == 0xF8 || status == 0xF9 || status == 0xFD;
}

// Walks the events of one track chunk, handing each message and each tempo to the
// visitor: v.Message(tick, bytes, n) and v.Tempo(tick, tempo). whole: the chunk has
// all the bytes its length tells (else the file ended first). The fault, and in
// *size a length that goes with it.
template <class Visitor>
TrackFault WalkTrack(ByteCursor track, bool whole, Visitor& v, std::size_t* where, int64_t* size) {
  uint64_t tick = 0;
  int running = 0;
  int32_t ignored = 0;
  const auto ended = [&]() { return whole ? TrackFault::PastChunk : TrackFault::EndOfFile; };
  for (;;) {
    *where = track.Position();
    if (track.AtEnd()) return whole ? TrackFault::MissingEnd : TrackFault::EndOfFile;
    int ok = 1;
    const int32_t delta = ReadVarLen(track, &ok, &ignored);
    if (ok < 0) return TrackFault::VarLenTooLong;
    if (ok == 0) return ended();
    tick += static_cast<uint32_t>(delta);
    uint8_t b = 0;
    if (!track.Byte(&b)) return ended();
    if (b == kMetaEvent) {
      uint8_t type = 0;
      if (!track.Byte(&type)) return ended();
      const int32_t length = ReadVarLen(track, &ok, &ignored);
      if (ok < 0) return TrackFault::VarLenTooLong;
      if (ok == 0) return ended();
      *size = length;
      if (static_cast<std::size_t>(length) > track.Remaining()) return whole ? TrackFault::MetaPastChunk : TrackFault::EndOfFile;
      if (type == kEndOfTrack) {
        if (length != 0) return TrackFault::EndLength;
        *where = track.Position();
        if (!track.AtEnd() || !whole) return TrackFault::EarlyEnd;
        return TrackFault::None;
      }
      const unsigned char* data = nullptr;
      track.Bytes(static_cast<std::size_t>(length), &data);
      if (type == kTempo && length == 3) v.Tempo(tick, (data[0] << 16) | (data[1] << 8) | data[2]);
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      const int32_t length = ReadVarLen(track, &ok, &ignored);
      if (ok < 0) return TrackFault::VarLenTooLong;
      if (ok == 0) return whole ? TrackFault::PastChunk : TrackFault::SysexEndOfFile;
      *size = length;
      if (!track.Skip(static_cast<std::size_t>(length)))
        return whole ? TrackFault::SysexPastChunk : TrackFault::SysexEndOfFile;
      continue;
    }
    unsigned char message[3];
    int n = 0;
    int status = b;
    if (b < 0x80) {
      if (running == 0) return TrackFault::NoStatus;
      status = running;
      message[n++] = static_cast<unsigned char>(status);
      message[n++] = b;
    } else {
      message[n++] = b;
    }
    const int length = kLengths.length[static_cast<std::size_t>(status)];
    if (length > 0) {
      while (n < length) {
        if (!track.Byte(&b)) return ended();
        if (b >= 0x80) {
          *size = b;
          return TrackFault::StatusAsData;
        }
        message[n++] = b;
      }
      if (status < 0xF0 || status == 0xF2 || status == 0xF3) running = status;
    } else {
      // A status byte that has no place in a file, kept with the data bytes that
      // follow it, as many as the running message would have.
      const int expected = running != 0 ? kLengths.length[static_cast<std::size_t>(running)] : 2;
      uint8_t next = 0;
      while (n < expected && track.Peek(&next) && next < 0x80) {
        track.Byte(&next);
        message[n++] = next;
      }
    }
    v.Message(tick, message, n);
  }
}

// The survey's visitor: counts the records, notes the channels and the tempi.
struct Counter {
  MIDIfileSurvey* survey;
  int32_t track;
  int64_t records = 0;
  uint64_t lastTick = 0;
  void Message(uint64_t tick, const unsigned char* m, int n) {
    records += n;
    lastTick = tick;
    const int status = m[0];
    if (status < 0xF0 && (status & 0x0F) != 0) survey->otherChannels = true;
    if (IsUnlisted(status)) survey->unknownBytes.push_back(static_cast<uint8_t>(status));
  }
  void Tempo(uint64_t tick, int tempo) {
    lastTick = std::max(lastTick, tick);
    if (survey->tempoFound) {
      // The same tempo again changes nothing.
      if (tempo != survey->tempo) ++survey->ignoredTempi;
      return;
    }
    survey->tempoFound = true;
    survey->tempo = tempo;
    survey->tempoTrack = track;
    survey->tempoTick = tick;
  }
};

std::string Formatted(const char* format, long long value, long long other = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, value, other);
  return text;
}

std::string FaultReason(TrackFault fault, int64_t size) {
  switch (fault) {
    case TrackFault::EndOfFile: return "Unexpected end of file…"_mr;
    case TrackFault::PastChunk: return "An event goes on beyond the end of the track chunk: its length is wrong…"_mr;
    case TrackFault::MissingEnd: return "Missing ‘End of track’ meta-event. May be this file is still open for writing?"_mr;
    case TrackFault::EarlyEnd:
      return "‘End of track’ meta-event before the end of the track chunk: its length is wrong…"_mr;
    case TrackFault::EndLength: return Formatted("‘End of track’ meta-event of length %lld instead of 0…"_mr, size);
    case TrackFault::MetaPastChunk:
      return Formatted("Meta-event of %lld bytes, longer than what remains of the track chunk…"_mr, size);
    case TrackFault::SysexPastChunk:
      return Formatted("System-exclusive code of %lld bytes, longer than what remains of the track chunk…"_mr, size);
    case TrackFault::SysexEndOfFile: return "Unexpected end of file while reading system-exclusive code…"_mr;
    case TrackFault::VarLenTooLong: return "Variable-length number of more than four bytes…"_mr;
    case TrackFault::NoStatus: return "Data byte without a status byte…"_mr;
    case TrackFault::StatusAsData: return Formatted("Status byte %lld where a data byte is expected…"_mr, size);
    case TrackFault::None: break;
  }
  return "";
}

void Refuse(MIDIfileSurvey* s, MIDIfileGrade grade, std::string reason) {
  s->grade = grade;
  s->reason = std::move(reason);
}

// Ticks to ms in 64 bits when they fit, which they do but for absurd files.
int64_t TicksToMs(uint64_t ticks, uint64_t tempo, uint64_t division) {
  const uint64_t divisor = division * 1000u;
  if (tempo == 0 || ticks <= std::numeric_limits<uint64_t>::max() / tempo) return static_cast<int64_t>(ticks * tempo / divisor);
  const unsigned __int128 product = static_cast<unsigned __int128>(ticks) * tempo / divisor;
  return product > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(product);
}

}  // namespace

int32_t ReadVarLen(ByteCursor& cursor, int* ok, int32_t* count) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!cursor.Byte(&b)) {
      *ok = 0;
      return static_cast<int32_t>(value);
    }
    ++*count;
    value = (value << 7) | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      *ok = 1;
      return static_cast<int32_t>(value);
    }
  }
  *ok = -1;
  return static_cast<int32_t>(value);
}

int32_t MIDIfileSurvey::Records() const {
  int64_t n = 0;
  for (const MIDIfileTrackSurvey& t : tracks) n += t.records;
  return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n);
}

int64_t MIDIfileDate(const MIDIfileSurvey& s, uint64_t tick) {
  if (s.division <= 0) return std::numeric_limits<int64_t>::max();
  const uint64_t division = static_cast<uint64_t>(s.division);
  if (!s.tempoFound || tick < s.tempoTick) return TicksToMs(tick, kDefaultMIDItempo, division);
  // The ticks before the tempo at the standard tempo, those after at the file's, in one
  // sum of µs so that nothing is cut before the end: in 64 bits while it fits (ticks
  // below 2^38, a tempo below 2^24), else in 128.
  constexpr uint64_t kFits = uint64_t{1} << 38;
  if (tick < kFits) {
    const uint64_t us64 = s.tempoTick * kDefaultMIDItempo + (tick - s.tempoTick) * static_cast<uint32_t>(s.tempo);
    return static_cast<int64_t>(us64 / (division * 1000u));
  }
  const unsigned __int128 us = static_cast<unsigned __int128>(s.tempoTick) * kDefaultMIDItempo +
                               static_cast<unsigned __int128>(tick - s.tempoTick) * static_cast<uint32_t>(s.tempo);
  const unsigned __int128 ms = us / (static_cast<unsigned __int128>(division) * 1000u);
  return ms > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                  : static_cast<int64_t>(ms);
}

void SurveyMIDIfile(const unsigned char* bytes, std::size_t n, MIDIfileSurvey* s) {
  *s = MIDIfileSurvey{};
  ByteCursor file(bytes, n);
  const unsigned char* head = nullptr;
  if (file.Remaining() >= 4 && std::memcmp(bytes, "MThd", 4) != 0) return Refuse(s, MIDIfileGrade::Invalid, "‘MThd’ not found…"_mr);
  if (!file.Bytes(kHeaderChunk, &head)) return Refuse(s, MIDIfileGrade::Invalid, "Unexpected end of file…"_mr);
  const uint32_t length = (uint32_t{head[4]} << 24) | (uint32_t{head[5]} << 16) | (uint32_t{head[6]} << 8) | head[7];
  if (length != 6) return Refuse(s, MIDIfileGrade::Invalid, Formatted("Header chunk of length %lld instead of 6…"_mr, length));
  if (head[8] != 0 || head[9] > 2) return Refuse(s, MIDIfileGrade::Invalid, "Format > 2");
  s->format = head[9];
  s->tracksInHeader = (head[10] << 8) | head[11];
  const int division = (head[12] << 8) | head[13];
  if (division == 0) return Refuse(s, MIDIfileGrade::Invalid, "Division of 0 ticks per quarter note…"_mr);
  if (division & 0x8000) return Refuse(s, MIDIfileGrade::Invalid, "This version reads no file timed in SMPTE frames…"_mr);
  s->division = division;
  s->tracksToRead = s->format == 2 ? std::min(s->tracksInHeader, kMaxType2Tracks) : s->tracksInHeader;

  int64_t bytesRead = 0;
  for (int32_t t = 0; t < s->tracksToRead; ++t) {
    s->errorTrack = t;
    s->errorByte = static_cast<int32_t>(std::min<int64_t>(bytesRead, std::numeric_limits<int32_t>::max()));
    if (file.AtEnd()) {
      s->errorTrack = -1;
      return Refuse(s, MIDIfileGrade::Incomplete,
                    Formatted("The header counts %lld tracks, the file holds %lld…"_mr, s->tracksInHeader, t));
    }
    const std::size_t chunk = file.Position();
    uint32_t size = 0;
    if (file.Remaining() >= 4 && std::memcmp(bytes + chunk, "MTrk", 4) != 0)
      return Refuse(s, MIDIfileGrade::Incomplete, "‘MTrk’ not found…"_mr);
    if (!file.Skip(4) || !file.BigEndian(4, &size)) return Refuse(s, MIDIfileGrade::Incomplete, "Unexpected end of file…"_mr);
    bool whole = false;
    const std::size_t offset = file.Position();
    ByteCursor track = file.Part(size, &whole);
    Counter counter{s, t};
    std::size_t where = 0;
    int64_t faultSize = 0;
    const TrackFault fault = WalkTrack(track, whole, counter, &where, &faultSize);
    if (fault != TrackFault::None) {
      s->errorByte = static_cast<int32_t>(std::min<int64_t>(bytesRead + static_cast<int64_t>(where),
                                                            std::numeric_limits<int32_t>::max()));
      return Refuse(s, MIDIfileGrade::Incomplete, FaultReason(fault, faultSize));
    }
    if (counter.records > std::numeric_limits<int32_t>::max())
      return Refuse(s, MIDIfileGrade::Incomplete, "Out of memory…"_mr);
    s->tracks.push_back({offset, size, static_cast<int32_t>(counter.records), counter.lastTick});
    bytesRead += size;
    s->bytesRead = static_cast<int32_t>(std::min<int64_t>(bytesRead, std::numeric_limits<int32_t>::max()));
  }
  s->errorTrack = -1;
  s->errorByte = s->bytesRead;
  // Every date must be one that a record holds.
  for (std::size_t t = 0; t < s->tracks.size(); ++t) {
    if (MIDIfileDate(*s, s->tracks[t].lastTick) > kMaxDate) {
      s->errorTrack = static_cast<int32_t>(t);
      return Refuse(s, MIDIfileGrade::Incomplete, Formatted("Event dated beyond %lld ms…"_mr, kMaxDate));
    }
  }
  s->grade = MIDIfileGrade::Validated;
  if (s->format == 2 && s->tracksInHeader > kMaxType2Tracks) s->grade = MIDIfileGrade::Complete;
  if (s->format != 2 && !file.AtEnd()) {
    s->grade = MIDIfileGrade::Complete;
    if (file.Remaining() >= kChunkHead && std::memcmp(bytes + file.Position(), "MTrk", 4) == 0)
      s->notes.push_back(Formatted("This file holds more tracks than its header counts: only the first %lld were read",
                                   s->tracksInHeader));
    else
      s->notes.push_back(Formatted("%lld bytes after the last track of this file were not read", static_cast<long long>(file.Remaining())));
  }
}

ReturnCode ReadMIDItracks(const unsigned char* bytes, std::size_t n, const MIDIfileSurvey& s, int channel,
                          Hdl<MIDIstream>* tracks) {
  *tracks = nullptr;
  if (!s.Takeable()) return ABORT;
  const int32_t count = static_cast<int32_t>(s.tracks.size());
  // At least one stream, so that a file of no track still gives a handle; every one
  // starts empty, as the release reads them all.
  Hdl<MIDIstream> streams = GiveSpaceFor<MIDIstream>(std::max(count, 1));
  if (streams == nullptr) return ABORT;
  for (int32_t t = 0; t < HandleCount(streams); ++t) (*streams)[t] = MIDIstream{0, 0, 1, 1, 1000000, 0, nullptr, 0};
  *tracks = streams;
  // Each message's date once: events on one tick share it.
  struct Filler {
    const MIDIfileSurvey* survey;
    int channel;
    int32_t sequence;
    MIDIcode* out;
    int32_t k = 0;
    uint64_t tick = 0;
    int32_t date = 0;
    void Message(uint64_t at, const unsigned char* m, int len) {
      if (at != tick) {
        tick = at;
        date = static_cast<int32_t>(MIDIfileDate(*survey, at));
      }
      int status = m[0];
      if (channel > 0 && status < 0xF0) status = (status & 0xF0) | (channel - 1);
      out[k++] = MIDIcode{date, status, sequence};
      for (int i = 1; i < len; ++i) out[k++] = MIDIcode{date, m[i], sequence};
    }
    void Tempo(uint64_t, int) {}
  };
  for (int32_t t = 0; t < count; ++t) {
    const MIDIfileTrackSurvey& ts = s.tracks[static_cast<std::size_t>(t)];
    if (ts.offset > n || ts.length > n - ts.offset) {
      ReleaseMIDItracks(tracks);
      return ABORT;
    }
    MIDIstream& st = (**tracks)[t];
    if (ts.records > 0) {
      st.code = GiveSpaceFor<MIDIcode>(ts.records);
      if (st.code == nullptr) {
        ReleaseMIDItracks(tracks);
        return ABORT;
      }
      Filler fill{&s, channel, t, *st.code};
      fill.date = static_cast<int32_t>(MIDIfileDate(s, 0));
      std::size_t where = 0;
      int64_t size = 0;
      ByteCursor track(bytes + ts.offset, ts.length);
      if (WalkTrack(track, true, fill, &where, &size) != TrackFault::None || fill.k != ts.records) {
        ReleaseMIDItracks(tracks);
        return ABORT;
      }
    }
    st.imax = ts.records;
    st.i = 0;
    st.tempo = s.tempo;
  }
  return OK;
}

void ReleaseMIDItracks(Hdl<MIDIstream>* tracks) {
  if (*tracks == nullptr) return;
  const int32_t count = HandleCount(*tracks);
  for (int32_t t = 0; t < count; ++t) MyDisposeHandle(&(**tracks)[t].code);
  MyDisposeHandle(tracks);
}

ReturnCode MergeMIDItracks(Hdl<MIDIstream>* tracks, Hdl<MIDIcode>* code, int32_t* count) {
  *code = nullptr;
  *count = 0;
  if (*tracks == nullptr) return OK;
  const int32_t n = HandleCount(*tracks);
  int64_t total = 0;
  int32_t filled = 0, only = -1;
  for (int32_t t = 0; t < n; ++t) {
    const MIDIstream& st = (**tracks)[t];
    if (st.imax <= 0 || st.code == nullptr) continue;
    total += st.imax;
    ++filled;
    only = t;
  }
  if (total == 0) {
    ReleaseMIDItracks(tracks);
    return OK;
  }
  if (total > std::numeric_limits<int32_t>::max()) {
    ReleaseMIDItracks(tracks);
    return ABORT;
  }
  if (filled == 1) {
    // One track holds every record: its code is the stream's as it stands.
    *code = (**tracks)[only].code;
    (**tracks)[only].code = nullptr;
    *count = static_cast<int32_t>(total);
    ReleaseMIDItracks(tracks);
    return OK;
  }
  Hdl<MIDIcode> merged = GiveSpaceFor<MIDIcode>(total);
  if (merged == nullptr) {
    ReleaseMIDItracks(tracks);
    return ABORT;
  }
  // The earliest next record of all tracks, the lower track first on equal dates:
  // a track's records are in date order, so each message stays whole.
  struct Next {
    int32_t date, track;
    bool operator>(const Next& o) const { return date != o.date ? date > o.date : track > o.track; }
  };
  std::priority_queue<Next, std::vector<Next>, std::greater<Next>> heads;
  for (int32_t t = 0; t < n; ++t) {
    MIDIstream& st = (**tracks)[t];
    st.i = 0;
    if (st.imax > 0 && st.code != nullptr) heads.push({(*st.code)[0].time, t});
  }
  MIDIcode* out = *merged;
  int32_t k = 0;
  while (!heads.empty()) {
    const Next next = heads.top();
    heads.pop();
    MIDIstream& st = (**tracks)[next.track];
    const MIDIcode* in = *st.code;
    // The records of this track up to the next track's head go at once.
    const int32_t limitDate = heads.empty() ? std::numeric_limits<int32_t>::max() : heads.top().date;
    const int32_t limitTrack = heads.empty() ? n : heads.top().track;
    int32_t i = st.i;
    while (i < st.imax && (in[i].time < limitDate || (in[i].time == limitDate && next.track < limitTrack))) out[k++] = in[i++];
    st.i = i;
    if (i < st.imax) heads.push({in[i].time, next.track});
  }
  *code = merged;
  *count = k;
  ReleaseMIDItracks(tracks);
  return OK;
}
