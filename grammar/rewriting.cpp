/*
 * Rewrites one occurrence of a rule's source argument into its target argument, either inside the
 * work string or, during a substitution pass, into a separate destination. Derive and DeriveRule
 * check the call, take a plan and a placement from RewritePlan and pass them to Insert or
 * InsertSub, which match the source and let WriteTarget turn the target into item words from what
 * the match captured and bound. In a substitution pass NextPos copies the pairs lying between
 * rewrites, so it and InsertSub share the write position, and the destination stays terminated
 * after each of them. The in-place route measures and checks the new length before it moves a
 * word. ChangeFlagsInRule then works on the flags of a rule already applied.
 */
#include "grammar/rewriting.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "core/messages.h"
#include "core/random.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/flags.h"
#include "grammar/item_printer.h"
#include "grammar/k_parameters.h"
#include "grammar/rule_offsets.h"
#include "grammar/rule_plans.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "scripts/execution.h"

int32_t NeedZouleb;
int ShownBufferSize;

// UseBufferLimit is reset here too: at 0, CheckBufferLimit enlarges the buffer without asking the
// user.
void InitRewritingGlobals() {
  NeedZouleb = 0;
  UseBufferLimit = 0;
  ShownBufferSize = 0;
}

// Both numbers count from 1, so 0 is refused. Each is held against the recorded count and against
// the real size of the handle: with number_rule 5 but a table of 5 entries (0 to 4), rule 5 gives
// null instead of a read past the end.
RuleRec* RuleOf(GramRec* p_gram, int igram, int irul) {
  if (p_gram == nullptr || p_gram->p_subgram == nullptr) return nullptr;
  if (igram < 1 || igram > p_gram->number_gram || igram >= HandleCount(p_gram->p_subgram)) return nullptr;
  SubgramRec& sub = (*p_gram->p_subgram)[igram];
  if (sub.p_rule == nullptr || irul < 1 || irul > sub.number_rule || irul >= HandleCount(sub.p_rule)) return nullptr;
  return &(*sub.p_rule)[irul];
}

// A call may replace the handle in *pp, so a raw pointer into the words has to be taken after it,
// as InsertSub and Insert do.
ReturnCode EnsureWords(TokenArray* pp, int64_t words) {
  if (pp == nullptr) return ABORT;
  // Two words are the least a token string can have, since an empty item still needs its end pair.
  if (words < 2) words = 2;
  // A word takes 4 bytes; the bound keeps the size in bytes within what Size can hold.
  if (words > std::numeric_limits<Size>::max() / 4) return ABORT;
  if (*pp == nullptr) {
    *pp = GiveSpaceFor<int32_t>(words);
    if (*pp == nullptr) return ABORT;
    (**pp)[0] = (**pp)[1] = kEndMark;
    // A fresh array is already a valid empty item. The words after its first pair are not set
    // here.
    return OK;
  }
  while (HandleCount(*pp) < words) {
    TokenArray grown = IncreaseSpace(*pp);
    if (grown == nullptr) return ABORT;
    *pp = grown;
  }
  return OK;
}

namespace {

// The text shows up only when Beta is set, so a caller must still return its own failure code.
void Internal(const char* text) {
  if (Beta) Alert1(text);
}

bool IsMaster(int32_t code, int32_t value) { return code == T2 && value == 0; }
bool IsSlave(int32_t code, int32_t value) { return code == T2 && value > 0; }

}  // namespace

bool IsSerialTool(int32_t code, int32_t value) {
  return code == T39 || (code == T12 && (value == 21 || value == 22 || value == 24));
}

