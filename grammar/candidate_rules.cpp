#include "grammar/candidate_rules.h"

#include <vector>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/derivation_display.h"
#include "grammar/flags.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_offsets.h"
#include "grammar/rule_plans.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "scripts/remote_control.h"

namespace {

// Whether the rule matches at the scan position of a substitution pass, as a rule of
// the kind looked for: its shared start, already handled, lies behind the scan.
bool SubMatch(TokenArray p_string, const TokenView& item, const RulePlan& plan, const RuleRec& rule,
              int32_t scanpos, int subsearch, BindingTable* p_table, CapturedList* p_captured, int32_t* p_length) {
  if (plan.insertion != (subsearch == kSubInsertions)) return false;
  if (!plan.MayMatchAt(item, scanpos)) return false;
  // Literals alone bind and capture nothing: the pairs are compared where they stand.
  if (plan.plain) {
    if (!plan.PlainMatchAt(item, scanpos)) return false;
    if (p_length != nullptr) *p_length = plan.plainwords;
    return true;
  }
  ArgMatch m;
  if (!MatchAt(p_string, item, SUBtype, plan.src, rule, scanpos, plan.offset, p_table, p_captured, &m, nullptr))
    return false;
  if (p_length != nullptr) *p_length = m.length;
  return true;
}

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// The poll between two rules: 0 to go on, or the code that ends the search.
// *p_paused: the user paused the search, so that what it measured is measured again.
ReturnCode PollBetweenRules(int igram, GramRec* p_gram, int replay, int type, int direction, bool* p_paused) {
  if (StepProduce || StepGrammars) return 0;
  if (Improvize && SkipFlag) return ABORT;
  int r = ListenMIDI(0, 0, 0);
  if (r != OK) return r;
  r = MyButton(2);
  if (r != 0) *p_paused = true;
  if (r == 1) {
    r = InterruptCompute(igram, p_gram, replay, type, direction);
    if (r != OK) return r;
  } else if (r != 0) {
    return r;
  }
  return EventState != NO ? EventState : 0;
}

// The weight a rule is considered with, or -1 when it is not considered.
inline int64_t ConsideredWeight(const RuleRec& rule, int direction, int learn, bool* p_kweighted) {
  *p_kweighted = false;
  // The usual case first: a production with the rule's own weight.
  if (direction == kProduction && rule.kweight <= 0)
    return rule.currweight <= 0 || rule.operator_ == 2 ? -1 : rule.currweight;
  switch (direction) {
    case kProduction: {
      int64_t w = rule.currweight;
      if (rule.kweight > 0) {
        if (rule.kweight > MAXPARAMCTRL) return -1;
        w = ParamValue[rule.kweight];
        *p_kweighted = true;
      }
      if (w <= 0 || rule.operator_ == 2) return -1;
      return w;
    }
    case kTemplates:
      return rule.operator_ == 2 ? -1 : rule.currweight;
    default:
      if (rule.operator_ == 1) return -1;
      if (!learn && rule.weight == 0) return -1;
      return rule.currweight;
  }
}

}  // namespace

ReturnCode FlagTestsPass(const RuleRec& rule) {
  const int32_t slots = p_Flag == nullptr ? 0 : HandleCount(p_Flag);
  auto valid = [&](int32_t f) { return f >= 1 && f <= Jflag && f < slots; };
  for (Hdl<FlagOp> op = rule.p_leftflag; op != nullptr; op = (*op)->next) {
    const FlagOp f = **op;
    if (f.flag <= 0) continue;
    if (!valid(f.flag)) {
      Internal("Err. FindCandidateRules(). Flag index");
      return ABORT;
    }
    const int32_t flag = (*p_Flag)[f.flag];
    if (f.operator_ == kFlagNoOperator) {
      if (flag < 1) return 0;
      continue;
    }
    int32_t v = f.value;
    if (f.kind == 1) {
      if (v < 1 || v > MAXPARAMCTRL) return 0;
      v = ParamValue[v];
    } else if (f.kind == 2) {
      if (!valid(v)) {
        Internal("Err. FindCandidateRules(). Flag index");
        return ABORT;
      }
      v = (*p_Flag)[v];
    }
    bool pass;
    switch (f.operator_) {
      case kFlagEqual: pass = flag == v; break;
      case kFlagLess: pass = flag < v; break;
      case kFlagGreater: pass = flag > v; break;
      case kFlagLessOrEqual: pass = flag <= v; break;
      case kFlagGreaterOrEqual: pass = flag >= v; break;
      case kFlagNotEqual: pass = flag != v; break;
      default:
        Internal("Err. FindCandidateRules(). Flag operator");
        return 0;
    }
    if (!pass) return 0;
  }
  return 1;
}

