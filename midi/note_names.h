#pragma once
// Note names: the four conventions (English, French, Indian, key numbers) in which
// simple notes are written and read, the names of the 128 note numbers in each,
// and the conversions between a MIDI key and its name. The pitch of a name
// depends on C4key, the key of the note called C4.

#include <cstdint>

#include "core/engine_state.h"  // NoteConvention, NameChoice
#include "core/return_code.h"
#include "core/strings.h"
#include "core/tuning.h"  // C4key

// Values of NoteConvention.
enum NoteConventionIndex : int { ENGLISH = 0, FRENCH = 1, INDIAN = 2, KEYS = 3 };
inline constexpr int kNoteCount = 128;   // note numbers 0..127

extern const char ConventionString[kConventions][20];   // "ENGLISH" "FRENCH" "INDIAN" "KEYS"

// The two spellings of the 12 pitch classes from C.
extern const char Englishnote[kPitchClasses][3];
extern const char AltEnglishnote[kPitchClasses][3];
extern const char Frenchnote[kPitchClasses][5];
extern const char AltFrenchnote[kPitchClasses][5];
extern const char Indiannote[kPitchClasses][5];
extern const char AltIndiannote[kPitchClasses][5];
extern const char KeyString[];                  // "key#", the prefix of the key-number convention

// Per convention, the name of each note number 0..127 in the first and second
// spelling, without the C4key shift, and the lengths of those names.
extern CStringTable p_NoteName[kConventions];
extern CStringTable p_AltNoteName[kConventions];
extern Hdl<int32_t> p_NoteLength[kConventions];
extern Hdl<int32_t> p_AltNoteLength[kConventions];

// Builds the name tables of the four conventions; NameChoice back to the first
// spellings. 1, or ABORT when memory fails.
ReturnCode SetNoteNames();

// The name of key in the current convention into out (kNoteTextSize bytes), with
// " channel %ld" when channel > 0; "<void>" for a negative key. With w >= 0 it is
// also inserted at w's selection, which marks w changed. 1.
inline constexpr int kNoteTextSize = 48;
int PrintNote(int key, int channel, int w, char* out);

// Reads a note name with its octave (or "key#" and a number) at the start of text
// (after blanks), then, unless nochannel, "channel" in any case and a number.
// 1 with *p_key (and *p_channel), else 0. No range check on the key.
int GetNote(const char* text, int* p_key, int* p_channel, int nochannel);

void InitNoteNameGlobals();   // English, C4 = key 60, no tables yet

// ---------------------------------------------------------------------------
inline constexpr int kNoteNameRoom = 8;   // bytes of each table entry, terminator included