// Runs in two ways over the same input: with out null it only counts, then a second call with the
// same captures and bindings writes exactly that many words. Insert relies on this to move the
// tail before the target is written.
int64_t WriteTarget(const TokenView& target, int32_t tstart, int32_t tend, const CapturedList& captured,
                    const BindingTable* p_table, int32_t* out) {
  const int32_t* t = target.w;
  if (tend > target.n) tend = target.n;
  int64_t written = 0;
  auto put = [&](const TokenPair& pair) {
    if (out != nullptr) {
      out[written] = pair.code;
      out[written + 1] = pair.value;
    }
    written += 2;
  };
  // Captured pairs are used up in the order in which the target's elements ask for them, so
  // elements before tstart must be walked as well, though nothing is written for them.
  int32_t next = 0;   // the next captured entry
  auto take = [&](TokenPair* p_pair) {
    if (next >= kMaxCapturedPairs) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Too many wild cards in a rule argument. Not more than %ld allowed.\r",
                    static_cast<long>(kMaxCapturedPairs));
      Print(wTrace, line);
      return ABORT;
    }
    if (next >= captured.count) {
      Internal("Err. Insert(). Missing wild card");
      return ABORT;
    }
    *p_pair = captured.pair[next++];
    return OK;
  };
  // The index is tested together with its partner word, so an odd tend does not lead to half a
  // pair being read.
  for (int32_t i = 0; i + 1 < tend;) {
    const int32_t code = t[i], value = t[i + 1];
    if (code == kEndMark && value == kEndMark) break;
    const bool write = i >= tstart;
    TokenPair pair{code, value};
    // A negation is two pairs in the target, the sign and the negated element, but gives at most
    // one pair: the captured one. A target of sign, element and one literal has 6 words and writes
    // 4, or 2 when the negative element lay outside the item.
    if (code == T0 && value == kSignNegation) {
      if (take(&pair) != OK) return -1;
      // A negative element outside the item leaves nothing to write.
      if (write && pair.code != kEndMark) put(pair);
      i += 4;
      continue;
    }
    if (code == T0 && value == kSignWildcard) {
      if (take(&pair) != OK) return -1;
      // Unlike a negative element, a plain wildcard must stand for a real pair, so an end mark
      // here is an error.
      if (pair.code == kEndMark) {
        Internal("Err. Insert(). Missing wild card");
        return -1;
      }
    } else if (code == T6) {
      // The value indexes the binding table and is checked first, even when no table was given.
      if (value < 0 || value >= kBindings) {
        Internal("Err. Insert(). Unbound wild card");
        return -1;
      }
      // A wildcard the source did not bind is written as it stands: items may
      // hold numbered wildcards, and the matching accepts them.
      if (p_table != nullptr && p_table->entry[value].code != kEndMark) pair = p_table->entry[value];
    }
    if (write) put(pair);
    i += 2;
  }
  return written;
}

// Must run before the work string is changed: on STOP or ABORT neither the string nor BufferSize
// has been touched.
ReturnCode CheckBufferLimit(int64_t need, int replay) {
  if (need <= BufferSize) return OK;
  // A replay repeats recorded decisions and must not stop for a question, so it grows the buffer
  // silently.
  if (!replay && UseBufferLimit) {
    if (Answer("Buffer limit reached. Expand buffer and continue", 'N') != YES) return STOP;
  }
  // The start is at least 2 because integer growth by half would stay at 1 for ever (1 * 3 / 2 is
  // 1). From 1000 words, a need of 1600 goes through 1500 to 2250. The 64-bit type lets the size
  // pass the 32-bit limit, which is tested afterwards.
  int64_t size = BufferSize > 1 ? BufferSize : 2;
  while (size < need) size = size * 3 / 2;
  if (size > std::numeric_limits<int32_t>::max()) {
    Alert1("Item is too large");
    return ABORT;
  }
  // Worked out before ShownBufferSize is set below: the window comes to the front at the first
  // expansion, and at later ones only while the limit is in force.
  const bool front = !ShownBufferSize || UseBufferLimit;
  BufferSize = static_cast<int32_t>(size);
  SetBufferSize();
  if (ShowMessages) {
    FlashInfo("Buffer limit expanded…"_mr);
    if (front) ShowWindowInFront(wBuffer);
  }
  ShownBufferSize = 1;
  return OK;
}

ReturnCode CheckDerive(TokenArray* pp_string, int32_t* p_length) {
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(98, err);
    return ABORT;
  }
  if (pp_string == nullptr || *pp_string == nullptr || p_length == nullptr) {
    Internal("Err. Derive(). No work string");
    return ABORT;
  }
  return OK;
}

