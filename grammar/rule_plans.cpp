/*
 * Prepares, once per rule, what matching and rewriting need to know about its arguments, so that
 * it need not be worked out again at every position. RulePlans::Make drops the old state, fills
 * one plan per rule through PlanOf and, under SUB, builds two indexes from the finished plans: one
 * for rules that replace something, one for insertions. Each index keys rules by the pair they
 * need at one common place and lists the rest apart. Lookup searches those keys and relies on the
 * order Make leaves them in. The plans hold views of the argument arrays, so they last only while
 * those are not resized.
 */
#include "grammar/rule_plans.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/memory.h"
#include "grammar/flags.h"
#include "grammar/rewriting.h"

namespace {

struct PairOrder {
  bool operator()(const TokenPair& a, const TokenPair& b) const {
    return a.code != b.code ? a.code < b.code : a.value < b.value;
  }
};

// Every flag index the rule's tests read lies inside the flag table.
bool FlagsSafe(const RuleRec& rule) {
  const int32_t slots = p_Flag == nullptr ? 0 : HandleCount(p_Flag);
  // Index 0 is refused, and without a flag table slots is 0, so that a rule testing a positive
  // flag fails.
  auto valid = [&](int32_t f) { return f >= 1 && f <= Jflag && f < slots; };
  for (Hdl<FlagOp> op = rule.p_leftflag; op != nullptr; op = (*op)->next) {
    const FlagOp& f = **op;
    if (f.flag <= 0) continue;
    // Under kind 2 the value is checked as a flag index too.
    if (!valid(f.flag) || (f.kind == 2 && !valid(f.value))) return false;
  }
  return true;
}

// The two arrays hold the same tokens.
bool SameTokens(TokenArray a, TokenArray b) {
  const int32_t la = LengthOf(&a), lb = LengthOf(&b);
  if (la != lb) return false;
  return la == 0 || std::memcmp(*a, *b, static_cast<std::size_t>(la) * sizeof(int32_t)) == 0;
}

}  // namespace

RulePlan PlanOf(const RuleRec& rule, int type, int direction) {
  RulePlan plan;
  // Analysis applies the rule from right to left, so its right argument is the one matched.
  plan.source = direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg;
  plan.target = direction == kAnalysis ? rule.p_leftarg : rule.p_rightarg;
  plan.src = TokenView(plan.source);
  plan.tgt = TokenView(plan.target);
  plan.flagsafe = FlagsSafe(rule);
  for (char t : rule.tools) {
    if (t & 1) plan.before = true;
    if (t & 2) plan.after = true;
  }
  if (rule.destru) plan.after = true;
  if (plan.source == nullptr) return plan;
  if (type == SUBtype) {
    plan.offset = SubstitutionOffset(rule, plan.source, &plan.insertion);
    plan.parts = SubstitutionSplit(rule, plan.source);
  }
  if (plan.target != nullptr) {
    plan.same = SameTokens(plan.source, plan.target);
    plan.masterdiff = CountMarkers(&plan.lengthdiff, plan.source, plan.target);
    plan.targetwords = LengthOf(&plan.target);
    plan.verbatim = true;
    for (int32_t k = 0; k + 1 < plan.targetwords; k += 2) {
      const int32_t code = plan.tgt.w[k], value = plan.tgt.w[k + 1];
      if (code == T6 || (code == T0 && (value == kSignNegation || value == kSignWildcard))) plan.verbatim = false;
      if (IsSerialTool(code, value)) ++plan.tools;
    }
  }
  // The offset must be set by now, since it shifts the probe: source A B with A shared has offset
  // 2, which puts the probe A at -2, behind the position.
  plan.probed = ArgumentProbe(plan.src, type, rule.leftnegcontext, plan.offset, &plan.probeat, &plan.probe);
  plan.plain = rule.leftnegcontext <= 0 && rule.p_leftcontext == nullptr && rule.p_rightcontext == nullptr;
  int32_t i = 0;
  for (; plan.plain && !plan.src.EndAt(i); i += 2) {
    const int32_t code = plan.src.w[i], value = plan.src.w[i + 1];
    if (code == T6 || (code == T0 && (value == kSignNegation || value == kSignWildcard))) plan.plain = false;
  }
  // Words up to the end mark: three literals give 6.
  plan.plainwords = plan.plain ? i : 0;
  if (type == SUBtype && plan.target != nullptr) {
    // The elements before the part written are passed over as WriteTarget passes them:
    // the part must begin on an element, and hold only pairs written as they stand.
    const int32_t tend = plan.parts.tend < plan.tgt.n ? plan.parts.tend : plan.tgt.n;
    int32_t k = 0;
    while (k < plan.parts.tstart && !plan.tgt.EndAt(k))
      k += plan.tgt.w[k] == T0 && plan.tgt.w[k + 1] == kSignNegation ? 4 : 2;
    // Stepping past or short of tstart means that the part does not begin on an element: with "#"
    // x at word 0 and tstart 2, k jumps to 4.
    plan.copies = k == plan.parts.tstart;
    for (; plan.copies && k + 1 < tend && !plan.tgt.EndAt(k); k += 2) {
      const int32_t code = plan.tgt.w[k], value = plan.tgt.w[k + 1];
      plan.copies = code != T6 && code != T2 && code != T39 && !(code == T12 && (value == 21 || value == 22 || value == 24)) &&
                    !(code == T0 && (value == kSignNegation || value == kSignWildcard));
    }
  }
  return plan;
}