int FindCandidateRules(TokenArray p_string, GramRec* p_gram, int firstrule, int igram, int type,
                       Hdl<int32_t> p_candidate, Hdl<int64_t> p_weight, Hdl<int32_t> p_pos, Hdl<int32_t> p_subcache,
                       int32_t scanpos, int32_t* p_cachecount, int* p_several, int replay, int direction,
                       int* p_equalweights, int learn, int subsearch, const RulePlans* plans) {
  CandidateSearch search(p_gram, igram, type, p_candidate, p_weight, p_pos, p_subcache, plans);
  return search.Find(p_string, firstrule, scanpos, p_cachecount, p_several, replay, direction, p_equalweights, learn,
                     subsearch);
}

CandidateSearch::CandidateSearch(GramRec* p_gram, int igram, int type, Hdl<int32_t> p_candidate,
                                 Hdl<int64_t> p_weight, Hdl<int32_t> p_pos, Hdl<int32_t> p_subcache,
                                 const RulePlans* plans)
    : g_(p_gram), igram_(igram), type_(type), candidate_(p_candidate), pos_(p_pos), subcache_(p_subcache),
      weight_(p_weight), plans_(plans) {
  if (p_candidate != nullptr && p_weight != nullptr && p_pos != nullptr) {
    capacity_ = HandleCount(p_candidate);
    if (HandleCount(p_weight) < capacity_) capacity_ = HandleCount(p_weight);
    if (HandleCount(p_pos) < capacity_) capacity_ = HandleCount(p_pos);
  }
  if (p_subcache != nullptr) cachesize_ = HandleCount(p_subcache);
  if (plans != nullptr) plans->Array(&plan0_, &nplans_);
  Refresh();
}

// What one search reads beside the search's own state, and the polls between rules.
struct CandidateSearch::Scan {
  Scan(CandidateSearch* p_search, int replay, int direction)
      : search(p_search), replay(replay), direction(direction) {}
  // The poll between two rules: 0 to go on, or the code that ends the search.
  ReturnCode Poll() {
    polled = true;
    bool paused = false;
    const int r = PollBetweenRules(search->igram_, search->g_, replay, search->type_, direction, &paused);
    if (paused) search->Refresh();
    return r;
  }
  CandidateSearch* search;
  int replay, direction;
  bool polled = false;
  BindingTable table;
  CapturedList captured;
};

void CandidateSearch::Refresh() {
  rules_ = nullptr;
  number_ = slots_ = 0;
  date_ = CompileDate;
  compiledgr_ = CompiledGr;
  compiledgl_ = CompiledGl;
  valid_ = g_ != nullptr && g_->p_subgram != nullptr && igram_ >= 1 && igram_ <= g_->number_gram &&
           igram_ < HandleCount(g_->p_subgram);
  if (!valid_) return;
  const SubgramRec& sub = (*g_->p_subgram)[igram_];
  number_ = sub.number_rule;
  if (sub.p_rule == nullptr) return;
  rules_ = *sub.p_rule;
  slots_ = HandleCount(sub.p_rule);
}

const RulePlan& CandidateSearch::MakePlan(const RuleRec& rule, int direction) {
  made_ = PlanOf(rule, type_, direction);
  return made_;
}

int CandidateSearch::Single(int32_t irul, int64_t weight, int32_t pos) {
  (*candidate_)[0] = irul;
  (*weight_)[0] = weight;
  (*pos_)[0] = pos;
  return 1;
}

ReturnCode CandidateSearch::IdlePoll(int replay, int direction, bool* p_paused) {
  idle_ = 0;
  bool paused = false;
  const int r = PollBetweenRules(igram_, g_, replay, type_, direction, &paused);
  if (paused) Refresh();
  *p_paused = paused;
  return r;
}

