/*
 * Holds the state that the grammar compilers and the derivation share, with the name tables for
 * types, modes and operators and the texts that explain non-standard features. InitCompiledGrammar
 * brings that state to "nothing compiled".
 */
#include "grammar/compiled_grammar.h"

#include "platform/macroman.h"

GramRec Gram;
GramRec GlossGram;
int32_t MaxGram;
int32_t MaxRul;
int32_t N_err;
CStringHandle p_InitScriptLine;
int InitThere;
int32_t VoksInGrammar;
int FirstTime;
int32_t NotQMCase[kNotQMCases];

// Kept in the order of SubgramTypeIndex, since a subgrammar's type is the index here.
const char SubgramType[kSubgramTypes][8] = {"RND", "ORD", "LIN", "SUB", "SUB1", "TEM", "POSLONG"};
const char Mode[kModes][6] = {"RND", "LEFT", "RIGHT"};
const char Arrow[kArrows][4] = {"<->", "-->", "<--"};

const char* const NotQMCaseText[kNotQMCases] = {
    "Rule(s) with ‘lambda’, ‘empty’, ‘null’ or ‘nil’ as right argument"_mr,  // 0
    " ",                                                                      // 1
    "‘SUB’ or ‘SUB1’ or ‘POSLONG’ substitutions(s)"_mr,                       // 2
    "No rule is valid for parsing.  Use ‘<->’ instead of ‘-->’"_mr,           // 3
    "Item contains polymetric structure(s)",                                  // 4
    "‘<Kx>’ controlled rule weight(s)"_mr,                                    // 5
    "‘/flag/’ programmed grammar(s)"_mr,                                      // 6
    "Using tool(s): ‘_destru’,‘_goto’,‘_failed’,‘_repeat’,‘_retro’,‘_rndseq’"_mr,  // 7
    "Grammar is empty!",                                                      // 8
    "Period notation is not handled in grammars",                             // 9
};

// Handles are set to null and nothing here disposes of what they pointed to, so it belongs at
// start-up, before a grammar is compiled.
void InitCompiledGrammar() {
  Gram = GramRec{};
  GlossGram = GramRec{};
  MaxGram = MaxRul = N_err = 0;
  CompiledGr = CompiledGl = 0;
  p_InitScriptLine = nullptr;
  InitThere = 0;
  VoksInGrammar = 0;
  FirstTime = 0;
  for (int32_t& f : NotQMCase) f = 0;
}
