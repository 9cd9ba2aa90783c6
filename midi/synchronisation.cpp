#include "midi/synchronisation.h"

#include <cstdio>
#include <string>

#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "midi/note_on_reader.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/remote_events.h"
#include "platform/windows.h"

void InitSynchronisationGlobals() {
  // The bindings the waits read are the interaction tables' (InitInteractionTables).
}

namespace {

constexpr int32_t kPollMs = 10;   // between two looks at the input and the mouse

void HideInfo() {
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
}

}  // namespace

ReturnCode WaitForNoteOn(int channel, int key) {
  if (!OkWait) return OK;
  plat::FlushEvents(plat::everyEvent);
  const bool note = channel > 0 && channel <= 16 && key >= 0 && key <= 127;
  plat::WaitMouseUp();
  std::string waiting = "Waiting for click…"_mr;
  if (note) {
    char name[kNoteTextSize];
    PrintNote(key, channel, -1, name);
    waiting = "Waiting for " + std::string(name) + " (or click)";
  }
  FlashInfo(waiting.c_str());
  NoteOnReader notes;
  while (!plat::Button()) {
    MIDIEvent e{};
    if (GetNextMIDIevent(&e, 0, 0) != OK) {
      // The input that came did not end the wait: only the user's click can.
      if (plat::NoUserToWaitFor(waiting)) break;
      WaitABit(kPollMs);
      continue;
    }
    int k = 0, c = 0;
    if (notes.Take(e.data2, &k, &c) && note && c == channel && k == key) break;
  }
  HideInfo();
  plat::WaitMouseUp();
  StopWait();
  plat::FlushEvents(plat::everyEvent);
  return RESUME;
}

ReturnCode WaitForTags(Hdl<SpecNode> list) {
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

ReturnCode WaitKeyStrokeOrAppleEvent(char ch, int cmd, int kind, uint32_t eventClass, uint32_t eventId,
                                     const char* classText, const char* idText) {
  if (kind == kWaitKey && ch == 0) return 0;
  if (!OkWait) return OK;
  plat::WaitMouseUp();
  char waiting[kMessageSize];
  switch (kind) {
    case kWaitKey:
      plat::FlushEvents(plat::everyEvent);
      std::snprintf(waiting, sizeof waiting, cmd ? "Waiting for ‘cmd-%c’ or click"_mr : "Waiting for ‘%c’ or click"_mr,
                    ch);
      break;
    case kWaitAppleEvent:
      std::snprintf(waiting, sizeof waiting, "Waiting for Apple Event class '%s' ID '%s'. Click mouse to cancel",
                    classText != nullptr ? classText : "", idText != nullptr ? idText : "");
      break;
    case kWaitMIDIStart:
      std::snprintf(waiting, sizeof waiting, "%s", "Waiting for ‘Start’ MIDI message. Click mouse to cancel"_mr);
      break;
    case kWaitMIDIStop:
      std::snprintf(waiting, sizeof waiting, "%s", "Waiting for ‘Stop’ MIDI message. Click mouse to cancel"_mr);
      break;
    case kWaitMIDIContinue:
      std::snprintf(waiting, sizeof waiting, "%s", "Waiting for ‘Continue’ MIDI message. Click mouse to cancel"_mr);
      break;
    default: std::snprintf(waiting, sizeof waiting, "%s", "Waiting for click…"_mr); break;
  }
  FlashInfo(waiting);
  // A remote event comes from the queue, or through the socket of the session the
  // program serves: the session's events are looked at while the wait lasts, and
  // with a session nobody but its senders (or Ctrl-C) ends the wait.
  const bool remote = kind == kWaitAppleEvent;
  const bool session = remote && plat::RemoteEventsCanCome();
  const int interrupts = plat::InterruptCount();
  if (remote) plat::AwaitAppleEvent(eventClass, eventId);
  const bool midi = kind >= kWaitMIDIStart && kind <= kWaitMIDIContinue;
  const int awaited = kind == kWaitMIDIStart ? 0xFA : kind == kWaitMIDIStop ? 0xFC : 0xFB;
  bool inSysEx = false;
  while (!plat::Button()) {
    bool ended = false;
    if (midi) {
      MIDIEvent e{};
      bool got = false;
      while (!ended && GetNextMIDIevent(&e, 0, 0) == OK) {
        got = true;
        const int byte = e.data2;
        // Real-time bytes inside a system-exclusive message are no part of the wait.
        if (byte == 0xF0) inSysEx = true;
        else if (byte == 0xF7) inSysEx = false;
        else if (!inSysEx && byte == awaited) ended = true;
      }
      if (ended) break;
      if (!got && plat::NoUserToWaitFor(waiting)) break;
      if (!got) WaitABit(kPollMs);
      continue;
    }
    if (session) {
      plat::PumpRemoteEvents(kPollMs);
      // A quit sent meanwhile ends the wait too, so that the session can end.
      if (plat::AwaitedAppleEventCame() || plat::InterruptCount() != interrupts || EventState == QUIT) break;
    }
    plat::Event e;
    if (plat::WaitNextEvent(plat::everyEvent, &e, session ? 0 : 30)) {
      if (kind == kWaitKey && e.what == plat::keyDown && static_cast<char>(e.message & 0xFF) == ch &&
          ((e.modifiers & plat::cmdKey) != 0) == (cmd != 0))
        break;
      if (kind == kWaitAppleEvent && e.what == plat::highLevelEvent && e.high.eventClass == eventClass &&
          e.high.eventId == eventId)
        break;
      continue;
    }
    if (!session && plat::NoUserToWaitFor(waiting)) break;
  }
  if (remote) plat::StopAwaitingAppleEvent();
  HideInfo();
  plat::FlushEvents(plat::everyEvent);
  return OK;
}
