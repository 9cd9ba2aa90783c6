#pragma once
// Derivation of a work string with the compiled grammar: Compute runs the
// subgrammars in turn, following the jumps between them, and ComputeInGram derives
// in one subgrammar until no rule applies. Every decision (subgrammar, rule,
// position) goes on the decision stack, so that a derivation can be replayed,
// undone and saved; the user may watch, trace, plan, step, pause and stop it.

#include <cstdint>

#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

extern uint32_t Tstart;      // driver clock when the derivation (or the last SUB pass) began
extern int LimCompute;       // the derivation time is limited to TimeMax
// TimeMax, the computation time limit in ms, is in core/engine_state.h.
extern int DeriveFurther;    // the item in the output window is derived further: no decision is recorded

// Derives *pp_string through subgrammars fromgram to togram of Gram. *p_length is
// the work string's length in words; *p_replay: the recorded decisions are replayed
// (cleared when the user leaves the replay). OK; 0 when the derivation stopped
// without completing (or the decisions to replay were lost); ABORT, STOP, QUIT, or
// another stop code passed up.
int Compute(TokenArray* pp_string, int fromgram, int togram, int32_t* p_length, int* p_replay);

// Derives *pp_string in subgrammar igram of *p_gram until no rule applies.
// startrule: the rule to try first (a jump's target), 0 none. direction: 1
// production, 0 analysis; learn: analysis raises the weight of every rule applied.
// OK when the subgrammar is done or a jump to another subgrammar is asked
// (*p_jumpgram > 0, with *p_jumprule); 0; ABORT; STOP; QUIT; FINISH (the next
// subgrammar follows); UNDO; -1 (restart at the recorded subgrammar); or another
// stop code.
int ComputeInGram(TokenArray* pp_string, GramRec* p_gram, int igram, int startrule, int32_t* p_length, int unused,
                  int* p_replay, int direction, int learn, int* p_jumpgram, int* p_jumprule);

void InitDerivationGlobals();

// ---------------------------------------------------------------------------
inline constexpr int32_t kDeftMaxDeriv = 200;    // entries of the stacks when a derivation starts
inline constexpr int32_t kDeftTimeMax = 59944;   // ms
inline constexpr int kRestartCode = -1;          // ComputeInGram: restart at the recorded subgrammar
// Outside SUB, a work string of at least this many words is derived in blocks that
// keep the places of the pairs the rules look for (block_string.h); the largest
// int32_t never does, which a test uses to derive both ways.
inline constexpr int32_t kDeftBlockDerivationWords = 512;
extern int32_t BlockDerivationWords;
// What the fast roads of the derivation did since start-up, for the tests that see
// them taken: stops a substitution pass swept, rules applied to a work string held in
// blocks.
struct FastRoadCounts {
  uint64_t swept = 0;
  uint64_t inblocks = 0;
};
extern FastRoadCounts FastRoads;
