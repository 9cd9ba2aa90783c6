#pragma once
// Whether and where a rule's argument occurs in a work string. A work string and a
// rule argument are token arrays; positions and lengths count words, a position is
// always even and names the pair that starts there, and the end pair is never part
// of a match.
//
// Elements of an argument: "#" x (T0, 2) followed by one pair, a negative element
// that takes any item pair but excludes the argument when every negative element
// finds its own pair x; "?" (T0, 1), which takes one symbol, bracket or control
// pair; "?n" (T6, n), which does the same and binds n to that pair; and literals,
// which take the identical pair. The leading negative elements that both arguments
// of a rule share (leftnegcontext) are matched against the pairs just left of the
// position, so that a position names the first element after them.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// One pair of a token array.
struct TokenPair {
  int32_t code;
  int32_t value;
};

// The pairs bound to the numbered wildcards ?1 .. ?32 (entry 0 unused); code -1
// marks an empty entry. Most rules bind nothing, so a table remembers whether an
// entry may be set and Clear costs nothing when none was.
inline constexpr int kBindings = 33;
struct BindingTable {
  TokenPair entry[kBindings];
  bool bound = true;   // some entry may be set (a fresh table holds anything)
  void Clear();
  void Bind(int n, const TokenPair& pair) {
    entry[n] = pair;
    bound = true;
  }
};

// The item pairs taken by the "#" and "?" elements of one match, in argument order.
// A negative element that lay outside the item (before its start or beyond its end)
// has an entry too, with code -1, so that the rewrite reads the entries in step with
// the elements of the other argument. A rewrite copies at most kMaxCapturedPairs.
inline constexpr int kMaxCapturedPairs = 99;
struct CapturedList {
  int32_t count;                            // entries met, possibly more than stored
  TokenPair pair[kMaxCapturedPairs + 1];    // the first ones
  void Clear() { count = 0; }
};

// A token array as the matcher reads it, measured once: a word past its end reads as
// the end mark. A search measures the work string and the argument once, not at
// every position it tries; the view holds while the array is not resized.
struct TokenView {
  const int32_t* w = nullptr;
  int32_t n = 0;
  TokenView() = default;
  explicit TokenView(TokenArray h);
  int32_t At(int32_t i) const { return i >= 0 && i < n ? w[i] : kEndMark; }
  int32_t W(int32_t i) const { return w[i]; }   // a word of a pair that is not at the end
  bool EndAt(int32_t i) const { return i + 1 >= n || i < 0 || (w[i] == kEndMark && w[i + 1] == kEndMark); }
};

// The derivation directions.
enum DeriveDirection : int { kAnalysis = 0, kProduction = 1, kTemplates = 2 };

// Matches arg against the work string at pos. offset: under SUB, the item words of
// the argument's shared start, which lies behind pos (SubstitutionOffset); anything
// else is taken as 0. negcontext is the rule's leftnegcontext. bind: the
// wildcards bind straight into *p_table (emptied first); otherwise they bind into
// *p_scratch and, on success, are merged into *p_table, the match failing when two
// wildcard numbers would then hold the same pair. Out: the negative elements that
// lay inside the item, the first word of the argument and of the item taken, and
// the matched length (under SUB without those negative elements). 1 or 0.
int Found(TokenArray p_string, int type, TokenArray p_arg, int32_t offset, int32_t negcontext,
          int32_t* p_neginside, int32_t pos, int bind, CapturedList* p_captured, BindingTable* p_table,
          BindingTable* p_scratch, int32_t* p_argstart, int32_t* p_itemstart, int32_t* p_length,
          int haswildcards);

// The first position where arg occurs: from the left in production and in the
// enumeration of templates, from the right in analysis; with checkcontexts the
// rule's remote contexts must hold there too. *p_length is the matched length.
// -1 when none.
int32_t FindArg(TokenArray p_string, int type, TokenArray p_arg, int checkcontexts, int32_t* p_length,
                BindingTable* p_table, CapturedList* p_captured, const RuleRec& rule, int direction);

// 1 when both remote contexts of the rule hold for the argument matched at pos
// (its first word in the item) with the given length. Each context is the leftmost
// occurrence of its tokens in the whole string, its wildcards checked against and
// merged into *p_table. The captured list of the argument is left as it was.
int OkContext(TokenArray p_string, int type, const RuleRec& rule, int32_t pos, int32_t length, BindingTable* p_table,
              CapturedList* p_captured);

// ---------------------------------------------------------------------------
// A match as the rewrite and the candidate search use it.
struct ArgMatch {
  int32_t argstart = 0;    // first word of the argument that met the item
  int32_t itemstart = 0;   // first word of the item taken
  int32_t length = 0;      // words taken (under SUB without the negative elements inside)
  int32_t neginside = 0;   // leading negative elements inside the item
};

// Found at pos (bound into *p_table), then OkContext on the occurrence. 1 or 0;
// *p_contextfailed (may be null) tells which of the two failed.
ReturnCode MatchAt(TokenArray p_string, int type, TokenArray p_arg, const RuleRec& rule, int32_t pos, int32_t offset,
            BindingTable* p_table, CapturedList* p_captured, ArgMatch* p_match, int* p_contextfailed);
// The same on views of the string and of the argument that the caller measured.
ReturnCode MatchAt(TokenArray p_string, const TokenView& item, int type, const TokenView& arg, const RuleRec& rule,
            int32_t pos, int32_t offset, BindingTable* p_table, CapturedList* p_captured, ArgMatch* p_match,
            int* p_contextfailed);

// A pair that every match of arg needs, so that a search passes most positions over
// at a glance: the first literal element of the argument, whose pair must stand at
// the position + *p_at (negcontext and offset as Found takes them). false when the
// argument has no literal element, or leading elements that are not the negative
// elements negcontext counts.
bool ArgumentProbe(const TokenView& arg, int type, int32_t negcontext, int32_t offset, int32_t* p_at,
                   TokenPair* p_pair);

struct RulePlan;

// Where a search finds a rule's argument when the work string is not the flat token
// array FindArg reads (a long derivation holds it in blocks): what FindArg with
// checkcontexts finds, in the direction the finder was made for. plan: the rule's,
// or null.
class ArgumentFinder {
 public:
  virtual int32_t Find(const RuleRec& rule, const RulePlan* plan, TokenArray arg, int32_t* p_length,
                       BindingTable* p_table, CapturedList* p_captured) = 0;

 protected:
  ~ArgumentFinder() = default;
};

// The symbol tokens: T3, T4, T7, T8, T9 and T25.
inline bool IsSymbolToken(int32_t code) {
  return code == T3 || code == T4 || code == T7 || code == T8 || code == T9 || code == T25;
}
