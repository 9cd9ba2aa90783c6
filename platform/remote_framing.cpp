/*
 * Turns events and replies into length-prefixed frames and back. The encoders build a payload and
 * pass it through Framed; on the other side FrameReader collects stream bytes in whatever pieces
 * they come, Next hands out one payload at a time, and a decoder reads it through a Cursor.
 * Encoders and decoders must change together, since the layout is written out in both.
 */
#include "platform/remote_framing.h"

#include <cstring>

namespace plat {
namespace {

enum ParameterKind : uint8_t { kNoParameter = 0, kTextParameter = 1, kFileParameters = 2 };

// Shifts rather than copies memory, so the order is big-endian on every host: 258 becomes the
// bytes 0, 0, 1, 2.
void PutU32(std::string* out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out->append(bytes, 4);
}

std::string Framed(const std::string& payload) {
  std::string frame;
  frame.reserve(payload.size() + 4);
  PutU32(&frame, static_cast<uint32_t>(payload.size()));
  frame += payload;
  return frame;
}

// Reads through a payload: every read checks first that its bytes are there.
class Cursor {
 public:
  // Only a reference is kept, so the payload must outlive the cursor.
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
  bool U32(uint32_t* v) {
    if (Left() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    *v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
    at_ += 4;
    return true;
  }
  bool U8(uint8_t* v) {
    if (Left() < 1) return false;
    *v = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  // False has two causes, too few bytes or a NUL among them. The decoders make sure of the size
  // first, so for them a false means a NUL.
  bool Text(std::size_t size, std::string* out) {
    if (Left() < size) return false;
    out->assign(bytes_, at_, size);
    at_ += size;
    return out->find('\0') == std::string::npos;
  }
  // at_ never passes the size, as each read checks before it advances, so this can't wrap below 0.
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

bool Refuse(std::string* why, const char* text) {
  if (why != nullptr) *why = text;
  return false;
}

}  // namespace

std::string EncodeRemoteEvent(const HighLevel& event) {
  std::string payload;
  PutU32(&payload, event.eventClass);
  PutU32(&payload, event.eventId);
  // Files come before text: an event that has both is sent with its files alone.
  if (!event.files.empty()) {
    payload += static_cast<char>(kFileParameters);
    PutU32(&payload, static_cast<uint32_t>(event.files.size()));
    for (const std::string& f : event.files) {
      PutU32(&payload, static_cast<uint32_t>(f.size()));
      payload += f;
    }
  } else if (!event.text.empty()) {
    payload += static_cast<char>(kTextParameter);
    payload += event.text;
  } else {
    payload += static_cast<char>(kNoParameter);
  }
  return Framed(payload);
}

std::string EncodeRemoteReply(const RemoteReply& reply) {
  std::string payload;
  // A negative code travels as its 32-bit pattern: -1708 goes out as 0xFFFFF954, and the cast in
  // DecodeRemoteReply brings it back.
  PutU32(&payload, static_cast<uint32_t>(reply.error));
  payload += reply.text;
  return Framed(payload);
}

// Fills a local event and moves it to *event only at the end, so a refused payload leaves the
// caller's event as it was. Each kind must use up the payload exactly; bytes left over are
// refused.
bool DecodeRemoteEvent(const std::string& payload, HighLevel* event, std::string* why) {
  Cursor c(payload);
  HighLevel e;
  uint8_t kind = 0;
  if (!c.U32(&e.eventClass) || !c.U32(&e.eventId) || !c.U8(&kind)) return Refuse(why, "the event is cut short");
  switch (kind) {
    case kNoParameter:
      if (c.Left() != 0) return Refuse(why, "an event without parameter carries bytes");
      break;
    case kTextParameter:
      if (c.Left() == 0) return Refuse(why, "the text parameter is empty");
      if (!c.Text(c.Left(), &e.text)) return Refuse(why, "the text holds a NUL character");
      break;
    case kFileParameters: {
      uint32_t count = 0;
      if (!c.U32(&count) || count == 0) return Refuse(why, "the file list is cut short or empty");
      // Each file takes four bytes at least: a count beyond that can't be honest.
      if (count > c.Left() / 4) return Refuse(why, "the file list counts more files than it holds");
      for (uint32_t k = 0; k < count; ++k) {
        uint32_t size = 0;
        std::string name;
        if (!c.U32(&size) || size > c.Left()) return Refuse(why, "a file name is cut short");
        if (!c.Text(size, &name)) return Refuse(why, "a file name holds a NUL character");
        e.files.push_back(std::move(name));
      }
      if (c.Left() != 0) return Refuse(why, "bytes follow the file list");
      break;
    }
    default:
      return Refuse(why, "the parameter kind is unknown");
  }
  if (event != nullptr) *event = std::move(e);
  return true;
}

bool DecodeRemoteReply(const std::string& payload, RemoteReply* reply, std::string* why) {
  Cursor c(payload);
  uint32_t error = 0;
  if (!c.U32(&error)) return Refuse(why, "the reply is cut short");
  RemoteReply r;
  r.error = static_cast<int32_t>(error);
  if (!c.Text(c.Left(), &r.text)) return Refuse(why, "the reply's text holds a NUL character");
  if (reply != nullptr) *reply = std::move(r);
  return true;
}

// Takes nothing unless the frame is whole: with a length of 5 and only 3 bytes behind it, the
// answer is NeedMore and start_ stays. Call it until it stops returning Frame, because one Append
// may bring several. Malformed doesn't move on either, so asking again gives the same answer.
FrameReader::Status FrameReader::Next(std::string* payload, std::string* why) {
  if (Buffered() < 4) return Status::NeedMore;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
  const uint32_t size = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                        static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
  if (size == 0) {
    Refuse(why, "an empty message");
    return Status::Malformed;
  }
  // Judged from the length alone, before the body is awaited, so an oversized frame is never
  // collected.
  if (size > kMaxRemoteMessage) {
    if (why != nullptr) *why = "a message of " + std::to_string(size) + " bytes, above the bound of 1 MB";
    return Status::Malformed;
  }
  // The first test ensured 4 bytes, so the subtraction can't wrap.
  if (Buffered() - 4 < size) return Status::NeedMore;
  payload->assign(buffer_, start_ + 4, size);
  start_ += 4 + size;
  // The bytes taken are dropped once they are half the buffer, so a long stream stays small.
  if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Status::Frame;
}

}  // namespace plat
