#include "grammar/substitution_sweep.h"

#include "core/memory.h"
#include "grammar/candidate_rules.h"
#include "grammar/grammar_compiler.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"

namespace {

// The rule can be applied by the sweep: kind and matching as above, the target's core
// written as it stands, nothing to run before or after it, no repetition or jump.
bool Plain(const RuleRec& rule, const RulePlan& plan) {
  if (plan.source == nullptr || plan.target == nullptr || plan.source != rule.p_leftarg ||
      plan.target != rule.p_rightarg)
    return false;
  if (!plan.plain || !plan.flagsafe || rule.p_leftflag != nullptr || plan.plainwords != 2 || !plan.copies ||
      plan.before || plan.after || plan.masterdiff != 0)
    return false;
  // The probe is the source's pair where the match needs it, so that a rule is looked
  // at exactly where it matches.
  if (!plan.probed || plan.probeat != -plan.offset || plan.src.n < 2 || plan.probe.code != plan.src.w[0] ||
      plan.probe.value != plan.src.w[1])
    return false;
  if (rule.kweight > 0 || rule.gotogram > 0 || rule.failedgram > 0 || rule.repeat > 0 ||
      (rule.repeatcontrol >= 1 && rule.repeatcontrol <= MAXPARAMCTRL))
    return false;
  const SubstitutionParts& parts = plan.parts;
  if (parts.tstart < 0 || parts.tend > plan.tgt.n || parts.tend < parts.tstart || (parts.tend - parts.tstart) % 2 != 0)
    return false;
  return plan.insertion ? parts.core == 0 && (plan.offset == 0 || plan.offset == 2)
                        : parts.core == 2 && plan.offset == 0;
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
  byrule_.assign(static_cast<std::size_t>(nrules < 0 ? 1 : nrules + 1), -1);
  slots_.clear();
  for (auto& kind : dense_)
    for (auto& dense : kind) dense.clear();
  for (auto& t : terminals_) t.clear();
  insertoffset_ = -1;
  struct Entry {
    int32_t kind, code, value;
    Rule rule;
  };
  std::vector<Entry> entries;
  for (int32_t irul = 1; irul <= nrules; ++irul) {
    const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
    const RulePlan* plan = plans.Of(irul);
    if (p_rule == nullptr || plan == nullptr || !Plain(*p_rule, *plan)) return;
    const int kind = plan->insertion ? kSubInsertions : kSubRewrites;
    if (kind == kSubInsertions) {
      if (insertoffset_ >= 0 && insertoffset_ != plan->offset) return;
      insertoffset_ = plan->offset;
    }
    Rule r;
    r.irul = irul;
    r.words = plan->tgt.w + plan->parts.tstart;
    r.count = plan->parts.tend - plan->parts.tstart;
    r.same = plan->same;
    entries.push_back(Entry{kind, plan->src.w[0], plan->src.w[1], r});
  }
  if (insertoffset_ < 0) insertoffset_ = 0;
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
    if ((key.code != T3 && key.code != T4) || key.value < 0 || key.value >= kDenseLimit) continue;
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
  if (cache != nullptr) {
    if (count > HandleCount(cache)) count = HandleCount(cache);
    for (int32_t c = 0; c < count; ++c) {
      const int32_t irul = (*cache)[c];
      if (irul < 1 || irul >= static_cast<int32_t>(byrule_.size())) continue;
      const int32_t at = byrule_[static_cast<std::size_t>(irul)];
      if (at < 0) continue;
      Key& key = keys_[static_cast<std::size_t>(keyof_[static_cast<std::size_t>(at)])];
      if (key.cached == 0) key.cached = irul;
    }
  }
  Resolve(rules);
}

void SweepRules::Resolve(const RuleRec* rules) {
  // The search's two steps: the cached rule of the pair, else the rules of the pair,
  // a user poll between any two of them.
  for (Key& key : keys_) {
    key.rule = nullptr;
    key.weight = -1;
    key.fromcache = false;
    key.slow = false;
    if (key.cached != 0) {
      key.rule = Numbered(key.cached);
      key.fromcache = true;
    } else if (key.count == 1) {
      key.rule = &RuleAt(key, 0);
    } else {
      key.slow = true;
      continue;
    }
    if (key.rule != nullptr) key.weight = Weight(rules[key.rule->irul - 1]);
    // A cached rule that is no candidate any more leaves the search to the others.
    if (key.rule == nullptr || (key.fromcache && key.weight < 1)) key.slow = true;
    if (key.weight < 0) key.rule = nullptr;
  }
}
