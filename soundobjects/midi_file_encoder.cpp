#include "soundobjects/midi_file_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kMaxVarLen = 0x0FFFFFFF;   // four bytes of seven bits
constexpr int32_t kMinDivision = 1, kMaxDivision = 16777;

constexpr unsigned char header1[] = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00};
constexpr unsigned char MTrk[] = {0x4D, 0x54, 0x72, 0x6B};
constexpr unsigned char time_sig[] = {0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08};
constexpr unsigned char tempo_sig[] = {0x00, 0xFF, 0x51, 0x03};
constexpr unsigned char key_sig[] = {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00};
constexpr unsigned char end_of_track[] = {0xFF, 0x2F, 0x00};   // after its delta time
static_assert(sizeof time_sig + sizeof tempo_sig + 3 + sizeof key_sig == MIDIfileEncoder::kMetaLength);

// Puts value as a variable-length number into b (room for 4 bytes); its byte count.
int VarLen(int64_t value, unsigned char* b) {
  if (value >= 0 && value < 0x80) {
    b[0] = static_cast<unsigned char>(value);
    return 1;
  }
  value = std::clamp<int64_t>(value, 0, kMaxVarLen);
  int n = 0;
  for (int shift = 21; shift > 0; shift -= 7)
    if (value >> shift || n > 0) b[n++] = static_cast<unsigned char>(0x80 | ((value >> shift) & 0x7F));
  b[n++] = static_cast<unsigned char>(value & 0x7F);
  return n;
}

void BigEndian(uint32_t value, unsigned char* b, int n) {
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
}

}  // namespace

ReturnCode MIDIfileMemorySink::Append(const unsigned char* b, int32_t n, MIDIfilePart /*part*/) {
  bytes.insert(bytes.end(), b, b + n);
  return OK;
}

ReturnCode MIDIfileMemorySink::Overwrite(int32_t pos, const unsigned char* b, int32_t n) {
  if (pos < 0 || static_cast<std::size_t>(pos) + static_cast<std::size_t>(n) > bytes.size()) return ABORT;
  std::memcpy(bytes.data() + pos, b, static_cast<std::size_t>(n));
  return OK;
}

ReturnCode MIDIfileMemorySink::Cut(int32_t pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) > bytes.size()) return ABORT;
  bytes.resize(static_cast<std::size_t>(pos));
  return OK;
}

int32_t MIDIfileDivision(double pclock, double qclock) {
  if (!(pclock > 0.)) return 1000;
  const double beat = 1000. * pclock / qclock;   // ms per beat
  if (!(beat < kMaxDivision)) return kMaxDivision;
  if (!(beat >= kMinDivision)) return kMinDivision;
  return static_cast<int32_t>(beat);
}

MIDIfileEncoder::MIDIfileEncoder(int32_t bufferSize) : size_(std::clamp<int32_t>(bufferSize, 8, kBufferSize)) {}

void MIDIfileEncoder::ResetMessage() {
  Midi_msg = 0;
  MIDIbytestate = 0;
  runningStatus_ = 0;
  inSysex_ = false;
  sysexLength_ = 0;
}

void MIDIfileEncoder::Reset() {
  MyDisposeHandle(&sysexBytes_);
  Restart();
}

void MIDIfileEncoder::Restart() {
  sink_ = nullptr;
  used_ = flushed_ = 0;
  MIDIfileTrackNumber = 0;
  MIDIfileTrackEmpty = 1;
  MIDItracklength = 0;
  MidiLen_pos = trackStart_ = 0;
  OldMIDIfileTime = -1;
  rest_ = 0;
  messageDate_ = sysexDate_ = 0;
  ResetMessage();
  sysexBytes_ = nullptr;
}

ReturnCode MIDIfileEncoder::Flush(MIDIfilePart part) {
  if (used_ == 0) return OK;
  const int32_t n = used_;
  used_ = 0;
  flushed_ += n;
  return sink_->Append(buffer_.data(), n, part);
}

ReturnCode MIDIfileEncoder::Put(const unsigned char* p, int32_t n, MIDIfilePart part) {
  const int32_t size = size_;
  if (n <= 8 && n <= size - used_) {
    // The usual case, an event of a few bytes, copied without a call.
    for (int32_t i = 0; i < n; ++i) buffer_[static_cast<std::size_t>(used_ + i)] = p[i];
    used_ += n;
    return OK;
  }
  while (n > 0) {
    if (used_ == size && Flush(part) != OK) return ABORT;
    const int32_t k = std::min(n, size - used_);
    std::memcpy(buffer_.data() + used_, p, static_cast<std::size_t>(k));
    used_ += k;
    p += k;
    n -= k;
  }
  return OK;
}