const RulePlan* RewritePlan(const RuleRec& rule, int type, int direction, int replay, const RulePlan* plan,
                            std::optional<RulePlan>* p_made, int* p_found, int* p_placement) {
  // Analysis runs the rule backwards, so the arguments change places here; what follows only knows
  // source and target.
  const TokenArray source = direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg;
  const TokenArray target = direction == kAnalysis ? rule.p_leftarg : rule.p_rightarg;
  if (source == nullptr || target == nullptr) {
    Internal("Err. Derive(). Missing argument");
    return nullptr;
  }
  // A plan is recognised by its two argument handles. One made for another rule, or for the other
  // direction, is replaced, and the pointer returned then leads into *p_made, which the caller
  // must keep alive as long as it uses the plan.
  if (plan == nullptr || plan->source != source || plan->target != target) {
    *p_made = PlanOf(rule, type, direction);
    plan = &**p_made;
    *p_found = 0;
  }
  *p_placement = kPlaceLeft;
  // A rule's own mode counts only for RND and ORD in a production that is not replayed; a replay
  // stays with LEFT so that the rule is applied at the recorded place.
  if (type == SUBtype)
    *p_placement = kPlaceSub;
  else if ((type == RNDtype || type == ORDtype) && !replay && direction != kAnalysis)
    *p_placement = rule.mode;
  return plan;
}

namespace {

// The rewrite of a substitution pass: the target's core written into the destination
// at *p_wpos, the scan moved past the source's core.
int InsertSub(TokenArray* pp_string, TokenArray* pp_dest, const RuleRec& rule, int type, int32_t offset,
              TokenArray source, TokenArray target, int32_t* p_scanpos, int32_t* p_wpos, int32_t* p_mastercount,
              const RulePlan* plan, int found) {
  if (p_scanpos == nullptr || p_wpos == nullptr || p_mastercount == nullptr || pp_dest == nullptr) return ABORT;
  const int32_t scan = *p_scanpos;
  // A source of literals alone, which the caller found where it is rewritten, binds
  // and captures nothing: it need not be matched again.
  const bool known = found && plan != nullptr && plan->plain;
  BindingTable table;
  CapturedList captured;
  captured.Clear();
  // When the match is skipped, table stays uncleared; that is harmless because bindings is then
  // null and the table is not read.
  if (!known) {
    table.Clear();
    ArgMatch m;
    int contextfailed = 0;
    const TokenView src = plan != nullptr ? plan->src : TokenView(source);
    // The match is tried at the scan position alone; offset tells it how much of the source lies
    // behind the scan.
    if (!MatchAt(*pp_string, TokenView(*pp_string), type, src, rule, scan, offset, &table, &captured, &m,
                 &contextfailed)) {
      Internal(contextfailed ? "Err Insert().  Not OkContext" : "Err Insert().  Not found");
      return ABORT;
    }
  }
  // Nothing bound: the target's numbered wildcards are written as they stand.
  const BindingTable* bindings = known ? nullptr : &table;
  const TokenView tgt = plan != nullptr ? plan->tgt : TokenView(target);
  // Only the core is rewritten: the shared start was handled before the scan came
  // here, the shared end is left for it.
  const SubstitutionParts parts = plan != nullptr ? plan->parts : SubstitutionSplit(rule, source);
  const int32_t tstart = parts.tstart, tend = parts.tend;
  // Taken before this target's own masters are counted, so that its slaves are shifted by the
  // masters of earlier rewrites only.
  const int32_t before = *p_mastercount;
  const int64_t wpos = *p_wpos < 0 ? 0 : *p_wpos;
  // An upper bound for the words written, since no pair of the target gives more than one pair.
  // The 4 words added below leave room for the end pair.
  const int64_t room = tend > tstart ? tend - tstart : 0;
  if (EnsureWords(pp_dest, wpos + room + 4) != OK) return ABORT;
  int32_t* d = **pp_dest + wpos;
  // Words that are written as they stand, without a marker or a serial tool among them.
  if (plan != nullptr && plan->copies && tstart >= 0 && tend <= tgt.n && room % 2 == 0) {
    if (room > 0) std::memcpy(d, tgt.w + tstart, static_cast<std::size_t>(room) * sizeof(int32_t));
    // The end pair lies beyond the new write position, so the next write in the pass overwrites
    // it.
    d[room] = d[room + 1] = kEndMark;
    *p_wpos = static_cast<int32_t>(wpos + room);
    *p_scanpos = scan + parts.core;
    // The result is the position of the rewrite; the caller finds the advanced scan in *p_scanpos.
    return scan;
  }
  const int64_t written = WriteTarget(tgt, tstart, tend, captured, bindings, d);
  if (written < 0) return ABORT;
  // The target numbers its slaves as if it stood alone. With 2 masters counted before this
  // rewrite, a slave 1 is written as 3, and each master met here raises the running count for the
  // rewrites to come.
  for (int64_t k = 0; k + 1 < written; k += 2) {
    const int32_t code = d[k];
    int32_t& value = d[k + 1];
    if (IsMaster(code, value)) ++*p_mastercount;
    else if (IsSlave(code, value)) value += before;
    if (IsSerialTool(code, value)) ++NeedZouleb;
  }
  d[written] = d[written + 1] = kEndMark;
  *p_wpos = static_cast<int32_t>(wpos + written);
  *p_scanpos = scan + parts.core;
  return scan;
}

// Derive once the rule is known.
int Rewrite(TokenArray* pp_string, const RuleRec& rule, TokenArray* pp_dest, int32_t* p_length, int32_t posfound,
            int32_t* p_scanpos, int type, int replay, int* p_changed, int32_t* p_wpos, int32_t* p_mastercount,
            int direction, const RulePlan* plan, int found) {
  // Holds a plan made during this call; plan may point into it until Insert returns.
  std::optional<RulePlan> made;
  int placement = kPlaceLeft;
  plan = RewritePlan(rule, type, direction, replay, plan, &made, &found, &placement);
  if (plan == nullptr) return ABORT;
  // The flag is raised but never cleared here, so one real change is enough to mark a whole pass
  // as changed.
  if (type == SUBtype && p_changed != nullptr && *p_changed == 0 && !plan->same) *p_changed = 1;
  const int32_t offset = type == SUBtype ? plan->offset : 0;
  return Insert(type, pp_string, pp_dest, rule, posfound, offset, plan->lengthdiff, plan->source, plan->target,
                p_length, p_scanpos, placement, plan->masterdiff, p_wpos, p_mastercount, replay, direction, plan, found);
}

}  // namespace

