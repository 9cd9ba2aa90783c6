#pragma once
// The filter words that decide which kinds of incoming MIDI message are accepted
// (MIDIinputFilter) and which are passed through to the output (MIDIoutputFilter),
// the eighteen flags each word packs, and the classes of status bytes.
//
// Bit i of a word is flag i, in this order: NoteOff, NoteOn, KeyPressure,
// ControlType, ProgramType, ChannelPressure, PitchBend, SysEx, TimeCode, SongPos,
// SongSel, TuneType, EndSysEx, ClockType, StartType, ContType, ActiveSense, Reset.
// The filters read the flags; the words are what settings documents store. Packing
// couples NoteOn with NoteOff, SysEx with EndSysEx and StartType with ContType, and
// whatever is passed through is also accepted. No status byte is classified under
// TimeCode: 0xF1, like the undefined system bytes and every data byte, is refused.

#include <atomic>
#include <cstdint>

#include "core/engine_state.h"
#include "core/return_code.h"

// The words MIDIinputFilter and MIDIoutputFilter, with their start-up copies, are in
// core/engine_state.h (the settings document stores them).

inline constexpr int kFilterKinds = 18;

// The In flags, read on the driver thread while the main thread may change them.
extern std::atomic<int32_t> NoteOffIn, NoteOnIn, KeyPressureIn, ControlTypeIn, ProgramTypeIn, ChannelPressureIn,
    PitchBendIn, SysExIn, TimeCodeIn, SongPosIn, SongSelIn, TuneTypeIn, EndSysExIn, ClockTypeIn, StartTypeIn,
    ContTypeIn, ActiveSenseIn, ResetIn;
// The Pass flags, read by the listener on the main thread.
extern int32_t NoteOffPass, NoteOnPass, KeyPressurePass, ControlTypePass, ProgramTypePass, ChannelPressurePass,
    PitchBendPass, SysExPass, TimeCodePass, SongPosPass, SongSelPass, TuneTypePass, EndSysExPass, ClockTypePass,
    StartTypePass, ContTypePass, ActiveSensePass, ResetPass;

// Packing (all return 1, SetOutputFilterWord ABORT when the input word can't be set).
ReturnCode GetInputFilterWord();    // the In flags from MIDIinputFilter
ReturnCode SetInputFilterWord();    // couplings, then MIDIinputFilter from the In flags
ReturnCode GetOutputFilterWord();   // the Pass flags from MIDIoutputFilter
// SetInputFilterWord, couplings on the Pass flags, MIDIoutputFilter from them, the
// output word ORed into the input word, and the In flags shown from the result.
ReturnCode SetOutputFilterWord();
ReturnCode ResetMIDIFilter();       // both words back to their start-up copies, unpacked and packed

// Filters of one status byte (0..255): 1 when its kind's In (Pass) flag is on.
int AcceptEvent(int status);
int PassEvent(int status);

// Status classes (1 or 0).
int ChannelEvent(int status);           // 0x80..0xEF
int TwoByteEvent(int status);           // program change, channel pressure, song select
int ThreeByteChannelEvent(int kind);    // kind = status & 0xF0: NoteOff, NoteOn, key pressure, control, pitch bend
int ThreeByteEvent(int status);         // a three-byte channel message or song position

// Shows the flags in the boxes of the MIDI filter dialog (1-15 In, 16-30 Pass). 1.
ReturnCode SetFilterDialog();

// What a click on a box of the MIDI filter dialog did.
enum class FilterBoxChange { None, Switched, NoteOnInputOff };

// A click on box item of the MIDI filter dialog (1-15 In, 16-30 Pass, one row per
// kind as SetFilterDialog shows them): the box's flag is inverted, with the partner
// of the coupled kinds (NoteOn with NoteOff, SysEx with EndSysEx, StartType with
// ContType). A kind no longer received is no longer passed through; a kind passed
// through is received. Sets the In and Pass flags; NoteOnInputOff when NoteOn
// reception was switched off, None for an item that is no box.
FilterBoxChange SwitchFilterBox(int item);

void InitMidiFilterGlobals();
