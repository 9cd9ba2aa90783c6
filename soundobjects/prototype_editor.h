#pragma once
// The prototype editor's pages: what each page shows of the prototype iProto, how
// the pages' fields are read back into it with their checks, the choice of the
// prototype shown, the copy of properties from another prototype page by page, and
// the play of a prototype alone.
//
// The pages: the front page wPrototypes (26, "Object Prototypes", with the drawing)
// and the dialog pages wPrototypes2 to wPrototypes7 (27 to 32; 32 is the Csound score
// text) and wPrototypes8 (36). A limit that has a unit mode (-1 ms, 0 percent of
// p_Dur) is shown in two fields at once, its own unit's holding the stored value
// and the other the conversion; its radio buttons say which. Check boxes and radio
// buttons are not read back (a click changes the prototype at once); the fields are,
// by GetPrototype.

#include <cstdint>

#include "core/return_code.h"

// The texts a prototype and the document show when they have no comment. They are
// never stored as comments.
inline constexpr const char* kNoPrototypeComment = "[Comment on this prototype]";
inline constexpr const char* kNoFileComment = "[Comment on prototype file]";
// At most this many characters of a comment are kept, on every path.
inline constexpr int kCommentLength = 255;
// Whether text is one of the placeholders the editor shows for no comment.
bool IsCommentPlaceholder(const char* text);

// Shows prototype j on every page; j below 2 or not below Jvok is brought into
// range and becomes iProto. 0 when there is no terminal, when the store has no
// slot for j, or when the prototype is inconsistent beyond repair; else the first
// page result other than 1, or 1.
ReturnCode SetPrototype(int32_t j);

// The pages one by one; 0 when j is not a terminal's prototype, page 1 ABORT when
// the drawing fails, page 2 ABORT when the dilation controller or its channel is
// missing (told, page 2 in front); else the result of DoSystem (page 7: 1).
ReturnCode SetPrototypePage1(int32_t j);   // name, comment, duration, instruments file, kinds, panels, drawing
ReturnCode SetPrototypePage2(int32_t j);   // dilation, pivot, relocation
ReturnCode SetPrototypePage3(int32_t j);   // covering, truncation, tempo break
ReturnCode SetPrototypePage4(int32_t j);   // continuity, pre-roll, post-roll
ReturnCode SetPrototypePage5(int32_t j);   // reference period, duration in ms and beats, quantization, tick
ReturnCode SetPrototypePage6(int32_t j);   // period, strike mode, NoteOffs
ReturnCode SetPrototypePage7(int32_t j);   // the score text: 1 for a terminal's prototype
ReturnCode SetPrototypePage8(int32_t j);   // channel, Csound instrument, the controls that apply

// Reads the pages' fields back into prototype iProto, in page order, then its score
// text (page 7), and makes it consistent. A value refused is told in the words of
// the page ("Minimum ratio can't be negative" ...) as a refusal of the value typed,
// and the prototype keeps its own (or the stated replacement); the reading goes on.
// 1 at once when iProto is not a terminal's prototype or, without force, when the
// prototypes document is unchanged; ABORT when memory fails; else the result of
// CheckConsistency(iProto, 1).
// Reads the pages' fields, Dirty[wPrototypes]; sets iProto's arrays, its comment and
// score text, PrototypeTickKey, PrototypeTickChannel, PrototypeTickVelocity.
ReturnCode GetPrototype(int force);

// Lets the user pick the prototype to show among the terminals: it becomes iProto.
// "No sound-object prototype has been created/loaded" without terminals. 1; ABORT
// when memory is short.
ReturnCode ShowObjects();

// Copies into iProto the properties of page w (of every page for wPrototypes) from a
// prototype the user picks (not an empty one), after the question of the page
// ("Copy Duration/Pivot/Location properties from '%s'" ...), then reads the pages
// back in iProto's own units. 0 when the save question was cancelled, ABORT when
// memory fails, else 1.
ReturnCode CopyFrom(int w);
// The arrays of one page from prototype from to prototype to: 1, or ABORT (pages 5
// and 7) when memory fails (to then as it was).
ReturnCode CopyPage1(int32_t from, int32_t to);
ReturnCode CopyPage2(int32_t from, int32_t to);
ReturnCode CopyPage3(int32_t from, int32_t to);
ReturnCode CopyPage4(int32_t from, int32_t to);
ReturnCode CopyPage5(int32_t from, int32_t to);
ReturnCode CopyPage6(int32_t from, int32_t to);
ReturnCode CopyPage7(int32_t from, int32_t to);
ReturnCode CopyPage8(int32_t from, int32_t to);

// Plays prototype j alone, one beat of its reference period to the beat, the
// metronome and the display switches restored afterwards. STOP for a prototype
// without MIDI code ("This sound-object contains no MIDI message"), 5 when its
// MIDI-sequence kind is off, 0 for a null duration; else the result of PlayHandle.
ReturnCode PlayPrototype(int32_t j);