PlacementSteps::PlacementSteps(int32_t span) : half_(static_cast<double>(span) * 0.5), fixed_(span >= 0) {
  // A negative span keeps the scale at 0, and Of then takes the floating-point formula.
  if (!fixed_) return;
  // span below 2^31: below 2^63.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(static_cast<uint32_t>(span)) << 63;
  scale_ = static_cast<uint64_t>(scaled / static_cast<unsigned __int128>(kRandMax));
}

namespace {

#if defined(__x86_64__)
using Lanes64 = uint64_t __attribute__((vector_size(64)));
using Lanes32 = int32_t __attribute__((vector_size(32)));

// Of for the first `eights` x 8 draws, eight at a time: the product of a draw (below
// 2^31) and the scale (below 2^63) from two products of 32 bits. A draw whose
// fraction lies near a step boundary is left to the floating-point formula: its bit in
// the mask returned is clear.
[[gnu::target("avx512f,avx512dq")]] unsigned OfEights(const int32_t* draws, uint64_t scale, uint64_t near,
                                                      int eights, int32_t* steps) {
  unsigned mask = 0;
  for (int e = 0; e < eights; ++e) {
    Lanes32 in;
    // Copied rather than loaded through a cast pointer, because the draws need not be aligned for
    // a vector.
    std::memcpy(&in, draws + 8 * e, sizeof in);
    const Lanes64 d = __builtin_convertvector(in, Lanes64);   // the draws are not negative
    // Neither product can overflow 64 bits: a 31-bit draw times the lower 32 bits of the scale
    // stays below 2^63, and times the upper 31 bits below 2^62.
    const Lanes64 low = d * (scale & 0xFFFFFFFFu);
    const Lanes64 high = d * (scale >> 32);
    // draw x scale = high x 2^32 + low; t is that over 2^32, rounded down.
    const Lanes64 t = high + (low >> 32);
    // The lower 64 bits of the full product, the same fraction that Of tests; the upper 64 bits, t
    // >> 32, are the step.
    const Lanes64 fraction = (t << 32) | (low & 0xFFFFFFFFu);
    // One unsigned comparison excludes both ends: a fraction below near wraps round to a huge
    // number and fails just as one close to 2^64 does.
    const Lanes64 ok = (fraction - near) < (~uint64_t{0} - 2 * near);
    const Lanes32 v = __builtin_convertvector(t >> 32, Lanes32);
    std::memcpy(steps + 8 * e, &v, sizeof v);
    // Each lane of all ones gives one bit; the second block of eight fills bits 8 to 15.
    mask |= static_cast<unsigned>(_mm512_movepi64_mask(reinterpret_cast<const __m512i&>(ok))) << (8 * e);
  }
  return mask;
}

#endif

}  // namespace