// Overwrites n bytes put earlier at pos: in the buffer while they are still there.
ReturnCode MIDIfileEncoder::PatchAt(int32_t pos, const unsigned char* b, int32_t n) {
  if (pos >= flushed_ && pos + n <= Position()) {
    std::memcpy(buffer_.data() + (pos - flushed_), b, static_cast<std::size_t>(n));
    return OK;
  }
  if (Flush(MIDIfilePart::Length) != OK) return ABORT;
  return sink_->Overwrite(pos, b, n);
}

// Drops what was put from pos on.
ReturnCode MIDIfileEncoder::CutAt(int32_t pos) {
  if (pos >= flushed_) {
    used_ = pos - flushed_;
    return OK;
  }
  used_ = 0;
  flushed_ = pos;
  return sink_->Cut(pos);
}

ReturnCode MIDIfileEncoder::WriteVarLen(int64_t value) {
  unsigned char b[4];
  const int n = VarLen(value, b);
  MIDItracklength += n;
  return Put(b, n, MIDIfilePart::Delta);
}

ReturnCode MIDIfileEncoder::WriteMetaEvents(int32_t division) {
  unsigned char tempo[3];
  BigEndian(static_cast<uint32_t>(division) * 1000u, tempo, 3);
  if (Put(time_sig, sizeof time_sig, MIDIfilePart::Message) != OK ||
      Put(tempo_sig, sizeof tempo_sig, MIDIfilePart::Message) != OK || Put(tempo, 3, MIDIfilePart::Message) != OK)
    return ABORT;
  return Put(key_sig, sizeof key_sig, MIDIfilePart::Message);
}

// Begins a track chunk whose length is patched when it ends.
ReturnCode MIDIfileEncoder::OpenTrack(bool withMeta, int32_t division) {
  trackStart_ = Position();
  if (Put(MTrk, sizeof MTrk, MIDIfilePart::Length) != OK) return ABORT;
  MidiLen_pos = Position();
  const unsigned char zero[4] = {0, 0, 0, 0};
  if (Put(zero, 4, MIDIfilePart::Length) != OK) return ABORT;
  MIDItracklength = 0;
  if (withMeta) {
    if (WriteMetaEvents(division) != OK) return ABORT;
    MIDItracklength = kMetaLength;
  }
  ResetMessage();
  OldMIDIfileTime = -1;
  rest_ = 0;
  return OK;
}

// Ends the open track: its end event, after the rest of the item told last, and its
// length; a track of a file of more than one that no event reached is taken out and
// not counted.
ReturnCode MIDIfileEncoder::CloseTrack() {
  if (MIDIfileTrackEmpty && MIDIfileTrackNumber > 1) {
    --MIDIfileTrackNumber;
    return CutAt(trackStart_);
  }
  unsigned char end[4 + sizeof end_of_track];
  const int n = VarLen(rest_, end);
  rest_ = 0;
  std::memcpy(end + n, end_of_track, sizeof end_of_track);
  const int32_t length = n + static_cast<int32_t>(sizeof end_of_track);
  if (Put(end, length, MIDIfilePart::Message) != OK) return ABORT;
  MIDItracklength += length;
  unsigned char b[4];
  BigEndian(static_cast<uint32_t>(MIDItracklength), b, 4);
  return PatchAt(MidiLen_pos, b, 4);
}

ReturnCode MIDIfileEncoder::Begin(MIDIfileSink* sink, int type, int32_t division) {
  Reset();
  if (sink == nullptr) return ABORT;
  sink_ = sink;
  unsigned char head[sizeof header1 + 5];
  std::memcpy(head, header1, sizeof header1);
  head[sizeof header1] = static_cast<unsigned char>(type);
  head[sizeof header1 + 1] = 0;   // the track count, patched at the end
  head[sizeof header1 + 2] = 1;
  BigEndian(static_cast<uint32_t>(division), head + sizeof header1 + 3, 2);
  if (Put(head, sizeof head, MIDIfilePart::Message) != OK) return ABORT;
  MIDIfileTrackNumber = 1;
  MIDIfileTrackEmpty = 0;
  if (OpenTrack(true, division) != OK) return ABORT;
  if (type != 0) {
    // The first track holds the meta events alone; the events go to the next.
    if (CloseTrack() != OK || OpenTrack(false, division) != OK) return ABORT;
    MIDIfileTrackNumber = 2;
    MIDIfileTrackEmpty = 1;
  }
  return Flush(MIDIfilePart::Message);
}

