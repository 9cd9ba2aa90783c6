#pragma once
// The encoder: the one reader of the symbolic item syntax. It turns a stretch of
// text (a rule argument, a glossary side, an item, a remote context) into a new
// TokenArray, fills the rule's flag list and remote contexts, records the rule's
// procedures, creates the terminals and variables it meets and applies metronome
// procedures at once. Master and slave brackets are bound by Recode
// (grammar/master_slave.h) before the array is returned.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// The kinds of text, a bit mask also or-ed into the status of every variable met.
enum EncodeKind : int {
  kItemText = 0,            // start string, data line, selection, remote context
  kLeftArgumentText = 1,    // left argument of a grammar rule
  kRightArgumentText = 2,   // right argument of a grammar rule
  kGlossaryLeftText = 4,    // left side of a glossary line
  kGlossaryRightText = 8,   // right side of a glossary line
};

// Encodes the text from *p_start to *p_end (inclusive; a NUL, line feed or return
// ends it earlier). loose is 1 for items, remote contexts and glossary lines (a
// procedure other than the metronome ones is then read as text), 0 for rules; igram
// and irul name the rule (0 outside rules). A left argument's remote contexts go to
// the two context slots, its numbered wildcards set *p_haswildcards, flags are
// appended to *p_flaglist; g makes every script-line control a new entry. *p_status
// is 1, or the stop code when the user stopped the encoding. Returns the new array
// (exactly its size), or null after the message; what this call added to the flag
// list and the context slots is then taken back. The context slots must come empty;
// any slot may be null where the kind has none.
TokenArray Encode(int loose, int igram, int irul, const char** p_start, const char** p_end,
                  Hdl<RemoteContext>* p_leftcontext, Hdl<RemoteContext>* p_rightcontext, char* p_haswildcards,
                  int kind, Hdl<FlagOp>* p_flaglist, int g, int* p_status);

// Reads the remote context whose "(" is at *p_start (the text ends at *p_end) into a
// new record in *p_slot. 1 done (cursor after the ")"), 0 failed after its message, or
// a negative stop code.
ReturnCode GetContext(int igram, int irul, const char** p_start, const char* end, Hdl<RemoteContext>* p_slot,
               char* p_haswildcards);

// The decimal integer at *p (modulo 2^32), moving past it; 0xFFFFFFFF when no digit.
uint32_t FindNumber(const char** p);
// The T0 value of a sign character, -1 when it is none ("&" gives 18).
int FindCode(char c);

// Frees a flag list.
void DisposeFlagList(Hdl<FlagOp>* p_list);
