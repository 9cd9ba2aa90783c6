#pragma once
// The messages of remote control as bytes on a stream: each message is one frame, a
// four-byte big-endian length and that many bytes. An event is its class and id and
// a text or file parameters; its reply is the handler's OS error code and a text
// (what the event showed or why it failed). Decoding goes through one bounds-checked
// cursor: a frame larger than kMaxRemoteMessage, or bytes that don't follow the
// layout, are refused, never read past.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/events.h"

namespace plat {

inline constexpr std::size_t kMaxRemoteMessage = 1 << 20;   // the largest frame taken (1 MB)

// The reply to one event.
struct RemoteReply {
  int32_t error = 0;   // the handler's OS error code: 0 for success
  std::string text;    // UTF-8
};

// The frames, length included.
std::string EncodeRemoteEvent(const HighLevel& event);
std::string EncodeRemoteReply(const RemoteReply& reply);

// The payload of one frame into its event or reply: false, with why, when its bytes
// don't follow the layout (a NUL in a text or a file name counts as not following it).
bool DecodeRemoteEvent(const std::string& payload, HighLevel* event, std::string* why);
bool DecodeRemoteReply(const std::string& payload, RemoteReply* reply, std::string* why);

// Frames out of the bytes of a stream, as they come.
class FrameReader {
 public:
  enum class Status { NeedMore, Frame, Malformed };
  void Append(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }
  // The next whole frame's payload; Malformed for a length of 0 or above the bound
  // (the stream can't be read on: its connection is closed).
  Status Next(std::string* payload, std::string* why);
  std::size_t Buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace plat