ReturnCode MIDIfileEncoder::Finish() {
  if (sink_ == nullptr) return OK;
  if (EndPendingMessage() != OK || CloseTrack() != OK) return ABORT;
  unsigned char count[2];
  BigEndian(static_cast<uint32_t>(MIDIfileTrackNumber), count, 2);
  if (PatchAt(kTrackCountPos, count, 2) != OK || Flush(MIDIfilePart::Message) != OK) return ABORT;
  Reset();
  return OK;
}

ReturnCode MIDIfileEncoder::NextTrack(int32_t division) {
  if (sink_ == nullptr) return OK;
  if (EndPendingMessage() != OK || CloseTrack() != OK || OpenTrack(true, division) != OK) return ABORT;
  ++MIDIfileTrackNumber;
  MIDIfileTrackEmpty = 1;
  return OK;
}

void MIDIfileEncoder::StartItem(int32_t origin) {
  if (sink_ == nullptr) return;
  OldMIDIfileTime = std::max<int32_t>(origin, 0);
}

void MIDIfileEncoder::EndItem(int32_t end) {
  if (sink_ == nullptr || OldMIDIfileTime < 0 || end <= OldMIDIfileTime) return;
  rest_ += static_cast<int64_t>(end) - OldMIDIfileTime;
  OldMIDIfileTime = end;
}

int32_t MIDIfileEncoder::LastDate() const { return OldMIDIfileTime >= 0 ? OldMIDIfileTime : 0; }

// The delta time of an event at date; an event earlier than the last one follows it
// at once and dates the next ones. The rest of an item that ended comes first.
int64_t MIDIfileEncoder::DeltaTo(int32_t date) {
  if (OldMIDIfileTime < 0 || date < OldMIDIfileTime) OldMIDIfileTime = date;
  const int64_t delta = rest_ + (static_cast<int64_t>(date) - OldMIDIfileTime);
  rest_ = 0;
  OldMIDIfileTime = date;
  return delta;
}

// The delta time and the message's count bytes (lowest first) in one write.
ReturnCode MIDIfileEncoder::WriteChannelMessage(int32_t date, uint32_t message, int count) {
  MIDIfileTrackEmpty = 0;
  const bool room = size_ - used_ >= 8;
  unsigned char own[8];
  unsigned char* b = room ? buffer_.data() + used_ : own;   // straight into the buffer when it has room
  int n = VarLen(DeltaTo(date), b);
  for (int i = 0; i < count; ++i) b[n++] = static_cast<unsigned char>(message >> (8 * i));
  MIDItracklength += n;
  if (!room) return Put(own, n, MIDIfilePart::Message);
  used_ += n;
  return OK;
}

ReturnCode MIDIfileEncoder::EndSysex() {
  inSysex_ = false;
  const unsigned char f0 = 0xF0, f7 = 0xF7;
  if (WriteVarLen(DeltaTo(sysexDate_)) != OK || Put(&f0, 1, MIDIfilePart::Message) != OK) return ABORT;
  MIDItracklength += 1;
  if (WriteVarLen(sysexLength_ + 1) != OK) return ABORT;
  if (sysexLength_ > 0 && Put(*sysexBytes_, sysexLength_, MIDIfilePart::Message) != OK) return ABORT;
  if (Put(&f7, 1, MIDIfilePart::Message) != OK) return ABORT;
  MIDItracklength += sysexLength_ + 1;
  MIDIfileTrackEmpty = 0;
  sysexLength_ = 0;
  return OK;
}

void MIDIfileEncoder::AppendSysex(int byte) {
  if (sysexLength_ + 2 >= kMaxVarLen) {
    inSysex_ = false;   // beyond what a length can say: the message is dropped
    return;
  }
  if (sysexBytes_ == nullptr) sysexBytes_ = GiveSpaceFor<unsigned char>(256);
  while (sysexBytes_ != nullptr && sysexLength_ >= HandleCount(sysexBytes_)) {
    Hdl<unsigned char> grown = IncreaseSpace(sysexBytes_);
    if (grown == nullptr) break;
    sysexBytes_ = grown;
  }
  if (sysexBytes_ == nullptr || sysexLength_ >= HandleCount(sysexBytes_)) {
    inSysex_ = false;   // the memory layer told the user; the message is dropped
    return;
  }
  (*sysexBytes_)[sysexLength_++] = static_cast<unsigned char>(byte);
}

ReturnCode MIDIfileEncoder::WriteMessage(int32_t date, int status, int data1, int data2) {
  if (sink_ == nullptr) return OK;
  const uint32_t message = static_cast<uint32_t>(status & 0xFF) | static_cast<uint32_t>(data1 & 0x7F) << 8 |
                           static_cast<uint32_t>(data2 & 0x7F) << 16;
  return WriteChannelMessage(date, message, 1 + MIDIfileDataBytes(status));
}
