#pragma once
// Rewriting one occurrence of a rule's argument. Production replaces the left
// argument by the right one, analysis the right one by the left one. Outside SUB
// the work string is rewritten in place; a SUB pass writes into a separate
// destination string while it scans the work string.

#include <cstdint>
#include <optional>

#include "core/messages.h"
#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/rule_matching.h"
#include "grammar/tokens.h"

struct RulePlan;

extern int32_t NeedZouleb;     // serial-tool tokens written by rewrites since the derivation began
// UseBufferLimit (ask before the item outgrows BufferSize) is in core/engine_state.h.
extern int ShownBufferSize;    // the Buffer dialog was already shown during this production

// The placement modes of a rewrite: the rule's derive modes and the SUB scan.
enum PlacementMode : int { kPlaceRandom = 0, kPlaceLeft = 1, kPlaceRight = 2, kPlaceSub = 3 };
// The draws of a random placement end, since the position found first qualifies; a
// bound keeps a caller's mistake from looping for ever (the position found is taken).
inline constexpr int kPlacementDraws = 100000;

// The step of a random placement over span + 1 words from a draw of the generator:
// trunc(span x draw / (2^31 - 1) x 0.5), the position being 2 x step words further.
// The floating-point result, worked out in fixed point where that gives the same step,
// since a long item's placement may try many thousand draws.
class PlacementSteps {
 public:
  explicit PlacementSteps(int32_t span);
  int32_t Of(int32_t draw) const {
    // draw x scale_ / 2^64 lies below the exact quotient by less than 2^-33, and the
    // floating-point result differs from that by less than 2^-21 (two roundings of a
    // value below 2^30): the same truncation unless the fraction is that near an integer.
    const unsigned __int128 v = static_cast<unsigned __int128>(static_cast<uint64_t>(draw)) * scale_;
    const uint64_t fraction = static_cast<uint64_t>(v);
    if (fixed_ && fraction - kNear < ~uint64_t{0} - 2 * kNear) [[likely]]
      return static_cast<int32_t>(static_cast<uint64_t>(v >> 64));
    return static_cast<int32_t>(half_ * (static_cast<double>(draw) / 2147483647.0));
  }
  // Of for each of the n draws into steps, several at once where the processor has
  // the instructions for it.
  void OfMany(const int32_t* draws, int32_t* steps, int n) const;

 private:
  static constexpr uint64_t kNear = uint64_t{1} << 45;   // 2^-19 of a step
  double half_;
  uint64_t scale_ = 0;   // 2^63 x span / (2^31 - 1), rounded down
  bool fixed_;           // the span is not negative
};

// Applies rule irul of subgrammar igram of *p_gram found at posfound (a position as
// FindArg gives it). *p_length is the work string's length in words. Under SUB the
// target goes to *pp_dest at *p_wpos, the scan position *p_scanpos advances past
// the source, *p_changed is set when source and target differ and *p_mastercount
// counts the masters written in this pass. replay: recorded decisions are replayed
// (the rule is applied where it was found, and the buffer grows without asking).
// The position of the rewrite; ABORT; or STOP when the user refused to enlarge the
// buffer (the work string is then unchanged). plan: the rule's, when the caller has
// it (else it is worked out here); found: the caller's search found the source at
// posfound (under SUB at the scan position) and nothing ran since, so that a source
// of literals alone is not matched again.
int Derive(TokenArray* pp_string, GramRec* p_gram, TokenArray* pp_dest, int32_t* p_length, int igram, int irul,
           int32_t posfound, int32_t* p_scanpos, int type, int replay, int* p_changed, int32_t* p_wpos,
           int32_t* p_mastercount, int direction, const RulePlan* plan = nullptr, int found = 0);

// Derive for the rule the caller holds, rule irul of subgrammar igram as Derive would
// find it: the same checks and the same rewrite.
int DeriveRule(TokenArray* pp_string, const RuleRec& rule, TokenArray* pp_dest, int32_t* p_length, int32_t posfound,
               int32_t* p_scanpos, int type, int replay, int* p_changed, int32_t* p_wpos, int32_t* p_mastercount,
               int direction, const RulePlan* plan, int found);

