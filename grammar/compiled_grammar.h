#pragma once
// The compiled grammar: the records that the grammar and glossary compilers fill
// and the derivation reads. Gram holds the grammar, GlossGram the glossary; each
// has a table of subgrammars (entry 0 unused), each subgrammar a table of rules
// (entry 0 unused). Rule records are fixed-size so that rule j of subgrammar i is
// two indexings away; the capacities come from the pre-scan of the grammar text.

#include <cstdint>

#include "core/engine_state.h"  // CompiledGr, CompiledGl
#include "core/strings.h"
#include "grammar/tokens.h"

// One element of a rule's flag list ("/flag/" forms of an argument).
struct FlagOp {
  int32_t flag;        // flag index 1..Jflag into p_Flagname and p_Flag
  int32_t increment;   // added when the rule is applied
  int32_t value;       // operand of a comparison or assignment, as kind says
  char kind;           // 0 constant, 1 K parameter, 2 another flag
  int32_t operator_;   // 0 none, 7..12 comparisons, 13 assignment (see FlagOperator)
  Hdl<FlagOp> next;    // next element, null at the end
};

// Operators of FlagOp.operator_.
enum FlagOperator : int32_t {
  kFlagNoOperator = 0,
  kFlagEqual = 7,          // "="
  kFlagLess = 8,           // "<" (also 0xDC)
  kFlagGreater = 9,        // ">" (also 0xDD)
  kFlagLessOrEqual = 10,   // "≤" (0xB2)
  kFlagGreaterOrEqual = 11,// "≥" (0xB3)
  kFlagNotEqual = 12,      // "≠" (0xAD)
  kFlagAssign = 13,        // "=" in a right argument
};

// A remote context written around the left argument of a rule.
struct RemoteContext {
  int32_t positive;       // 1 for "(...)", 0 for a negative "#(...)"
  TokenArray p_context;   // its tokens
};

// One rule. Every field is 0 in a fresh record unless said otherwise.
struct RuleRec {
  Hdl<FlagOp> p_leftflag;        // flags written in the left argument, null when none
  Hdl<FlagOp> p_rightflag;       // flags written in the right argument
  int16_t mode;                  // derive mode, index into Mode
  int32_t operator_;             // rule operator, index into Arrow ("operator" is a keyword)
  int32_t weight;                // written weight; 127 when none; INT_MAX infinite
  int32_t incweight;             // weight increment of <n+i> or <n-i>
  int32_t currweight;            // current weight during a derivation
  int32_t kweight;               // k of a <Kk> weight, 0 when none
  char metavariable;             // the left argument holds a "?n"
  int32_t leftoffset;            // shared leading words, less the shared negative contexts
  int32_t rightoffset;           // the same at the ends
  int32_t leftnegcontext;        // shared leading negative-context pairs
  TokenArray p_leftarg;
  TokenArray p_rightarg;
  Hdl<RemoteContext> p_leftcontext;    // written left of the left argument, null when none
  Hdl<RemoteContext> p_rightcontext;   // written right of the left argument
  int32_t oldgramindex;          // subgrammar number of the label before renumbering
  int32_t oldrulindex;           // rule number of the label before renumbering
  int32_t gotogram, gotorule;    // _goto(g,r); gotogram 0 when none
  int32_t failedgram, failedrule;  // _failed(g,r); failedgram 0 when none
  int32_t repeat;                // _repeat(n) count
  int32_t repeatcontrol;         // k of _repeat(Kk), 0 when none
  char tools[8];                 // byte k-3 for rule tool k (3..10): 1 left, 2 right, added
  char destru;                   // _destru recorded for the rule
};

// One subgrammar.
struct SubgramRec {
  int32_t number_rule;     // rules 1..number_rule
  int32_t type;            // index into SubgramType; 0 RND
  int32_t oldindex;        // the "gram#" number before the last renumbering, 0 when none changed
  int16_t seed;            // of _srand(n), -1 when none
  Hdl<RuleRec> p_rule;     // RuleRec[0..MaxRul]; entry 0 unused
  char tools[10];          // byte k-3 for procedure k (3..12): tools, _destru, _randomize
};

// A compiled grammar or glossary.
struct GramRec {
  int32_t number_gram;          // subgrammars 1..number_gram
  int32_t truegrammar;          // the last compilation raised no NotQMCase flag
  int32_t hastemplates;         // a "TEMPLATES:" section exists
  int32_t hasprocedures;        // _destru or a rule procedure occurs
  Hdl<SubgramRec> p_subgram;    // SubgramRec[0..MaxGram]; entry 0 unused
};

extern GramRec Gram;        // the compiled grammar
extern GramRec GlossGram;   // the compiled glossary

extern int32_t MaxGram;       // subgrammar capacity of Gram.p_subgram
extern int32_t MaxRul;        // rule capacity of every subgrammar
extern int32_t N_err;         // errors of the current compilation
extern CStringHandle p_InitScriptLine;   // the grammar's "INIT:" instruction
extern int InitThere;         // 2 when the grammar has an "INIT:" line
extern int32_t VoksInGrammar; // terminals that only the grammar text names
extern int FirstTime;         // a start-up item is still to be played

// Subgrammar types, derive modes and rule operators, by index.
inline constexpr int kSubgramTypes = 7;
extern const char SubgramType[kSubgramTypes][8];   // "RND" "ORD" "LIN" "SUB" "SUB1" "TEM" "POSLONG"
enum SubgramTypeIndex : int32_t { RNDtype = 0, ORDtype, LINtype, SUBtype, SUB1type, TEMtype, POSLONGtype };
inline constexpr int kModes = 3;
extern const char Mode[kModes][6];                 // "RND" "LEFT" "RIGHT"
inline constexpr int kArrows = 3;
extern const char Arrow[kArrows][4];               // "<->" "-->" "<--"

// Flags of the features that make a grammar non-standard, and their reasons.
inline constexpr int kNotQMCases = 10;
extern int32_t NotQMCase[kNotQMCases];
extern const char* const NotQMCaseText[kNotQMCases];

void InitCompiledGrammar();   // start-up state: no grammar, no glossary
