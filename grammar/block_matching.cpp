/*
 * Finds where a rule's source argument matches a string held in blocks, and rewrites it there.
 * Find and Derive both reduce the source to a probe, a pair that any match must contain, and use
 * the string's index of pair positions to visit just the places where it stands, falling back on a
 * walk over all pairs when the pair has no key. Each candidate goes through MatchAt, which binds
 * the wildcards and then checks the contexts against the same bindings. Derive settles the place,
 * works out the target's words and replaces the matched stretch in the shared string s_, so
 * positions found before it may no longer hold after it.
 */
#include "grammar/block_matching.h"

#include <optional>

#include "core/messages.h"
#include "core/random.h"
#include "grammar/argument_match.h"
#include "grammar/rewriting.h"

namespace {

using argument_match::FoundIn;

// The message appears only with Beta set; callers return ABORT in either case.
void Internal(const char* text) {
  if (Beta) Alert1(text);
}

}  // namespace

// The result says whether there is a pair to look for, how many words it lies from the match
// position (at), and its key in the string's index. A pair standing at word 12 with at = 4 points
// to a match at 8. A negative key means that the index cannot be used.
BlockMatcher::Probe BlockMatcher::ProbeOf(const TokenView& arg, int32_t negcontext, const RulePlan* plan) const {
  Probe p;
  if (plan != nullptr) {
    p.probed = plan->probed;
    p.at = plan->probeat;
    p.pair = plan->probe;
    // A key already stored in the plan saves the lookup; otherwise the string is asked for it
    // below.
    if (plan->key >= 0) {
      p.key = plan->key;
      return p;
    }
  } else {
    p.probed = ArgumentProbe(arg, type_, negcontext, 0, &p.at, &p.pair);
  }
  if (p.probed) p.key = s_->KeyOf(p.pair.code, p.pair.value);
  return p;
}

// Gives the start of the leftmost occurrence, its length in *p_length, or -1 and 0. The match is
// made with bind 0: wildcards already bound by the rule's source must agree, and new ones reach
// p_table only when the whole context matches, so a failed try leaves the table as it was.
int32_t BlockMatcher::FindContext(TokenArray context, BindingTable* p_table, int haswildcards,
                                  int32_t* p_length) const {
  const TokenView c(context);
  const BlockString::Cursor item(*s_);
  const int32_t length = s_->Length();
  CapturedList captured;
  BindingTable scratch;
  ArgMatch m;
  const Probe probe = ProbeOf(c, 0, nullptr);
  auto at = [&](int32_t pos) {
    if (!FoundIn(item, type_, c, 0, 0, pos, 0, &captured, p_table, &scratch, &m, haswildcards)) return false;
    *p_length = m.length;
    return true;
  };
  // A position where the context's pair is not fails: only the pair's places are tried.
  if (probe.key >= 0) {
    // The search starts at word at, because a pair further left would put the context before the
    // string: with at = 4, a pair at 2 would mean position -2. The places come in rising order, so
    // the first position past the end stops the loop.
    for (int32_t q = s_->Next(probe.key, probe.at > 0 ? probe.at : 0); q >= 0; q = s_->Next(probe.key, q + 2)) {
      const int32_t pos = q - probe.at;
      if (pos >= length) break;
      if (at(pos)) return m.itemstart;
    }
  } else {
    // Without a key each pair position is tried, the single comparison of ProbeAt coming before
    // the full match.
    for (int32_t pos = 0; pos < length; pos += 2)
      if ((!probe.probed || ProbeAt(probe, pos)) && at(pos)) return m.itemstart;
  }
  *p_length = 0;
  return -1;
}