void PlacementSteps::OfMany(const int32_t* draws, int32_t* steps, int n) const {
  int j = 0;
#if defined(__x86_64__)
  if (fixed_ && WideLanes()) {
    while (n - j >= 8) {
      // At most 16 draws go in one call. For n = 29 the loop takes 16, then 8, and leaves 5 to the
      // plain loop at the end.
      const int eights = std::min((n - j) / 8, 2);
      const unsigned ok = OfEights(draws + j, scale_, kNear, eights, steps + j);
      if (ok != (1u << (8 * eights)) - 1)
        for (int i = 0; i < 8 * eights; ++i)
          if (!((ok >> i) & 1)) steps[j + i] = Of(draws[j + i]);
      j += 8 * eights;
    }
  }
#endif
  for (; j < n; ++j) steps[j] = Of(draws[j]);
}

int Derive(TokenArray* pp_string, GramRec* p_gram, TokenArray* pp_dest, int32_t* p_length, int igram, int irul,
           int32_t posfound, int32_t* p_scanpos, int type, int replay, int* p_changed, int32_t* p_wpos,
           int32_t* p_mastercount, int direction, const RulePlan* plan, int found) {
  if (CheckDerive(pp_string, p_length) != OK) return ABORT;
  const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
  if (p_rule == nullptr) {
    Internal("Err. Derive(). No such rule");
    return ABORT;
  }
  return Rewrite(pp_string, *p_rule, pp_dest, p_length, posfound, p_scanpos, type, replay, p_changed, p_wpos,
                 p_mastercount, direction, plan, found);
}

int DeriveRule(TokenArray* pp_string, const RuleRec& rule, TokenArray* pp_dest, int32_t* p_length, int32_t posfound,
               int32_t* p_scanpos, int type, int replay, int* p_changed, int32_t* p_wpos, int32_t* p_mastercount,
               int direction, const RulePlan* plan, int found) {
  if (CheckDerive(pp_string, p_length) != OK) return ABORT;
  // A substitution pass with the rule's plan: Rewrite and Insert in short.
  if (type == SUBtype && plan != nullptr && plan->source != nullptr && plan->target != nullptr &&
      plan->source == (direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg) &&
      plan->target == (direction == kAnalysis ? rule.p_leftarg : rule.p_rightarg)) {
    // This short route bypasses Rewrite, so it has to raise the changed flag itself.
    if (p_changed != nullptr && *p_changed == 0 && !plan->same) *p_changed = 1;
    return InsertSub(pp_string, pp_dest, rule, type, plan->offset, plan->source, plan->target, p_scanpos, p_wpos,
                     p_mastercount, plan, found);
  }
  // Reached outside SUB, and under SUB when the plan is absent or does not belong to this rule and
  // direction; Rewrite then makes one.
  return Rewrite(pp_string, rule, pp_dest, p_length, posfound, p_scanpos, type, replay, p_changed, p_wpos,
                 p_mastercount, direction, plan, found);
}