void RulePlans::Clear() {
  plans_.clear();
  for (Index& x : index_) x = Index{};
  indexed_ = false;
}

bool RulePlans::Make(GramRec* p_gram, int igram, int type, int direction) {
  // Cleared before the checks, so that a refused subgrammar leaves no plans of an earlier one.
  Clear();
  if (p_gram == nullptr || p_gram->p_subgram == nullptr || igram < 1 || igram > p_gram->number_gram ||
      igram >= HandleCount(p_gram->p_subgram))
    return false;
  const SubgramRec& sub = (*p_gram->p_subgram)[igram];
  if (sub.p_rule == nullptr) return false;
  int32_t n = sub.number_rule;
  if (n >= HandleCount(sub.p_rule)) n = HandleCount(sub.p_rule) - 1;
  if (n < 0) n = 0;
  // Rules count from 1; entry 0 stays empty so that a plan has its rule's number.
  plans_.resize(static_cast<std::size_t>(n) + 1);
  for (int32_t irul = 1; irul <= n; ++irul) plans_[static_cast<std::size_t>(irul)] = PlanOf((*sub.p_rule)[irul], type, direction);
  if (type != SUBtype) return true;

  // Each kind is indexed at the place where most of its rules need a pair; the rules
  // whose flag tests could stop the search on a bad index are always looked at.
  for (int kind = 0; kind < 2; ++kind) {
    Index& x = index_[kind];
    std::map<int32_t, int32_t> places;
    for (int32_t irul = 1; irul <= n; ++irul) {
      const RulePlan& p = plans_[static_cast<std::size_t>(irul)];
      if (p.source != nullptr && p.insertion == (kind == 1) && p.probed && p.flagsafe) ++places[p.probeat];
    }
    int32_t most = 0;
    for (const auto& [at, count] : places)
      if (count > most) {
        // Only a larger count replaces the choice, so a tie keeps the lowest place: three rules at
        // -2 and three at 0 give -2.
        most = count;
        x.at = at;
      }
    std::map<TokenPair, std::vector<int32_t>, PairOrder> byPair;
    for (int32_t irul = 1; irul <= n; ++irul) {
      const RulePlan& p = plans_[static_cast<std::size_t>(irul)];
      const bool known = p.source != nullptr && p.flagsafe;
      // A rule without a source or with a bad flag index is not known, and so joins the others of
      // both kinds.
      if (known && p.insertion != (kind == 1)) continue;   // never a candidate of this kind
      if (known && p.probed && p.probeat == x.at && most > 0)
        byPair[p.probe].push_back(irul);
      else
        x.others.push_back(irul);
    }
    for (const auto& [pair, rules] : byPair) {
      const auto first = static_cast<int32_t>(x.rules.size());
      x.rules.insert(x.rules.end(), rules.begin(), rules.end());
      // A key covers rules from first up to, not including, its last number: lists 3, 7 and 5 give
      // 0 to 2 and 2 to 3. The map's order leaves the keys sorted for Lookup, and each list in
      // rule order.
      x.keys.push_back(Key{pair, first, static_cast<int32_t>(x.rules.size())});
    }
  }
  indexed_ = true;
  return true;
}

const RulePlans::Key* RulePlans::Lookup(const Index& x, int32_t code, int32_t value) {
  // Most subgrammars index a few pairs.
  if (x.keys.size() <= 8) {
    for (const Key& k : x.keys)
      if (k.pair.code == code && k.pair.value == value) return &k;
    return nullptr;
  }
  const TokenPair here{code, value};
  const auto it = std::lower_bound(x.keys.begin(), x.keys.end(), here,
                                   [](const Key& k, const TokenPair& p) { return PairOrder()(k.pair, p); });
  // The bound may be the next larger pair, hence the comparison. Null says only that no rule is
  // keyed on this pair; those in others still have to be tried.
  return it != x.keys.end() && it->pair.code == code && it->pair.value == value ? &*it : nullptr;
}