// The left context is looked for first and may bind wildcards that the right one must then
// respect, so the order of the two blocks matters. A missing context counts as satisfied.
int BlockMatcher::OkContext(const RuleRec& rule, int32_t pos, int32_t length, BindingTable* p_table) const {
  const int32_t end = pos + length;
  if (rule.p_leftcontext != nullptr && (*rule.p_leftcontext)->p_context != nullptr) {
    int32_t l = 0;
    const int32_t r = FindContext((*rule.p_leftcontext)->p_context, p_table, rule.metavariable, &l);
    // The occurrence must end at or before the match. For a match at 8, a context at 2 of 4 words
    // ends at 6 and counts as before; one of 8 words ends at 10 and does not.
    const bool before = r != -1 && r + l <= pos;
    if ((*rule.p_leftcontext)->positive ? !before : before) return 0;
  }
  if (rule.p_rightcontext != nullptr && (*rule.p_rightcontext)->p_context != nullptr) {
    int32_t l = 0;
    const int32_t r = FindContext((*rule.p_rightcontext)->p_context, p_table, rule.metavariable, &l);
    if ((*rule.p_rightcontext)->positive) {
      if (r == -1 || r < end) return 0;
    } else if (r >= end) {
      return 0;
    }
  }
  return 1;
}

// Binds straight into p_table, which FoundIn clears first, so nothing is carried over from an
// earlier place. After a failure the table may hold part of a match and must not be read. *p_match
// is written on success alone, and p_contextfailed tells a source that matched in the wrong
// context from one that did not match.
ReturnCode BlockMatcher::MatchAt(const RuleRec& rule, const TokenView& arg, int32_t pos, BindingTable* p_table,
                          CapturedList* p_captured, ArgMatch* p_match, int* p_contextfailed) const {
  if (p_contextfailed != nullptr) *p_contextfailed = 0;
  ArgMatch m;
  BindingTable scratch;
  const BlockString::Cursor item(*s_);
  if (!FoundIn(item, type_, arg, 0, rule.leftnegcontext, pos, 1, p_captured, p_table, &scratch, &m, rule.metavariable))
    return 0;
  if (rule.p_leftcontext != nullptr || rule.p_rightcontext != nullptr) {
    if (!OkContext(rule, m.itemstart, m.length, p_table)) {
      if (p_contextfailed != nullptr) *p_contextfailed = 1;
      return 0;
    }
  }
  if (p_match != nullptr) *p_match = m;
  return 1;
}

// Gives the leftmost match, or the rightmost in analysis, and -1 when there is none. The result is
// the position tried; leading negative elements of the source lie to its left.
int32_t BlockMatcher::Find(const RuleRec& rule, const RulePlan* plan, TokenArray arg, int32_t* p_length,
                           BindingTable* p_table, CapturedList* p_captured) {
  int32_t dummy = 0;
  if (p_length == nullptr) p_length = &dummy;
  *p_length = 0;
  if (arg == nullptr || p_table == nullptr) return -1;
  CapturedList localCaptured;
  if (p_captured == nullptr) p_captured = &localCaptured;
  // A plan made for another argument would describe the wrong words, so it is dropped and the
  // probe is worked out from arg itself.
  if (plan != nullptr && plan->source != arg) plan = nullptr;
  const TokenView a = plan != nullptr ? plan->src : TokenView(arg);
  const Probe probe = ProbeOf(a, rule.leftnegcontext, plan);
  const bool analysis = direction_ == kAnalysis;
  // A source of one literal pair matches wherever the pair stands: no binding, no capture.
  if (plan != nullptr && plan->plain && plan->plainwords == 2 && probe.key >= 0 && probe.at == 0) {
    const int32_t pos = analysis ? s_->Last(probe.key) : s_->First(probe.key);
    if (pos < 0) return -1;
    p_captured->Clear();
    *p_length = 2;
    return pos;
  }
  const int32_t length = s_->Length();
  auto tryAt = [&](int32_t pos) {
    ArgMatch m;
    if (!MatchAt(rule, a, pos, p_table, p_captured, &m, nullptr)) return false;
    *p_length = m.length;
    return true;
  };
  if (probe.key >= 0) {
    if (analysis) {
      // The last possible match position is length - 2, and its probe pair would stand at length -
      // 2 + at, hence the starting point. Positions fall as the loop goes on, so the first
      // negative one ends it.
      for (int32_t q = s_->Previous(probe.key, length - 2 + probe.at); q >= 0; q = s_->Previous(probe.key, q - 2)) {
        const int32_t pos = q - probe.at;
        if (pos < 0) break;
        if (pos <= length - 2 && tryAt(pos)) return pos;
      }
    } else {
      for (int32_t q = s_->Next(probe.key, probe.at > 0 ? probe.at : 0); q >= 0; q = s_->Next(probe.key, q + 2)) {
        const int32_t pos = q - probe.at;
        if (pos >= length) break;
        if (tryAt(pos)) return pos;
      }
    }
    return -1;
  }
  // No pair to look for, or one the string was not loaded with: position by position.
  auto tryHere = [&](int32_t pos) { return (!probe.probed || ProbeAt(probe, pos)) && tryAt(pos); };
  if (analysis) {
    for (int32_t pos = length - 2; pos >= 0; pos -= 2)
      if (tryHere(pos)) return pos;
  } else {
    for (int32_t pos = 0; pos < length; pos += 2)
      if (tryHere(pos)) return pos;
  }
  return -1;
}

