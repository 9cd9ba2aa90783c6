#pragma once
// The grammar compiler: the text of the Grammar window becomes the compiled grammar
// Gram. It makes sure the alphabet and the time patterns are compiled, sizes the
// grammar space, hands every grammar line to the line parser, reports errors in the
// Trace window, keeps the text in its canonical form (labels, type lines, tempo) and
// tells whether the grammar is a true one.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

extern int NotFoundMetronom;     // 1 until the grammar's metronome procedure is met
extern int NotFoundNatureTime;   // 1 until its striated or smooth procedure is met
extern int JustCompiled;         // set by a successful compilation; the production clears it
extern long CompileDate;         // when the grammar was last compiled; it grows at every compilation
extern int SUBthere;             // the grammar has a SUB, SUB1 or POSLONG subgrammar

// Compiles the Grammar window. Mode 1: normal; mode 2: for the glossary compiler,
// which needs only the alphabet (the grammar counts as compiled whatever its state).
// 1 when the grammar compiled without error; 0 when it has errors or holds no rule (an
// empty grammar is told and left uncompiled); ABORT, STOP or QUIT when the
// compilation was cut short.
ReturnCode CompileGrammar(int mode);

// One line of the grammar (a locked handle, as read). 0, an error code of the compiler
// error table, or a negative ReturnCode. *p_igram and *p_irul receive the current
// subgrammar and rule; *p_ruleseen is set to 1 when a rule was compiled, *p_isrule when
// the line held a rule operator, *p_isseparator to 1 for a separator and 0 after a
// rule. With display, separators and compiled rules are written into the Trace window.
int ParseGrammarLine(CStringHandle line, int* p_ruleseen, int display, int32_t* p_igram, int32_t* p_irul,
                     int* p_isrule, int* p_isseparator);

// 1 when the grammar is not compiled or is a true grammar; otherwise prints why it is
// not one into the Trace window, alerts, and returns 0.
int ShowNotQM();

// 1 when no two rules of one subgrammar have the same left argument; otherwise lists
// them in the Trace window and returns 0; ABORT when the Trace window can't be cleared.
ReturnCode CheckDeterminism(GramRec* p_gram);

// 1 when the two arrays hold the same pairs up to and including the end mark.
int SameBuffer(TokenArray a, TokenArray b);

// The pause of a compilation that the user asked for by a click: 1 to go on,
// ABORT (stopped, or the grammar or alphabet edited meanwhile), or QUIT.
ReturnCode InterruptCompile();

// The poll every compiler makes once per line: 0 to go on, or the code that ends
// the pass (a stop of the user, or a pending EventState).
ReturnCode PollCompileInterrupt();

void InitGrammarCompilerGlobals();

// ---------------------------------------------------------------------------
// Shared by the compiler and its line parser.

// Subgrammar igram fresh: no rule, type RND, no tools, no seed, and a zeroed table of
// MaxRul + 1 rule records. OK, or ABORT when memory fails.
ReturnCode MakeSubgram(int32_t igram);
