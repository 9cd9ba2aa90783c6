#include "midi/synchronisation.h"

#include <string>

#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"

int32_t WaitKey[kWaitTags + 1];
int32_t WaitChan[kWaitTags + 1];
int32_t PlayChan;
double SpeedRange;

void InitSynchronisationGlobals() {
  for (int i = 0; i <= kWaitTags; ++i) WaitKey[i] = WaitChan[i] = -1;
  PlayChan = -1;
  SpeedRange = 6.0;
}

namespace {

constexpr int32_t kPollMs = 10;   // between two looks at the input and the mouse

void HideInfo() {
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
}

}  // namespace

int WaitForNoteOn(int channel, int key) {
  if (!OkWait) return OK;
  plat::FlushEvents(plat::everyEvent);
  const bool note = channel > 0 && channel <= 16 && key >= 0 && key <= 127;
  const int awaited = 0x8F + channel;
  plat::WaitMouseUp();
  std::string waiting = "Waiting for click…"_mr;
  if (note) {
    char name[kNoteTextSize];
    PrintNote(key, channel, -1, name);
    waiting = "Waiting for " + std::string(name) + " (or click)";
  }
  FlashInfo(waiting.c_str());
  // A NoteOn is a status byte, then its key and velocity, read one byte at a time.
  int status = 0, got = 0, data1 = 0;
  while (!plat::Button()) {
    MIDIEvent e{};
    if (GetNextMIDIevent(&e, 0, 0) != OK) {
      // The input that came did not end the wait: only the user's click can.
      if (plat::NoUserToWaitFor(waiting)) break;
      WaitABit(kPollMs);
      continue;
    }
    const int byte = e.data2;
    if (byte >= 0x90 && byte <= 0x9F) {
      status = byte;
      got = 0;
      continue;
    }
    if (status == 0 || byte > 127) {
      status = 0;
      continue;
    }
    if (got == 0) {
      data1 = byte;
      got = 1;
      continue;
    }
    const bool match = note && status == awaited && data1 == key && byte > 0;
    status = 0;
    if (match) break;
  }
  HideInfo();
  plat::WaitMouseUp();
  StopWait();
  plat::FlushEvents(plat::everyEvent);
  return RESUME;
}

int WaitForTags(Hdl<SpecNode> list) {
  if (!OkWait) return OK;
  RunningStatus = 0;
  for (Hdl<SpecNode> node = list; node != nullptr; node = (*node)->next) {
    const int32_t tag = (*node)->value;
    const bool bound = tag >= 1 && tag <= kWaitTags;
    const int r = WaitForNoteOn(bound ? WaitChan[tag] : -1, bound ? WaitKey[tag] : -1);
    if (r != OK && r != RESUME) return r;
  }
  plat::WaitMouseUp();
  RunningStatus = 0;
  return OK;
}
