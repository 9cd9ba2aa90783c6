#pragma once
// What the user plays on a MIDI keyboard, taken as data: the raw bytes of a dump
// received from a device, and a rhythm typed as time patterns into the grammar or
// the alphabet. Both read the input queue (midi/input_queue.h) on the main thread
// until the user clicks; with nobody to click (a batch run on the virtual clock) they
// take what has arrived.

#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/return_code.h"
#include "soundobjects/prototype_store.h"   // MIDIcode

// The raw recording of LoadRawData: one record per byte received (time unset,
// sequence 0). Its users free it (null) once they are done with it.
extern Hdl<MIDIcode> p_Code;

// Receives the bytes a device sends, every kind of message accepted meanwhile,
// into p_Code until the user clicks. Reads and sets p_Code; *p_count the bytes
// received. OK when at least two bytes came; 0 while a task runs, when no source is
// connected (told) or when nothing came ("No data received…"); ABORT when memory fails.
ReturnCode LoadRawData(int32_t* p_count);

// The onsets played on the keyboard until the user clicks become time patterns:
// after the pattern dialog (a name, which becomes a rule "Name --> t1 t2...", and the
// symbolic duration of the whole), the ratios of the intervals are written after the
// "TIMEPATTERNS:" line of window w (made when there is none). OK when done or
// cancelled; 0 when a task runs or w holds no text; ABORT when the driver is off or
// memory fails; a failing compilation of the patterns.
ReturnCode LoadTimePattern(int w);

// Normalises count raw records into out (room for capacity records): times never
// decrease (with relative, they count from the first record); with expand, running
// status is written out, system exclusive messages are kept up to their closing
// 0xF7, clock bytes kept and the other system bytes dropped. *p_n the records written.
// OK, or NO when capacity is too small.
ReturnCode FormatMIDIstream(const MIDIcode* raw, int32_t count, MIDIcode* out, int relative, int32_t capacity, int32_t* p_n,
                     int expand);

// Formats count raw records (expanded as FormatMIDIstream does, with relative dates
// counted from the first) into prototype j's new MIDI code, which replaces the old:
// its size, its MIDI-sequence kind and its duration (last date - pre-roll + post-roll)
// follow. 1; 0 for no such prototype (told) or when the records don't fit their room; ABORT when memory fails or a
// date would leave the 32-bit range (the prototype then as it was).
// Sets j's pp_MIDIcode, p_MIDIsize, p_Type, p_Dur.
ReturnCode MIDItoPrototype(int relative, int expand, int32_t j, const MIDIcode* raw, int32_t count);

// Records MIDI input until the user clicks (with nobody to click, what has arrived)
// into p_Code (room for capacity records at least; freed at the end) and makes it
// prototype j's MIDI code. While the tick box of the editor's page 5 is on, the
// prototype's tick (PrototypeTickKey, -Channel, -Velocity) sounds every reference
// period; a buffer that can't grow ends the recording with what came (told). The
// result of MIDItoPrototype; 0 while a performance runs, without a driver or a source
// (told) or when nothing came ("No data received…"); ABORT when memory fails.
ReturnCode LoadMIDIprototype(int32_t j, int32_t capacity);

// Sends the numbers of text (decimal, or hexadecimal with hex), separated by blanks,
// each at once as one raw byte, up to the end or the first thing that is no number.
// OK; 0 for an empty text, or a value above 255 ("Can't send %ld as MIDI data." in
// the Trace window, and told; the bytes before it were sent).
ReturnCode SendMIDIstream(int unused, const char* text, int hex);
// The numbers of text as SendMIDIstream reads them, into *bytes: OK; 0 for an empty
// text, or for a value above 255, which is then *p_refused (else -1), with the bytes
// before it.
ReturnCode ReadMIDIstream(const char* text, int hex, std::vector<uint8_t>* bytes, long* p_refused);
// "Can't send %ld as MIDI data." in the Trace window (where a script line's refusal is read).
void TraceUnsendableMIDIData(long value);

void InitMidiCaptureGlobals();