int Insert(int type, TokenArray* pp_string, TokenArray* pp_dest, const RuleRec& rule, int32_t pos, int32_t offset,
           int32_t lengthdiff, TokenArray source, TokenArray target, int32_t* p_length, int32_t* p_scanpos,
           int placement, int32_t masterdiff, int32_t* p_wpos, int32_t* p_mastercount, int replay, int direction,
           const RulePlan* plan, int found) {
  // The tail moves by what the target actually writes over what the source took,
  // which is the arguments' difference unless a negative element lay outside the item.
  (void)direction;
  (void)lengthdiff;
  if (pp_string == nullptr || *pp_string == nullptr || p_length == nullptr || source == nullptr || target == nullptr)
    return ABORT;
  // A plan for other arguments is dropped, not replaced: the views are then built from the handles
  // and the source is matched in full.
  if (plan != nullptr && (plan->source != source || plan->target != target)) plan = nullptr;
  if (placement == kPlaceSub)
    return InsertSub(pp_string, pp_dest, rule, type, offset, source, target, p_scanpos, p_wpos, p_mastercount, plan,
                     found);
  // A source of literals alone, which the caller found where it is rewritten, binds
  // and captures nothing: it need not be matched again.
  const bool known = found && plan != nullptr && plan->plain && placement == kPlaceLeft;
  BindingTable table;
  // The table is left uncleared when known, since bindings is null then.
  if (!known) table.Clear();
  // Nothing bound: the target's numbered wildcards are written as they stand.
  const BindingTable* bindings = known ? nullptr : &table;
  CapturedList captured;
  captured.Clear();
  ArgMatch m;
  // The view is needed for matching only, so a known occurrence does without it.
  const TokenView item = known ? TokenView() : TokenView(*pp_string);
  const TokenView src = plan != nullptr ? plan->src : TokenView(source);
  const TokenView tgt = plan != nullptr ? plan->tgt : TokenView(target);

  // A substitution pass leaves the work string as it is, so only here is its length
  // measured: a pass over a long item must not measure it at every symbol.
  const int32_t length = LengthOf(pp_string);
  *p_length = length;

  // Where the occurrence is rewritten.
  int32_t p = pos;
  switch (placement) {
    // Tries pairs from the last one back to the start, so the rightmost occurrence wins whatever
    // pos was.
    case kPlaceRight: {
      p = -1;
      for (int32_t q = length - 2; q >= 0; q -= 2) {
        if (MatchAt(*pp_string, item, type, src, rule, q, 0, &table, &captured, &m, nullptr)) {
          p = q;
          break;
        }
      }
      if (p < 0) {
        Internal("Err Insert().  Not found");
        return ABORT;
      }
      break;
    }
    case kPlaceRandom: {
      // Set even if no draw matches, because the random generator has been advanced by then.
      UsedRandom = 1;
      bool matched = false;
      // The span lets a draw reach the last pair and no further. With length 20 and pos 4 it is
      // 15, so the largest step is 7 (7.5 cut off) and the furthest position 4 + 14 = 18.
      const PlacementSteps steps(length - pos - 1);
      // Draws go on until a position matches, so every occurrence from pos onwards can be taken.
      // If the bound runs out, control falls into the default case, which matches at pos itself.
      for (int tries = 0; tries < kPlacementDraws && !matched; ++tries) {
        p = pos + 2 * steps.Of(DrawRandom());
        matched = MatchAt(*pp_string, item, type, src, rule, p, 0, &table, &captured, &m, nullptr) != 0;
      }
      if (matched) break;
      p = pos;
      [[fallthrough]];
    }
    default: {
      auto match = [&](int32_t q, int* p_contextfailed) {
        return MatchAt(*pp_string, item, type, src, rule, q, 0, &table, &captured, &m, p_contextfailed) != 0;
      };
      // For a known occurrence only its start and length are filled in; otherwise the match also
      // fills the captures and bindings used below.
      if (OccurrenceAt(p, known && placement == kPlaceLeft, source, src, &m, match) != OK) return ABORT;
      break;
    }
  }

  // The occurrence lies inside the string, whose tail is moved below.
  const int32_t start = m.itemstart;
  const int32_t tail = start + m.length;   // first word after the occurrence
  if (start < 0 || tail > length) {
    Internal("Err Insert().  Not found");
    return ABORT;
  }

  const int32_t tlength = LengthOf(&target);
  // The counting run: its result fixes the new length, so the limit and the memory can be settled
  // while the string is still intact.
  const int64_t written = WriteTarget(tgt, 0, tlength, captured, bindings, nullptr);
  if (written < 0) return ABORT;
  // Taken from the words really written. If 2 words at position 4 of a 10-word item become 6, d is
  // 4, the new length is 14, and the 6 words from position 6 on, end pair included, move to
  // position 10.
  const int64_t d = written - m.length;
  const int64_t newlength = static_cast<int64_t>(length) + d;
  // The 2 words added are the end pair. A refusal returns here with the item unchanged.
  const int r = CheckBufferLimit(newlength + 2, replay);
  if (r != OK) return r;
  if (EnsureWords(pp_string, newlength + 2) != OK) return ABORT;
  // Taken only after EnsureWords, which may have replaced the handle.
  int32_t* s = **pp_string;
  // The tail moves once, its end pair with it; the target is written in its place.
  std::memmove(s + tail + d, s + tail, static_cast<std::size_t>(length + 2 - tail) * sizeof(int32_t));
  WriteTarget(tgt, 0, tlength, captured, bindings, s + start);
  for (int64_t k = 0; k + 1 < written; k += 2)
    if (IsSerialTool(s[start + k], s[start + k + 1])) ++NeedZouleb;
  *p_length = static_cast<int32_t>(newlength);
  // Starts behind the written target, so the target's own slaves keep their numbers.
  if (masterdiff != 0) Cormark(*pp_string, start + static_cast<int32_t>(written), masterdiff);
  return p;
}