// The rewrite that Derive prepares: finds the occurrence by placement mode and
// writes target over source. offset: under SUB, the item words of the source's
// shared start, which lies behind the scan (SubstitutionOffset);
// lengthdiff and masterdiff come from CountMarkers (the slaves after the rewrite are
// renumbered by masterdiff; the tail moves by what the target really writes); plan
// and found as Derive has them.
int Insert(int type, TokenArray* pp_string, TokenArray* pp_dest, const RuleRec& rule, int32_t pos, int32_t offset,
           int32_t lengthdiff, TokenArray source, TokenArray target, int32_t* p_length, int32_t* p_scanpos,
           int placement, int32_t masterdiff, int32_t* p_wpos, int32_t* p_mastercount, int replay, int direction,
           const RulePlan* plan = nullptr, int found = 0);

// Copies the pairs at pos into the destination at *p_wpos up to the next symbol
// (the first pair whatever it is when copyfirst), adding masteroffset to the slave
// markers copied; the destination grows as needed and stays terminated. The
// symbol's position, -1 at the string's end, or ABORT.
int32_t NextPos(TokenArray* pp_string, TokenArray* pp_dest, int32_t* p_wpos, int32_t masteroffset, int32_t pos,
                int copyfirst);

// The master markers (T2, 0) of an argument; *p_length its words without the "#" pairs.
int32_t Countmark(TokenArray arg, int32_t* p_length);
// Masters in target minus masters in source; *p_lengthdiff their lengths' difference
// (without "#" pairs).
int32_t CountMarkers(int32_t* p_lengthdiff, TokenArray source, TokenArray target);
// Renumbers by b the slave markers from start on that refer back past start. 1.
int Cormark(TokenArray string, int32_t start, int32_t b);

// After rule irul of subgrammar igram was applied: the increments of its left flag
// list, then the assignments and increments of its right one. 1, or ABORT for a
// flag index beyond the flag table.
ReturnCode ChangeFlagsInRule(GramRec* p_gram, int igram, int irul);

// The _destru procedure: the work string flattened by the item printer (homomorphisms
// applied, brackets and markers left out, slaves replaced by their masters). 1 or ABORT.
ReturnCode Destroy(TokenArray* pp_string);

void InitRewritingGlobals();

// ---------------------------------------------------------------------------
// Rule irul of subgrammar igram, or null when either number is out of its table.
RuleRec* RuleOf(GramRec* p_gram, int igram, int irul);
// Makes *pp hold at least words words (growing by half); OK or ABORT.
ReturnCode EnsureWords(TokenArray* pp, int64_t words);
// (T12, 21), (T12, 22), (T12, 24) and T39: the serial tools a rewrite counts.
bool IsSerialTool(int32_t code, int32_t value);
// The pairs that the target writes over an occurrence: target words from tstart to
// tend, after the elements of words 0..tstart-1 were passed over (consuming their
// captured pairs as the source did), written from out (null: only counted; room for
// tend - tstart + 2 words is enough). The words written, or -1 after the message
// (ABORT). p_table: the bindings, null when nothing was bound.
int64_t WriteTarget(const TokenView& target, int32_t tstart, int32_t tend, const CapturedList& captured,
                    const BindingTable* p_table, int32_t* out);
// The buffer limit: the rewritten item, end pair included, must fit in BufferSize
// words. OK, STOP when the user refused to enlarge it, ABORT.
ReturnCode CheckBufferLimit(int64_t need, int replay);
// What Derive checks before it looks for the rule: no memory error pending (else it is
// told), a work string. OK or ABORT.
ReturnCode CheckDerive(TokenArray* pp_string, int32_t* p_length);
// What a rewrite of the rule starts from: its plan in the direction (the one given
// when it is the rule's, else one made into *p_made, and *p_found cleared) and the
// placement: the rule's derive mode under RND and ORD in a production that replays
// nothing, SUB's scan under SUB, LEFT otherwise. Null, after the internal message, for
// a missing argument.
const RulePlan* RewritePlan(const RuleRec& rule, int type, int direction, int replay, const RulePlan* plan,
                            std::optional<RulePlan>* p_made, int* p_found, int* p_placement);
// The occurrence a rewrite takes at p when it is placed there (LEFT, or RND after its
// draws): a source of literals alone that the search found there (known) is its words
// there; otherwise match(p, &contextfailed) finds it into *p_match. OK, or ABORT after
// the internal message.
template <class Match>
ReturnCode OccurrenceAt(int32_t p, bool known, TokenArray source, const TokenView& src, ArgMatch* p_match, Match match) {
  if (known) {
    p_match->itemstart = p;
    p_match->length = src.n > 0 ? LengthOf(&source) : 0;
    return OK;
  }
  int contextfailed = 0;
  if (match(p, &contextfailed)) return OK;
  if (Beta) Alert1(contextfailed ? "Err Insert().  Not OkContext" : "Err Insert().  Not found");
  return ABORT;
}
