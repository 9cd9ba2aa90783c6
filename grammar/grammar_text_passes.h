#pragma once
// Passes over the grammar text around a compilation. They keep the text in its
// canonical form (every rule labelled "gram#g[r]" with its true position, every
// subgrammar with a type line, the tempo written) and its internal references
// consistent (the targets of _goto and _failed follow a renumbering). Every change
// is made in the Grammar window without activating it, and the selection that the
// compiler saved (GramSelStart, GramSelEnd) is kept on the same text.

#include <cstdint>

extern int32_t GramSelStart, GramSelEnd;   // the Grammar window's selection, saved while compiling

// An upper bound of the terminal names that only the grammar text brings: every
// blank followed by a quote (a quoted terminal) and every "<<" or pair of 0xDC
// (an out-time object), outside remarks in square brackets. 0 for an empty window.
int32_t AddVoksInGrammar();

// Rewrites the label of rule irul of subgrammar igram, whose line starts at offset
// linestart of the Grammar window (line is the rule as read), so that it reads
// "gram#igram[irul]"; the labels it carried go to the rule's oldgramindex and
// oldrulindex and the subgrammar's oldindex. *p_pos (the reading position) and *p_end
// (the text length) follow every change; *p_changed is set to 1 when the text changed. 1.
int Renumber(const char* line, int32_t linestart, int32_t* p_pos, int32_t igram, int32_t irul, int32_t* p_end,
             int* p_changed);

// After a successful compilation: a type line at the top of every subgrammar that has
// none, and the metronome and nature of time in front of the first subgrammar's rules
// when the grammar does not give them. 1.
int InsertSubgramTypes();

// After the last line: the targets of _goto and _failed written in the old numbering
// are mapped to the new one and rewritten in the text, then checked together with
// _repeat; each wrong target is printed, counted in N_err and marked "?" in the text. 1.
int CheckGotoFailed();

// Maps a target (g, r) written in the numbering the labels had before Renumber to
// the new numbering, in place; a pair no label had stays as it is. 1.
int NewIndex(int32_t* p_g, int32_t* p_r);

// Rewrites the argument of procedure proc (0 _goto, 1 _failed) in the text of the rule
// labelled "gram#igram[irul]" as "(g,r)", with "?" after g when mark is 1 and after r
// when mark is 2. The rule is its line as the compiler reads it: continued with '¬',
// after a remark of several lines; a procedure named inside a remark is not it. 1.
int UpdateProcedureIndex(int proc, int32_t igram, int32_t irul, int32_t g, int32_t r, int mark);

// Adds delta to GramSelStart and GramSelEnd when they are at or after at. 1.
int MaintainSelectionInGrammar(int32_t at, int32_t delta);

// The parts of a rule label "gram#g[r]" at the start of s (n characters, "gram#" in
// any case), as offsets into s. The number is its digits (a label without digits has
// the characters up to a separator or "[" in their place); the rule number is the
// digits of a "[r]" that follows after separators.
struct RuleLabel {
  int32_t numStart = 0, numEnd = 0;      // the subgrammar number
  int32_t afterNumber = 0;               // after the separators that follow it
  int32_t ruleStart = -1, ruleEnd = -1;  // the rule number's digits, -1 when there is no "[r]"
  int32_t end = 0;                       // after the label
};
// False when s does not begin with "gram#".
bool ReadRuleLabel(const char* s, int32_t n, RuleLabel* label);

void InitGrammarTextPassGlobals();
