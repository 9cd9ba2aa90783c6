#pragma once
// Grammar procedures: the words beginning with "_" that a subgrammar's procedure
// line or a rule's arguments carry. Their names come from string list 304
// (p_GramProcedure); the position of a name is the procedure index, which fixes
// what the procedure does.

#include <cstdint>

#include "core/return_code.h"

// Procedure indexes.
enum GramProcedureIndex : int {
  kProcGoto = 0,        // _goto(g,r): right argument of a rule
  kProcFailed = 1,      // _failed(g,r)
  kProcRepeat = 2,      // _repeat(n), _repeat(Kk), _repeat(Kk=n)
  kFirstTool = 3,       // 3..10: the eight tools of rules and subgrammars
  kLastTool = 10,
  kProcDestru = 11,     // procedure line of a subgrammar
  kProcRandomize = 12,  // procedure line only
  kProcMetronome = 13,  // _mm(x)
  kProcStriated = 14,
  kProcSmooth = 15,
  kProcSrand = 16,      // _srand(n) on a procedure line: the subgrammar's seed
};

// Where a procedure is read: a subgrammar's procedure line or an item, a left or a
// right argument of a rule; anything larger is the glossary (refused).
enum ProcedurePlace : int { kProcedureLine = 0, kLeftArgument = 1, kRightArgument = 2 };

// After separators, the longest procedure name at the cursor (any case) and its
// argument. Returns its index with the cursor after it: _goto and _failed give g in
// *p_out1 and r in *p_out2; _repeat its count in *p_out1 (or its K index in *p_out2,
// the count a placeholder); _mm its value in *p_x; _srand on a procedure line its
// seed in *p_seed. -8 when no procedure is there (or it is not recognised where it
// stands); ABORT after a printed refusal. igram is the current subgrammar, -1 none.
int GetProcedure(int igram, const char** p, int where, int32_t* p_out1, int32_t* p_out2, double* p_x,
                 int16_t* p_seed);

// 1 when the line at the cursor holds procedures only (it begins with "_", at least
// one procedure is read, and only separators, the end or a "[" remark follow); 0 when
// not; ABORT when a procedure was refused.
ReturnCode SkipGramProc(const char** p);