int32_t NextPos(TokenArray* pp_string, TokenArray* pp_dest, int32_t* p_wpos, int32_t masteroffset, int32_t pos,
                int copyfirst) {
  if (pp_string == nullptr || *pp_string == nullptr || pp_dest == nullptr || p_wpos == nullptr || pos < 0)
    return ABORT;
  // The scan stops at the end pair; measuring the string first would cost a pass
  // over it at every symbol of a substitution pass.
  const int32_t words = HandleCount(*pp_string);
  int32_t w = *p_wpos < 0 ? 0 : *p_wpos;
  int32_t i = pos;
  // A symbol that no rule rewrote would stop the scan at once; forcing the first pair across
  // carries the pass beyond it.
  bool first = copyfirst != 0;
  bool atEnd = true;
  while (i + 1 < words) {
    const int32_t code = (**pp_string)[i], value = (**pp_string)[i + 1];
    if (code == kEndMark && value == kEndMark) break;
    // With a symbol at 0, a non-symbol pair at 2 and a symbol at 4, a call at 0 with copyfirst
    // copies two pairs and returns 4; without copyfirst it copies nothing and returns 0.
    if (!first && IsSymbolToken(code)) {
      atEnd = false;
      break;
    }
    first = false;
    // Checked at every pair, with room for the pair and the end pair behind it.
    if (EnsureWords(pp_dest, static_cast<int64_t>(w) + 4) != OK) return ABORT;
    (**pp_dest)[w] = code;
    (**pp_dest)[w + 1] = IsSlave(code, value) ? value + masteroffset : value;
    w += 2;
    i += 2;
  }
  // Needed for the case where the loop copied nothing and so made no room.
  if (EnsureWords(pp_dest, static_cast<int64_t>(w) + 2) != OK) return ABORT;
  (**pp_dest)[w] = (**pp_dest)[w + 1] = kEndMark;
  *p_wpos = w;
  // The end is told by -1, not by the position, so a caller can tell it from a symbol found.
  return atEnd ? -1 : i;
}

int32_t Countmark(TokenArray arg, int32_t* p_length) {
  int32_t masters = 0, words = 0;
  if (arg != nullptr) {
    const int32_t n = HandleCount(arg);
    for (int32_t i = 0; i + 1 < n; i += 2) {
      const int32_t code = (*arg)[i], value = (*arg)[i + 1];
      if (code == kEndMark && value == kEndMark) break;
      if (IsMaster(code, value)) ++masters;
      // Only the sign is left out; the element it negates counts, as it stands for one pair of the
      // item. An argument of sign, element and literal has 6 words and counts as 4.
      if (!(code == T0 && value == kSignNegation)) words += 2;
    }
  }
  if (p_length != nullptr) *p_length = words;
  return masters;
}

// For a source of 4 words with 1 master and a target of 10 words with 2, the length difference is
// 6 and the result 1.
int32_t CountMarkers(int32_t* p_lengthdiff, TokenArray source, TokenArray target) {
  int32_t ls = 0, lt = 0;
  const int32_t ms = Countmark(source, &ls), mt = Countmark(target, &lt);
  if (p_lengthdiff != nullptr) *p_lengthdiff = lt - ls;
  return mt - ms;
}

int Cormark(TokenArray string, int32_t start, int32_t b) {
  if (string == nullptr || start < 0) return 1;
  const int32_t length = LengthOf(&string);
  // One more than the masters passed since start. With b = 1 and one master passed, a slave 1
  // refers to that master and stays, while a slave 2 reaches back past start and becomes 3.
  int32_t masters = 1;
  for (int32_t i = start; i < length; i += 2) {
    int32_t& value = (*string)[i + 1];
    if ((*string)[i] != T2) continue;
    if (value == 0)
      ++masters;
    else if (value >= masters)
      value += b;
  }
  return 1;
}