int CandidateSearch::Find(TokenArray p_string, int firstrule, int32_t scanpos, int32_t* p_cachecount, int* p_several,
                          int replay, int direction, int* p_equalweights, int learn, int subsearch,
                          const TokenView* p_item, ArgumentFinder* finder) {
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(99, err);
    return ABORT;
  }
  const int type = type_;
  if (candidate_ == nullptr || weight_ == nullptr || pos_ == nullptr || p_several == nullptr ||
      p_equalweights == nullptr || (type == SUBtype && (subcache_ == nullptr || p_cachecount == nullptr))) {
    Internal("Err. FindCandidateRules(). Missing array");
    return ABORT;
  }
  *p_several = 0;
  *p_equalweights = 0;
  const int r = ListenMIDI(0, 0, 0);
  if (r < 0) return r;
  if (type == SUBtype && AllItems) {
    Alert1("You cannot produce all items in a ‘SUB’ subgrammar"_mr);
    return ABORT;
  }
  if (type == SUBtype && scanpos < 0) return 0;
  // The rules are measured again only when the grammar may have been compiled anew.
  if (Stale()) Refresh();
  if (!valid_) return 0;
  Scan scan(this, replay, direction);
  if (capacity_ < 1) {
    Internal("Err. FindCandidateRules(). Arrays too small");
    return ABORT;
  }
  if (type == SUBtype) {
    const TokenView item = p_item != nullptr ? *p_item : TokenView(p_string);
    const int n = SubCandidates(&scan, p_string, item, firstrule, scanpos, p_cachecount, p_several, learn, subsearch);
    if (n < 0 || scan.polled) {
      idle_ = 0;
    } else if (++idle_ >= kIdleSearches) {
      idle_ = 0;
      if (const int code = scan.Poll(); code != 0) return code;
    }
    return n;
  }
  return OtherCandidates(&scan, p_string, firstrule, p_several, p_equalweights, learn, finder);
}

// Under SUB: the rules that match exactly at the scan position, the rules applied in
// the pass first. The user and MIDI input are polled between two rules looked at; the
// rules that the plans show cannot match there (of the other kind, or without the pair
// their match needs) are passed over without a poll, and a pass that meets only such
// searches polls at every kIdleSearches-th of them, so that it stays interruptible.
ReturnCode CandidateSearch::SubCandidates(Scan* p_scan, TokenArray p_string, const TokenView& item, int firstrule,
                                   int32_t scanpos, int32_t* p_cachecount, int* p_several, int learn,
                                   int subsearch) {
  Scan& scan = *p_scan;
  const int direction = scan.direction;
  const bool insertions = subsearch == kSubInsertions;
  int looked = 0;   // rules looked at in this search
  // The rule is passed over before its weight and flags are looked at: they decide
  // nothing then, unless a flag test could end the search.
  auto passed = [&](const RulePlan& plan) {
    return plan.flagsafe && (plan.insertion != insertions || !plan.MayMatchAt(item, scanpos));
  };
  // 1 when rule irul is considered (*p_w its weight, at least `least`), its flag tests
  // pass and its argument is there; 0 when not; ABORT; or the code of the poll before it.
  auto applies = [&](const RulePlan& plan, const RuleRec& rule, int64_t least, int64_t* p_w, int* p_code) {
    if (looked++ > 0 && (*p_code = scan.Poll()) != 0) return 0;
    bool kweighted = false;
    *p_w = ConsideredWeight(rule, direction, learn, &kweighted);
    if (*p_w < least) return 0;
    if (direction != kAnalysis && rule.p_leftflag != nullptr) {
      const int t = FlagTestsPass(rule);
      if (t != 1) return t;
    }
    if (plan.source == nullptr) return 0;
    // The kind and the pair the match needs were looked at already when no flag test
    // could end the search.
    if (plan.flagsafe && plan.plain) return plan.PlainMatchAt(item, scanpos) ? 1 : 0;
    return SubMatch(p_string, item, plan, rule, scanpos, subsearch, &scan.table, &scan.captured, nullptr) ? 1 : 0;
  };

  // A rule already applied in this substitution pass comes first.
  if (*p_cachecount > 0) {
    const int32_t cached = *p_cachecount < cachesize_ ? *p_cachecount : cachesize_;
    for (int32_t c = 0; c < cached; ++c) {
      const int32_t irul = (*subcache_)[c];
      const RuleRec* p_rule = Rule(irul);
      if (p_rule == nullptr) continue;
      const RulePlan& plan = PlanFor(irul, *p_rule, direction);
      if (passed(plan)) continue;
      int64_t w = 0;
      int code = 0;
      const int t = applies(plan, *p_rule, 1, &w, &code);
      if (code != 0) return code;
      if (t == ABORT) return ABORT;
      if (t != 1) continue;
      if (TraceProduce) {
        Print(wTrace, "\rRule already selected: ");
        TraceRule(g_, igram_, irul);
      }
      return Single(irul, w, scanpos);
    }
  }

  int n = 0;
  int64_t total = 0;
  const int32_t nrules = number_;
  const int step = direction == kAnalysis ? -1 : 1;
  const int32_t from = direction == kAnalysis ? nrules : (firstrule < 1 ? 1 : firstrule);
  // Only the rules that may match at the scan position are walked, in rule order.
  const bool indexed = direction != kAnalysis && plans_ != nullptr && plans_->Indexed();
  RulePlans::Walk walk;
  if (indexed) walk = plans_->RulesAt(subsearch, item, scanpos);
  auto next = [&](int32_t irul) {
    if (!indexed) return irul + step;
    int32_t k = walk.Next();
    while (k != 0 && k < from) k = walk.Next();
    return k;
  };
  for (int32_t irul = indexed ? next(0) : from; irul >= 1 && irul <= nrules; irul = next(irul)) {
    const RuleRec* p_rule = Rule(irul);
    if (p_rule == nullptr) continue;
    const RulePlan& plan = PlanFor(irul, *p_rule, direction);
    if (passed(plan)) continue;
    int64_t w = 0;
    int code = 0;
    const int t = applies(plan, *p_rule, 0, &w, &code);
    if (code != 0) return code;
    if (t == ABORT) return ABORT;
    if (t != 1) continue;
    if (n >= capacity_) {
      Internal("Err. FindCandidateRules(). Too many candidates");
      return ABORT;
    }
    (*candidate_)[n] = irul;
    (*pos_)[n] = scanpos;
    total += w;
    (*weight_)[n] = total;
    ++n;
  }
  if (n == 1) {
    bool there = false;
    for (int32_t c = 0; c < *p_cachecount && c < cachesize_; ++c) there = there || (*subcache_)[c] == (*candidate_)[0];
    if (!there && *p_cachecount >= 0 && *p_cachecount < cachesize_) (*subcache_)[(*p_cachecount)++] = (*candidate_)[0];
  }
  if (n >= 2) *p_several = 1;
  return n;
}