// Gives the position used, or a stop code. The place, the target's words and the room are all
// settled before Replace, so a failure up to that point leaves the block string untouched.
int BlockMatcher::Derive(TokenArray* pp_string, const RuleRec& rule, int32_t* p_length, int32_t posfound, int replay,
                         const RulePlan* plan, int found) {
  if (CheckDerive(pp_string, p_length) != OK) return ABORT;
  std::optional<RulePlan> made;
  int placement = kPlaceLeft;
  // made holds a plan built on the spot when the caller's does not serve; plan may point into it,
  // so it must live until the end of the call. The call can also change found and the placement.
  plan = RewritePlan(rule, type_, direction_, replay, plan, &made, &found, &placement);
  if (plan == nullptr) return ABORT;
  const TokenArray source = plan->source;

  // A literal source that was already found at posfound needs no second match, and there are then
  // no bindings for the target to read.
  const bool known = found && plan->plain && placement == kPlaceLeft;
  // Every match below binds into the table anew; a source of literals alone binds
  // nothing, so that only a target that reads the table needs it empty.
  BindingTable table;
  const BindingTable* bindings = known ? nullptr : &table;
  CapturedList captured;
  captured.Clear();
  ArgMatch m;
  const TokenView& src = plan->src;
  const TokenView& tgt = plan->tgt;
  const Probe probe = ProbeOf(src, rule.leftnegcontext, plan);
  // A random placement's draw looked at: a source of literals alone is matched by
  // comparing its words where it would stand; it binds and captures nothing.
  auto take = [&](int32_t q) {
    m = ArgMatch{};
    m.itemstart = q;
    m.length = plan->plainwords;
    if (!plan->verbatim) table.Clear();
    return true;
  };
  auto matchesAt = [&](int32_t q) {
    if (!plan->plain) return MatchAt(rule, src, q, &table, &captured, &m, nullptr) != 0;
    // The whole source must fit: with 4 words and a length of 10, place 6 is compared and place 8
    // refused.
    if (q < 0 || q + plan->plainwords > s_->Length()) return false;
    for (int32_t k = 0; k < plan->plainwords; ++k)
      if (s_->Word(q + k) != src.w[k]) return false;
    return take(q);
  };
  const int32_t length = s_->Length();
  *p_length = length;

  int32_t p = posfound;
  switch (placement) {
    case kPlaceRight: {
      p = -1;
      if (probe.key >= 0) {
        // Takes the rightmost match, with the same starting point and stop as the backward search
        // in Find.
        for (int32_t q = s_->Previous(probe.key, length - 2 + probe.at); q >= 0 && p < 0;
             q = s_->Previous(probe.key, q - 2)) {
          const int32_t at = q - probe.at;
          if (at < 0) break;
          if (at <= length - 2 && MatchAt(rule, src, at, &table, &captured, &m, nullptr)) p = at;
        }
      } else {
        for (int32_t q = length - 2; q >= 0 && p < 0; q -= 2)
          if ((!probe.probed || ProbeAt(probe, q)) && MatchAt(rule, src, q, &table, &captured, &m, nullptr)) p = q;
      }
      if (p < 0) {
        Internal("Err Insert().  Not found");
        return ABORT;
      }
      break;
    }
    case kPlaceRandom: {
      UsedRandom = 1;
      bool matched = false;
      if (probe.key >= 0) {
        // As on the flat string: the same draws, a position looked at only where the pair
        // its match needs stands.
        // A source that is the pair alone matches where the pair stands.
        const bool pair = plan->plain && plan->plainwords == 2 && probe.at == 0;
        // DrawUntilKey counts its own draws in tries, so the limit covers all draws together and
        // not each call. It gives a negative place when it comes to no candidate.
        for (int tries = 0; !matched && tries < kPlacementDraws;) {
          p = s_->DrawUntilKey(probe.key, probe.at, posfound, &tries, kPlacementDraws);
          if (p < 0) break;
          s_->Prefetch(p);
          matched = pair ? take(p) : matchesAt(p);
        }
        if (matched) break;
        p = posfound;
      }
      const PlacementSteps steps(length - posfound - 1);
      // The test on the key keeps this loop for sources without one; after fruitless draws by key
      // it is skipped. Steps count pairs, so the place stays on a code word: posfound 6 and step 3
      // give 12.
      for (int tries = 0; probe.key < 0 && tries < kPlacementDraws && !matched; ++tries) {
        p = posfound + 2 * steps.Of(DrawRandom());
        if (probe.probed && !ProbeAt(probe, p)) continue;
        matched = matchesAt(p);
      }
      if (matched) break;
      // When no draw matched, the occurrence already found is used, by way of the default case.
      p = posfound;
      [[fallthrough]];
    }
    default: {
      // Find's bindings and captures are not handed to Derive, so unless the place is known the
      // match is made again here to fill this call's table and captures for the target.
      auto match = [&](int32_t q, int* p_contextfailed) {
        return MatchAt(rule, src, q, &table, &captured, &m, p_contextfailed) != 0;
      };
      if (OccurrenceAt(p, known && placement == kPlaceLeft, source, src, &m, match) != OK) return ABORT;
      break;
    }
  }

  const int32_t start = m.itemstart;
  const int32_t tail = start + m.length;
  if (start < 0 || tail > length) {
    Internal("Err Insert().  Not found");
    return ABORT;
  }
  // A target without wildcards or negative elements is written as it stands.
  const int32_t tlength = plan->targetwords;
  // With no output array WriteTarget just counts. If 4 matched words become 6 in a string of 20, d
  // is 2 and the new length 22, and 24 words are asked for, the end pair included.
  const int64_t written = plan->verbatim ? tlength : WriteTarget(tgt, 0, tlength, captured, bindings, nullptr);
  if (written < 0) return ABORT;
  const int64_t d = written - m.length;
  const int64_t newlength = static_cast<int64_t>(length) + d;
  const int r = CheckBufferLimit(newlength + 2, replay);
  if (r != OK) return r;
  // The flat array only gets room for the new length here; the rewritten words go to s_.
  if (newlength > INT32_MAX - 2 || EnsureWords(pp_string, newlength + 2) != OK) return ABORT;
  const int32_t* words = tgt.w;
  if (!plan->verbatim) {
    // The buffer is a member, so its storage serves again from one rewriting to the next. It is
    // sized before the second WriteTarget fills it, and words stays valid until the next resize.
    written_.resize(static_cast<std::size_t>(written) + 2);
    WriteTarget(tgt, 0, tlength, captured, bindings, written_.data());
    words = written_.data();
  }
  if (s_->Replace(start, m.length, words, static_cast<int32_t>(written)) != OK) return ABORT;
  // A fixed target adds the count kept in its plan; otherwise the words depend on the match and
  // are looked through pair by pair.
  if (plan->verbatim) {
    NeedZouleb += plan->tools;
  } else {
    for (int64_t k = 0; k + 1 < written; k += 2)
      if (IsSerialTool(words[k], words[k + 1])) ++NeedZouleb;
  }
  *p_length = static_cast<int32_t>(newlength);
  // This is the place chosen, not where the replacement began: with one leading negative element
  // and p = 10, the matched stretch starts at 8.
  return p;
}
