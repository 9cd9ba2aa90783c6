#pragma once
// The item printer: one walk over a TokenArray that writes it back in the item
// syntax (into a text window or a file), rewrites it as a flat TokenArray (slaves
// replaced by their masters' content, homomorphisms applied, brackets dropped), or
// matches it against another array (templates). Symbols are printed through the
// homomorphisms that the text itself does not show, so that the text reads back
// through Encode to the same tokens; an item may also be laid out on the time grid
// Prod, with prolongations and periods in lines.

#include <cstdint>
#include <cstdio>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "grammar/tokens.h"

// Prints *p_item.
// - mode: 1 when the item may be shown in period layout (DisplayMode), else 0; in
//   mode 1 the signs that only structure the text (brackets, markers, homomorphism
//   names) are not printed.
// - match: compares the item (a template) with the array in *p_out; with tobuffer 1.
// - newline: ends the text with a return.
// - expand: shows the item on the time grid Prod even when mode is 0.
// - bare: a blank after every terminal, note and time pattern; quoted terminals
//   without their quotes.
// - tobuffer: writes tokens into *p_out (made when null) instead of text; w is ignored.
// - file: stdout stands for window w's text; any other stream gets the text; null is
//   refused after an alert.
// OK when all of it was written (or matched); RESUME while another print runs;
// ABORT on a write failure, a stop or a token that can't be printed (its code and
// value are printed with " ???"); QUIT or the pending EventState when the user quits
// or a stop request arrives; 0 when the match fails or the file is null.
int PrintArg(int mode, int match, int newline, int expand, int bare, int tobuffer, FILE* file, int w,
             TokenArray* p_out, TokenArray* p_item);

// 1 when the item may be shown in period layout, else 0. *p_isrule becomes 1 when
// the item holds the rule-arrow pseudo-terminal; *p_headratio 1 when a number before
// the first symbol is followed by "+" or "/".
int DisplayMode(const TokenArray* p_item, int* p_isrule, int* p_headratio);

// Writes character c into the text engine when file is stdout, else to the file.
// OK, or ABORT when there is nowhere to write or the write fails.
ReturnCode OutChar(FILE* file, TextHandle th, char c);

// Writes the period sign: ".", or with UseBullet "•" (" • " with SplitTimeObjects).
// OK or ABORT.
ReturnCode PrintPeriod(FILE* file, TextHandle th);

// The word index of the first symbol of the n-th master marker (T2, 0) counting back
// from the slave marker at word index; -1 when there is none.
int32_t SearchOrigin(const TokenArray* p_item, int32_t index, int32_t n);

// 1 when control token code may hold a K form 128 + k, which prints as "K%ld".
int AcceptControl(int32_t code);

// From word index (the start of a field of a polymetric expression), 1 when a period
// stands at the field's own brace level before the field ends, else 0; *p_endsign
// receives the sign that ends the field (kSignCloseBrace or kSignComma), or -1 when
// the array ends first. p_endsign may be null.
int SequenceField(const TokenArray* p_item, int32_t index, int32_t* p_endsign);

// ---------------------------------------------------------------------------
inline constexpr int kMaxPrintHomomorphisms = 127;   // homomorphisms in force at once
inline constexpr int kMaxBracketLevel = 128;          // error 40 at this bracket level
inline constexpr int kMaxTabSections = 20;            // numbers of periods per line in a head