// The other types: each rule's argument looked for in the whole string.
int CandidateSearch::OtherCandidates(Scan* p_scan, TokenArray p_string, int firstrule, int* p_several,
                                     int* p_equalweights, int learn, ArgumentFinder* finder) {
  Scan& scan = *p_scan;
  const int type = type_, direction = scan.direction;
  const Hdl<int32_t> p_candidate = candidate_, p_pos = pos_;
  const Hdl<int64_t> p_weight = weight_;
  const int32_t capacity = capacity_;
  int r;
  bool equal = direction == kProduction && !g_->hasprocedures && type == RNDtype && !AllItems;
  std::vector<int32_t>& lengths = lengths_;
  if (type == POSLONGtype) lengths.assign(static_cast<std::size_t>(capacity), 0);
  int n = 0;
  int64_t total = 0;
  bool seenWeight = false;
  int64_t firstWeight = 0;
  const int32_t nrules = number_;
  const int step = direction == kAnalysis ? -1 : 1;
  const int32_t from = direction == kAnalysis ? nrules : (firstrule < 1 ? 1 : firstrule);
  for (int32_t irul = from; irul >= 1 && irul <= nrules; irul += step) {
    if (irul != from && ++unpolled_ >= kRulesPerPoll) {
      unpolled_ = 0;
      if ((r = scan.Poll()) != 0) return r;
    }
    const RuleRec* p_rule = Rule(irul);
    if (p_rule == nullptr) continue;
    const RuleRec& rule = *p_rule;
    bool kweighted = false;
    const int64_t w = ConsideredWeight(rule, direction, learn, &kweighted);
    if (w < 0) continue;
    if (kweighted || direction == kTemplates) equal = false;
    if (seenWeight && w != firstWeight) equal = false;
    if (!seenWeight) {
      seenWeight = true;
      firstWeight = w;
    }
    if (direction != kAnalysis && rule.p_leftflag != nullptr) {
      const int t = FlagTestsPass(rule);
      if (t == ABORT) return ABORT;
      if (t != 1) continue;
      equal = false;
    }
    const TokenArray arg = direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg;
    if (arg == nullptr) continue;
    // The search binds into the table afresh at every position it tries.
    int32_t length = 0;
    const int32_t pos =
        finder != nullptr
            ? finder->Find(rule, &PlanFor(irul, rule, direction), arg, &length, &scan.table, &scan.captured)
            : FindArg(p_string, type, arg, 1, &length, &scan.table, &scan.captured, rule, direction);
    if (pos < 0) continue;
    if (type != LINtype &&
        (direction == kAnalysis ||
         (direction == kProduction && (w == kInfiniteRuleWeight || type == ORDtype || type == SUB1type)))) {
      *p_equalweights = 0;
      return Single(irul, w, pos);
    }
    if (n >= capacity) {
      Internal("Err. FindCandidateRules(). Too many candidates");
      return ABORT;
    }
    (*p_candidate)[n] = irul;
    (*p_pos)[n] = pos;
    if (type != LINtype && type != POSLONGtype) {
      total += w;
      (*p_weight)[n] = total;
    } else {
      (*p_weight)[n] = w;
    }
    if (type == POSLONGtype) lengths[static_cast<std::size_t>(n)] = length;
    ++n;
  }

  auto ruleAt = [&](int k) -> const RuleRec& { return *Rule((*p_candidate)[k]); };
  auto single = [&](int32_t irul, int64_t weight, int32_t pos) { return Single(irul, weight, pos); };
  if (n >= 2) {
    *p_several = 1;
    if (type == LINtype && direction == kAnalysis) {
      int best = 0;
      for (int k = 1; k < n; ++k)
        if ((*p_pos)[k] - ruleAt(k).rightoffset > (*p_pos)[best] - ruleAt(best).rightoffset) best = k;
      n = single((*p_candidate)[best], ruleAt(best).currweight, (*p_pos)[best]);
    } else if (type == LINtype) {
      int32_t leftmost = (*p_pos)[0] + ruleAt(0).leftoffset;
      for (int k = 1; k < n; ++k)
        if ((*p_pos)[k] + ruleAt(k).leftoffset < leftmost) leftmost = (*p_pos)[k] + ruleAt(k).leftoffset;
      int kept = 0;
      for (int k = 0; k < n; ++k) {
        if ((*p_pos)[k] + ruleAt(k).leftoffset != leftmost) continue;
        (*p_candidate)[kept] = (*p_candidate)[k];
        (*p_pos)[kept] = (*p_pos)[k];
        ++kept;
      }
      n = kept;
      int infinite = -1;
      for (int k = 0; k < n && infinite < 0; ++k)
        if (ruleAt(k).currweight == kInfiniteRuleWeight) infinite = k;
      if (infinite >= 0) {
        n = single((*p_candidate)[infinite], kInfiniteRuleWeight, (*p_pos)[infinite]);
      } else {
        int64_t sum = 0;
        for (int k = 0; k < n; ++k) {
          sum += ruleAt(k).currweight;
          (*p_weight)[k] = sum;
        }
      }
    } else if (type == POSLONGtype) {
      int best = 0;
      for (int k = 1; k < n; ++k) {
        const int32_t here = (*p_pos)[k] + ruleAt(k).leftoffset, there = (*p_pos)[best] + ruleAt(best).leftoffset;
        if (here < there || (here == there && lengths[static_cast<std::size_t>(k)] > lengths[static_cast<std::size_t>(best)]))
          best = k;
      }
      n = single((*p_candidate)[best], ruleAt(best).currweight, (*p_pos)[best]);
    }
  }
  *p_equalweights = equal ? 1 : 0;
  return n;
}

int DrawCandidate(Hdl<int64_t> p_weight, int count) {
  if (p_weight == nullptr || count <= 0) return 0;
  if (count > HandleCount(p_weight)) count = HandleCount(p_weight);
  UsedRandom = 1;
  const int64_t total = (*p_weight)[count - 1];
  const double r = static_cast<double>(DrawRandom()) / 2147483647.0;
  const int64_t x = static_cast<int64_t>(static_cast<double>(total) * r);
  for (int k = 0; k < count; ++k)
    if ((*p_weight)[k] > x) return k;
  return count - 1;
}
