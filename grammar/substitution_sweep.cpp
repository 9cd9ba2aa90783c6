#include "grammar/substitution_sweep.h"

#include "core/memory.h"
#include "grammar/candidate_rules.h"
#include "grammar/grammar_compiler.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"

namespace {

// How the sweep may apply the rule: -1 when it may not, otherwise the number of the
// leading negative elements of its source, which one literal pair follows and ends
// (none in "a --> b", one in "#B B --> #B C"). The plan must be the production's; the
// target's core is written as it stands; nothing is tested, run before or after the
// rule, repeated or jumped to; an insertion has no negative element.
int32_t SweptNegatives(const RuleRec& rule, const RulePlan& plan) {
  if (plan.source != rule.p_leftarg) return -1;
  int32_t negatives = 0;
  if (plan.plain) {
    if (plan.plainwords != 2) return -1;
  } else {
    // leftnegcontext counts the "#" elements the source begins with; one of "?" never
    // matches inside the item, which a pass over its pairs would not know.
    negatives = rule.leftnegcontext;
    if (rule.p_leftcontext != nullptr || rule.p_rightcontext != nullptr || !plan.src.EndAt(4 * negatives + 2))
      return -1;
    for (int32_t i = 0; i < negatives; ++i)
      if (plan.src.At(4 * i + 2) == T0 && plan.src.At(4 * i + 3) == kSignWildcard) return -1;
  }
  // The pair left after them is a literal when the match needs it.
  if (!plan.probed || rule.p_leftflag != nullptr || !plan.copies || plan.before || plan.after) return -1;
  if (rule.kweight > 0 || rule.gotogram > 0 || rule.failedgram > 0 || rule.repeat > 0 ||
      (rule.repeatcontrol >= 1 && rule.repeatcontrol <= MAXPARAMCTRL))
    return -1;
  // The words the table points to lie in the target.
  const SubstitutionParts& parts = plan.parts;
  if (parts.tstart < 0 || parts.tend < parts.tstart || parts.tend > plan.tgt.n) return -1;
  return plan.insertion && negatives > 0 ? -1 : negatives;
}

}  // namespace

void SweepRules::Make(GramRec* p_gram, int igram, int32_t nrules, const RulePlans& plans) {
  usable_ = false;
  date_ = CompileDate;
  compiledgr_ = CompiledGr;
  compiledgl_ = CompiledGl;
  rules_.clear();
  keys_.clear();
  keyof_.clear();
  if (nrules < 0) nrules = 0;
  byrule_.assign(static_cast<std::size_t>(nrules) + 1, -1);
  slots_.clear();
  for (auto& kind : dense_)
    for (auto& dense : kind) dense.clear();
  for (auto& t : terminals_) t.clear();
  insertoffset_ = 0;
  struct Entry {
    int32_t kind, code, value;
    Rule rule;
  };
  std::vector<Entry> entries;
  for (int32_t irul = 1; irul <= nrules; ++irul) {
    const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
    const RulePlan* plan = plans.Of(irul);
    if (p_rule == nullptr || plan == nullptr) return;
    Rule r;
    r.negatives = SweptNegatives(*p_rule, *plan);
    if (r.negatives < 0) return;
    // An insertion's source of one pair is all shared start: the pair just behind the
    // scan position.
    const int kind = plan->insertion ? kSubInsertions : kSubRewrites;
    if (kind == kSubInsertions) insertoffset_ = plan->offset;
    r.irul = irul;
    r.words = plan->tgt.w + plan->parts.tstart;
    r.count = plan->parts.tend - plan->parts.tstart;
    r.same = plan->same;
    r.negative = plan->src.w;
    entries.push_back(Entry{kind, plan->src.w[4 * r.negatives], plan->src.w[4 * r.negatives + 1], r});
  }
  int32_t rewrite = 2, insertion = 0;
  for (const Entry& e : entries) {
    int32_t& most = e.kind == kSubInsertions ? insertion : rewrite;
    if (e.rule.count > most) most = e.rule.count;
  }
  mostwritten_ = rewrite + insertion;
  // Keys in order of their first rule, each key's rules in rule order.
  for (const Entry& e : entries) {
    bool known = false;
    for (const Key& k : keys_) known = known || (k.kind == e.kind && k.code == e.code && k.value == e.value);
    if (known) continue;
    Key key;
    key.kind = e.kind;
    key.code = e.code;
    key.value = e.value;
    key.first = static_cast<int32_t>(rules_.size());
    for (const Entry& f : entries) {
      if (f.kind != e.kind || f.code != e.code || f.value != e.value) continue;
      byrule_[static_cast<std::size_t>(f.rule.irul)] = static_cast<int32_t>(rules_.size());
      keyof_.push_back(static_cast<int32_t>(keys_.size()));
      rules_.push_back(f.rule);
    }
    key.count = static_cast<int32_t>(rules_.size()) - key.first;
    keys_.push_back(key);
  }
  // Terminals and variables with small indexes are found at once.
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const Key& key = keys_[k];
    if ((key.code != T3 && key.code != T4) || static_cast<uint32_t>(key.value) >= static_cast<uint32_t>(kDenseLimit))
      continue;
    std::vector<int32_t>& dense = dense_[key.kind & 1][key.code == T4 ? 1 : 0];
    if (dense.size() <= static_cast<std::size_t>(key.value)) dense.resize(static_cast<std::size_t>(key.value) + 1, -1);
    dense[static_cast<std::size_t>(key.value)] = static_cast<int32_t>(k);
  }
  for (int kind = 0; kind < 2; ++kind) {
    terminals_[kind].clear();
    for (int32_t k : dense_[kind][0]) terminals_[kind].push_back(k < 0 ? nullptr : &keys_[static_cast<std::size_t>(k)]);
  }
  std::size_t size = 4;
  while (size < keys_.size() * 2) size *= 2;
  slots_.assign(size, -1);
  mask_ = static_cast<uint32_t>(size - 1);
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    uint32_t h = Hash(keys_[k].kind, keys_[k].code, keys_[k].value) & mask_;
    while (slots_[h] >= 0) h = (h + 1) & mask_;
    slots_[h] = static_cast<int32_t>(k);
  }
  usable_ = true;
}

void SweepRules::Sync(Hdl<int32_t> cache, int32_t count, const RuleRec* rules) {
  for (Key& k : keys_) k.cached = 0;
  // Each key's first rule in the pass cache.
  for (int32_t c = 0; cache != nullptr && c < count && c < HandleCount(cache); ++c) {
    const Rule* rule = Numbered((*cache)[c]);
    if (rule == nullptr) continue;
    Key& key = keys_[static_cast<std::size_t>(keyof_[static_cast<std::size_t>(rule - rules_.data())])];
    if (key.cached == 0) key.cached = rule->irul;
  }
  Resolve(rules);
}

void SweepRules::Resolve(const RuleRec* rules) {
  // The search's two steps: the cached rule of the pair, else the rules of the pair, a
  // user poll between any two of them. The search looks at more than one rule when the
  // pair has several and none is cached, or when the cached one is no candidate any more.
  for (Key& key : keys_) {
    key.fromcache = key.cached != 0;
    const Rule* rule = key.fromcache ? Numbered(key.cached) : key.count == 1 ? &RuleAt(key, 0) : nullptr;
    const bool candidate = rule != nullptr && Candidate(rules[rule->irul - 1]);
    key.rule = candidate ? rule : nullptr;
    key.weight = candidate ? rules[rule->irul - 1].currweight : -1;
    key.slow = rule == nullptr || (key.fromcache && !candidate);
  }
}