ReturnCode ChangeFlagsInRule(GramRec* p_gram, int igram, int irul) {
  const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
  // A rule that cannot be found has no flags to change and counts as success, unlike in Derive.
  if (p_rule == nullptr) return OK;
  const int32_t slots = p_Flag == nullptr ? 0 : HandleCount(p_Flag);
  // Flag numbers start at 1 and must lie within both Jflag and the table really allocated; a
  // missing table makes every number invalid.
  auto valid = [&](int32_t f) { return f >= 1 && f <= Jflag && f < slots; };
  auto tooMany = [&](int32_t f) {
    char line[kMessageSize];
    const char* name = p_Flagname != nullptr && f < HandleCount(p_Flagname) && (*p_Flagname)[f] != nullptr
                           ? *(*p_Flagname)[f]
                           : "";
    std::snprintf(line, sizeof line, "Too many /%s/ flags produced.", name);
    // While a script runs, the message goes to the trace window instead of an alert.
    if (ScriptExecOn) {
      Print(wTrace, line);
      Print(wTrace, "\r");
    } else {
      Alert1(line);
    }
  };
  // Sums are clamped to 32 bits; only the flag already at the top is wrapped to 0,
  // with its message.
  auto add = [&](int32_t f, int32_t increment, bool report) {
    int32_t& flag = (*p_Flag)[f];
    if (report && flag == std::numeric_limits<int32_t>::max() && increment > 0) {
      tooMany(f);
      flag = 0;
      return;
    }
    // Added in 64 bits so that the sum itself cannot overflow. A flag one below the maximum raised
    // by 5 stops at the maximum without a message; the next increase from the right list reports
    // it and sets it to 0.
    int64_t sum = static_cast<int64_t>(flag) + increment;
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
    flag = static_cast<int32_t>(sum);
  };
  for (Hdl<FlagOp> op = p_rule->p_leftflag; op != nullptr; op = (*op)->next) {
    const FlagOp f = **op;
    // An entry without a flag number is passed over and the list goes on.
    if (f.flag <= 0) continue;
    if (!valid(f.flag)) {
      Internal("Err. ChangeFlagsInRule(). Flag index");
      return ABORT;
    }
    add(f.flag, f.increment, false);
  }
  for (Hdl<FlagOp> op = p_rule->p_rightflag; op != nullptr; op = (*op)->next) {
    const FlagOp f = **op;
    if (f.flag <= 0) continue;
    if (!valid(f.flag)) {
      Internal("Err. ChangeFlagsInRule(). Flag index");
      return ABORT;
    }
    // Entries take effect in list order, so an assignment from another flag sees what earlier
    // entries have made of it. An ABORT part of the way leaves those earlier changes in place.
    if (f.operator_ == kFlagAssign) {
      int32_t v = f.value;
      if (f.kind == 1) {
        if (f.value < 1 || f.value > MAXPARAMCTRL) return ABORT;
        v = ParamValue[f.value];
      } else if (f.kind == 2) {
        if (!valid(f.value)) {
          Internal("Err. ChangeFlagsInRule(). Flag index");
          return ABORT;
        }
        v = (*p_Flag)[f.value];
      }
      (*p_Flag)[f.flag] = v;
    } else {
      add(f.flag, f.increment, true);
    }
  }
  return OK;
}

ReturnCode Destroy(TokenArray* pp_string) {
  if (pp_string == nullptr || *pp_string == nullptr) return ABORT;
  // The printer reads the work string while it writes, so the result goes to a separate array and
  // is copied back only once printing has succeeded.
  TokenArray flat = GiveSpaceFor<int32_t>(HandleCount(*pp_string) > 2 ? HandleCount(*pp_string) : 2);
  if (flat == nullptr) return ABORT;
  (*flat)[0] = (*flat)[1] = kEndMark;
  int r = PrintArg(0, 0, 0, 0, 0, 1, stdout, wTrace, &flat, pp_string);
  if (r == OK && CopyBuf(&flat, pp_string) < 0) r = ABORT;
  // Released on failure as well as on success; any failing code of the printer or the copy is
  // returned as ABORT.
  MyDisposeHandle(&flat);
  return r == OK ? OK : ABORT;
}
