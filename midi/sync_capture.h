#pragma once
// The synchronisation that a recorded script waits for, taken from what the user
// does: the first note played on a MIDI keyboard, or the first key typed. The Script
// dialog's Sync button records it as a "Wait for" line; a script instruction that
// waits for a note or a key may wait through WaitForNoteOrKey as well.

#include "core/return_code.h"

// What ended a WaitForNoteOrKey.
struct SyncEvent {
  int key = -1;       // a NoteOn of a velocity above 0: its key 0..127; -1 for a typed key
  int channel = 0;    // and its channel 1..16
  char ch = 0;        // a typed key: its character
  bool cmd = false;   // typed with the command key
};

// Waits for the first NoteOn of a velocity above 0 received from the MIDI input, or
// the first key typed, with waiting in the Info window; a click ends the wait. Keys
// come from the event queue, or on the virtual clock (tests, batch) from the
// responder's key wait once no input is left to come. True with *got filled; false
// when the wait ended by a click, or nobody was there to play or type.
bool WaitForNoteOrKey(const char* waiting, SyncEvent* got);

// The Script dialog's synchronisation, while a script is recorded: the Script window
// activated, the MIDI output reset and the input discarded, "Waiting for keystroke or
// MIDI code. (Click to exit)" shown while notes are read from the keyboard; a NoteOn
// records the current note convention's line, then "Wait for" with the note and its
// channel; a key records "Wait for" with "space", "cmd-" and the key, or the key.
// A click records nothing. OK.
ReturnCode LoadMIDIsyncOrKey();
