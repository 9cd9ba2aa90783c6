#pragma once
// Terminal symbols: the table of terminal names (index 0 the prolongation "_",
// 1 the silence "-", then the alphabet's terminals, then those the grammar
// brings), the character classes of terminal and variable names, and the one
// function that creates terminals, simple notes and time-pattern names.
//
// A terminal's index is the value of its T3 token, the row of the homomorphism
// images and the slot of its sound-object prototype. Simple notes are not
// terminals: a note name stands for 16384 + key.

#include <cstdint>

#include "core/engine_state.h"  // Jvok
#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_Vok;   // terminal names, index 0..Jvok-1; the handle may hold spare null slots
extern int32_t Jfunc;        // index of the pseudo-terminal "'-->'", 0 when none

inline constexpr int32_t kSimpleNoteBase = 16384;   // 16384 + key stands for a simple note
inline constexpr int32_t kMaxTerminals = kSimpleNoteBase;   // terminal indexes stay below the simple notes
inline constexpr int32_t kMaxTerminalName = 30;     // characters of a terminal or pattern name

// The reserved words that no terminal may be named.
inline constexpr int kNilStrings = 4;
extern const char* const NilString[kNilStrings];   // "nil" "lambda" "empty" "null"

// Character classes (Mac Roman bytes).
int OkVokChar(char c);    // may begin a terminal name
int OkVokChar2(char c);   // may continue one
int OkChar(char c);       // may be part of a variable name, a glossary or script word

// Finds or creates the terminal (or, with pattern, the time pattern) named name.
// - countonly: only counts one more (Jvok or Jpatt) and returns 0;
// - a reserved word: ShowError(54) and ABORT;
// - a name already there: its index; a time pattern declared twice is refused
//   ("Can't accept", ShowError(48), ABORT);
// - notes: a name that begins with a note name of the current convention not
//   followed by a digit is the simple note 16384 + key (ABORT after an alert when
//   the key is out of range);
// - else the name is created at index Jvok (Jpatt), counted once, after room was
//   made for it; resetobjects makes the prototypes untried; append (a terminal of
//   the grammar while the alphabet is compiled) also releases the prototypes and
//   appends the name to the Alphabet window. A terminal or time pattern whose
//   object code (the terminals', then the compiled time patterns') would reach
//   kSimpleNoteBase is refused (told in the Trace window, ABORT): it would read as
//   a note.
// Returns the index, 16384 + key, 0 in count mode, or ABORT.
int32_t CreateVok(int resetobjects, int notes, CStringHandle name, int countonly, int append, int pattern);

// Grows p_Vok and every homomorphism image to Jvok entries after terminals were
// added (time patterns must then be compiled again); with Jvok below 2, makes "_"
// and "-" again. OK or ABORT.
ReturnCode CheckTerminalSpace();

void InitTerminalGlobals();

// ---------------------------------------------------------------------------
// Makes p_Vok and every image hold at least n entries (new names null, new images
// the identity); CompiledPt is cleared when anything grew. OK or ABORT.
ReturnCode MakeTerminalRoom(int32_t n);
