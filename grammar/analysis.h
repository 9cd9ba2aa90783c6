#pragma once
// Analysis: whether the grammar can produce a given item. The item is rewritten
// backwards, subgrammar after subgrammar from the last to the first, each rule's
// right argument replaced by its left one, and it is accepted when nothing but the
// start symbol is left (after leading numbers and tempo signs). The item may first
// be matched against the grammar's templates, which then give its structure.
// Learning rides on it: each rule applied counts one in its current weight.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/tokens.h"

// The verdict of an analysis.
inline constexpr int kAccepted = 1;
inline constexpr int kRejected = 0;
inline constexpr int kUndecided = -4;

// Analyses the item in *pp_item (*p_length its words). learn: each rule applied adds
// 1 to its current weight, and a rejected item ends with ABORT; templates: the item
// is matched against the templates that begin at offset templatepos of the Grammar
// window, all of them with alltemplates. remark: the item's initial remark (may be
// empty), which every message carries. *p_result: the verdict. OK, or a stop code.
ReturnCode Analyze(TokenArray* pp_item, int32_t* p_length, int* p_replay, int learn, int templates, int alltemplates,
            int32_t templatepos, int* p_result, const char* remark);

// Analyse's frame: the ticks played out, ComputeOn raised while it runs. An empty
// item gives OK with no verdict.
ReturnCode AnalyzeBuffer(TokenArray* pp_item, int learn, int templates, int alltemplates, int32_t templatepos,
                  int* p_result, const char* remark);

// Analyses each item selected in the last edited window and marks its line
// "[PASSED] " or "[FAILED] " (not in the Trace window); with learn, the weights
// learned are then kept, added or discarded as the user says. 1; 0 (grammar not
// compiled, nothing selected, an item that could not be encoded, no room for the
// stacks); ABORT; QUIT.
int AnalyzeSelection(int learn);
