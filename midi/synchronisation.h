#pragma once
// What keeps a performance in step with the musician, from the interaction setup:
// the channel of the start-play key, the range of the tempo controller, and the
// NoteOn that each synchronisation tag waits for, with the waits themselves.

#include <cstdint>

#include "core/interaction_tables.h"
#include "core/return_code.h"
#include "timing/phase_diagram.h"

inline constexpr int kWaitTags = MAXWAIT;   // synchronisation tags W1..W64

// The tags' NoteOns (WaitKey, WaitChan: -1 unbound, the tag then waits for a click),
// the start-play key's channel (PlayChan, -1 unbound: a synchronised start then waits
// for a MIDI Start or Continue message) and the tempo controller's range are in
// core/interaction_tables.h.

// Waits for a NoteOn of key on channel (1..16) with a velocity above 0, or for a
// click; a channel of 0 or less or a negative key waits for the click alone. 1 at once
// when OkWait is 0; otherwise RESUME when the wait ends.
ReturnCode WaitForNoteOn(int channel, int key);

// Waits in turn for the NoteOn bound to each tag of the list (nodes holding tags
// 1..64). 1 at once when OkWait is 0; else 1 after the last one, or the first result
// of WaitForNoteOn other than 1 and RESUME.
ReturnCode WaitForTags(Hdl<SpecNode> list);

// What WaitKeyStrokeOrAppleEvent waits for.
enum WaitKind : int { kWaitKey = 0, kWaitAppleEvent = 1, kWaitMIDIStart = 2, kWaitMIDIStop = 3, kWaitMIDIContinue = 4 };

// Waits for the key ch (with the command key when cmd, without it otherwise), a remote
// event of that class and id, or a MIDI Start, Stop or Continue message (outside a
// system-exclusive message), as kind says; a click ends any of them. 1 when the wait
// ended; 1 at once when OkWait is 0; 0 for kind 0 with no character.
ReturnCode WaitKeyStrokeOrAppleEvent(char ch, int cmd, int kind, uint32_t eventClass, uint32_t eventId,
                                     const char* classText, const char* idText);

void InitSynchronisationGlobals();
