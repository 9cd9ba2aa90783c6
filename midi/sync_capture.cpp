/*
 * Waits for one note or keystroke and turns it into script lines. WaitForNoteOrKey polls the MIDI
 * input, the event queue and the mouse in turn and fills a SyncEvent whose key of -1 marks a typed
 * character. LoadMIDIsyncOrKey clears old input first, calls that wait and appends the matching
 * instructions, then restores the window, the cursor and ReadKeyBoardOn.
 */
#include "midi/sync_capture.h"

#include <string>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "midi/note_on_reader.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/script_line.h"

namespace {

constexpr int32_t kPollMs = 10;   // between two looks at the input and the events
constexpr int kRecordWaitFor = 14;
// The instruction that selects each note convention, by NoteConvention.
constexpr int kConventionInstruction[] = {2, 1, 88, 3};

}  // namespace

bool WaitForNoteOrKey(const char* waiting, SyncEvent* got) {
  SyncEvent found;
  NoteOnReader notes;
  const std::string text = waiting != nullptr ? waiting : "";
  for (;;) {
    MIDIEvent e{};
    // The input is drained before events are looked at, so a note already received wins over a key
    // typed meanwhile. The reader lives outside the loop, which lets a NoteOn split between two
    // polls still complete.
    while (GetNextMIDIevent(&e, /*wait=*/NO, 0) == OK) {
      if (notes.Take(e.data2, &found.key, &found.channel)) {
        *got = found;
        return true;
      }
    }
    plat::Event ev;
    if (plat::GetNextEvent(plat::MaskOf(plat::keyDown) | plat::MaskOf(plat::mouseDown), &ev)) {
      if (ev.what == plat::mouseDown) return false;
      found.key = -1;
      found.ch = static_cast<char>(ev.message & 0xFF);
      found.cmd = (ev.modifiers & plat::cmdKey) != 0;
      *got = found;
      return true;
    }
    // Tests the button itself as well, for a press that did not arrive as an event.
    if (plat::Button()) return false;
    char typed = 0;
    if (plat::NoUserToWaitForKey(text, &typed)) {
      // A zero character means no key will come, and the wait ends as a click would end it.
      if (typed == 0) return false;
      found.key = -1;
      found.ch = typed;
      found.cmd = false;
      *got = found;
      return true;
    }
    // Only the real clock needs the pause; on a virtual clock the loop goes straight on.
    if (plat::CurrentClockMode() == plat::ClockMode::Real) WaitABit(kPollMs);
  }
}

ReturnCode LoadMIDIsyncOrKey() {
  QMActivateWindow(-10, wScript);
  plat::SetCursorById(plat::watchCursor);
  ResetMIDI(NO);
  FlushDriver();
  // Flushing comes before the wait, so that keys and clicks made earlier cannot end it.
  plat::FlushEvents(plat::everyEvent);
  const char* waiting = "Waiting for keystroke or MIDI code. (Click to exit)";
  FlashInfo(waiting);
  ReadKeyBoardOn = 1;
  SyncEvent got;
  const bool came = WaitForNoteOrKey(waiting, &got);
  if (came && got.key >= 0 && got.key <= 127) {
    // The note is written in the convention in force, which the line before sets.
    const int convention = NoteConvention >= 0 && NoteConvention < 4 ? NoteConvention : 0;
    // The table is indexed by convention: FRENCH, 1, appends instruction 1, while a value outside
    // 0..3 falls back to ENGLISH and appends 2.
    AppendScript(kConventionInstruction[convention]);
    char note[kNoteTextSize];
    // The window index -1 makes PrintNote fill the buffer without inserting the name in a window.
    PrintNote(got.key, got.channel, -1, note);
    AppendScriptWith(kRecordWaitFor, note);
  } else if (came && (static_cast<unsigned char>(got.ch) < 32 || got.ch == 127)) {
    // A return, a tab or an arrow has no name that a "Wait for" line can hold.
    const char* line = "That key has no name a script can wait for: nothing was recorded";
    ShowMessage(YES, wMessage, line);
    TellFailure(line);
  } else if (came) {
    // Characters above 127 arrive here too, because the control-character test compares the
    // unsigned value.
    const std::string awaited =
        got.ch == ' ' ? std::string("space") : got.cmd ? std::string("cmd-") + got.ch : std::string(1, got.ch);
    AppendScriptWith(kRecordWaitFor, awaited.c_str());
  }
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  ReadKeyBoardOn = 0;
  // Removes the click that may have ended the wait, so it is not handled again as an ordinary one.
  plat::FlushEvents(plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::mouseUp));
  plat::SetArrowCursor();
  return OK;
}
