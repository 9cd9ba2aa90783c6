// Remote-control messages from any bytes: the input is a stream, cut into chunks as a
// socket may deliver it (the first byte gives the chunk size); every frame taken out
// is decoded as an event (and as a reply), a decoded event must encode back to the
// same frame, and an event of the application's own class that changes texts,
// names and settings is run by its handler, as a session runs what it received.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/remote_settings.h"
#include "fuzz/fuzz_session.h"
#include "platform/events.h"
#include "platform/remote_events.h"
#include "platform/remote_framing.h"
#include "scripts/remote_control.h"

namespace {

// The events whose handlers end on their own: no play, script, improvisation or quit.
bool RunsSafely(const plat::HighLevel& e) {
  if (e.eventClass != plat::FourCharCode("Wox0")) return false;
  for (const char* id : {"gram", "alph", "data", "glos", "inte", "name", "conv", "sett", "csin", "beep", "skip", "fast",
                         "more", "cont"})
    if (e.eventId == plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::Project project;
  if (!project.Started()) return 0;
  RemoteControlEnabled = 1;
  const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
  plat::FrameReader reader;
  for (std::size_t at = 1; at < size; at += chunk) {
    const std::size_t n = size - at < chunk ? size - at : chunk;
    reader.Append(reinterpret_cast<const char*>(data + at), n);
    std::string payload, why;
    plat::FrameReader::Status s;
    while ((s = reader.Next(&payload, &why)) == plat::FrameReader::Status::Frame) {
      plat::RemoteReply reply;
      plat::DecodeRemoteReply(payload, &reply, &why);
      plat::HighLevel event;
      if (!plat::DecodeRemoteEvent(payload, &event, &why)) continue;
      const std::string again = plat::EncodeRemoteEvent(event);
      if (again.size() != payload.size() + 4 || again.compare(4, std::string::npos, payload) != 0) std::abort();
      if (!RunsSafely(event)) continue;
      event.remote = true;
      plat::Event e;
      e.what = plat::highLevelEvent;
      e.high = event;
      fuzz::WithinBudget([&] { DoHighLevelEvent(e); });
    }
    if (s == plat::FrameReader::Status::Malformed) break;   // the session closes such a connection
  }
  return 0;
}
