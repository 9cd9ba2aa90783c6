#include "grammar/candidate_rules.h"

#include <vector>

#include "core/app_hooks.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/derivation_display.h"
#include "grammar/flags.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_offsets.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "scripts/remote_control.h"

namespace {

// Whether the rule matches at the scan position of a substitution pass, as a rule of
// the kind looked for: its shared start, already handled, lies behind the scan.
bool SubMatch(TokenArray p_string, TokenArray arg, const RuleRec& rule, int32_t scanpos, int subsearch,
              BindingTable* p_table, CapturedList* p_captured, int32_t* p_length) {
  bool insertion = false;
  const int32_t offset = SubstitutionOffset(rule, arg, &insertion);
  if (insertion != (subsearch == kSubInsertions)) return false;
  ArgMatch m;
  if (!MatchAt(p_string, SUBtype, arg, rule, scanpos, offset, p_table, p_captured, &m, nullptr)) return false;
  if (p_length != nullptr) *p_length = m.length;
  return true;
}

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// The poll between two rules: 0 to go on, or the code that ends the search.
int PollBetweenRules(int igram, GramRec* p_gram, int replay, int type, int direction) {
  if (StepProduce || StepGrammars) return 0;
  if (Improvize && SkipFlag) return ABORT;
  int r = ListenMIDI(0, 0, 0);
  if (r != OK) return r;
  r = MyButton(2);
  if (r == 1) {
    r = InterruptCompute(igram, p_gram, replay, type, direction);
    if (r != OK) return r;
  } else if (r != 0) {
    return r;
  }
  return EventState != NO ? EventState : 0;
}

// The weight a rule is considered with, or -1 when it is not considered.
int64_t ConsideredWeight(const RuleRec& rule, int direction, int learn, bool* p_kweighted) {
  *p_kweighted = false;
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

int FlagTestsPass(const RuleRec& rule) {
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
                       int* p_equalweights, int learn, int subsearch) {
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(99, err);
    return ABORT;
  }
  if (p_candidate == nullptr || p_weight == nullptr || p_pos == nullptr || p_several == nullptr ||
      p_equalweights == nullptr || (type == SUBtype && (p_subcache == nullptr || p_cachecount == nullptr))) {
    Internal("Err. FindCandidateRules(). Missing array");
    return ABORT;
  }
  *p_several = 0;
  *p_equalweights = 0;
  int r = ListenMIDI(0, 0, 0);
  if (r < 0) return r;
  if (type == SUBtype && AllItems) {
    Alert1("You cannot produce all items in a ‘SUB’ subgrammar"_mr);
    return ABORT;
  }
  if (type == SUBtype && scanpos < 0) return 0;
  if (p_gram == nullptr || p_gram->p_subgram == nullptr || igram < 1 || igram > p_gram->number_gram ||
      igram >= HandleCount(p_gram->p_subgram))
    return 0;
  const int32_t nrules = (*p_gram->p_subgram)[igram].number_rule;
  int32_t capacity = HandleCount(p_candidate);
  if (HandleCount(p_weight) < capacity) capacity = HandleCount(p_weight);
  if (HandleCount(p_pos) < capacity) capacity = HandleCount(p_pos);
  if (capacity < 1) {
    Internal("Err. FindCandidateRules(). Arrays too small");
    return ABORT;
  }
  bool equal = direction == kProduction && !p_gram->hasprocedures && type == RNDtype && !AllItems;
  BindingTable table;
  CapturedList captured;
  auto argumentOf = [&](const RuleRec& rule) { return direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg; };
  auto single = [&](int32_t rule, int64_t weight, int32_t pos) {
    (*p_candidate)[0] = rule;
    (*p_weight)[0] = weight;
    (*p_pos)[0] = pos;
    return 1;
  };

  // A rule already applied in this substitution pass comes first.
  if (type == SUBtype && *p_cachecount > 0) {
    const int32_t cached = *p_cachecount < HandleCount(p_subcache) ? *p_cachecount : HandleCount(p_subcache);
    for (int32_t c = 0; c < cached; ++c) {
      if (c > 0 && (r = PollBetweenRules(igram, p_gram, replay, type, direction)) != 0) return r;
      const int32_t irul = (*p_subcache)[c];
      const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
      if (p_rule == nullptr) continue;
      const RuleRec rule = *p_rule;
      bool kweighted = false;
      const int64_t w = ConsideredWeight(rule, direction, learn, &kweighted);
      if (w <= 0) continue;
      if (direction != kAnalysis) {
        const int t = FlagTestsPass(rule);
        if (t == ABORT) return ABORT;
        if (t != 1) continue;
      }
      const TokenArray arg = argumentOf(rule);
      if (arg == nullptr || !SubMatch(p_string, arg, rule, scanpos, subsearch, &table, &captured, nullptr)) continue;
      if (TraceProduce) {
        Print(wTrace, "\rRule already selected: ");
        TraceRule(p_gram, igram, irul);
      }
      return single(irul, w, scanpos);
    }
  }

  std::vector<int32_t> lengths;
  if (type == POSLONGtype) lengths.assign(static_cast<std::size_t>(capacity), 0);
  int n = 0;
  int64_t total = 0;
  bool seenWeight = false;
  int64_t firstWeight = 0;
  const int step = direction == kAnalysis ? -1 : 1;
  const int32_t from = direction == kAnalysis ? nrules : (firstrule < 1 ? 1 : firstrule);
  for (int32_t irul = from; irul >= 1 && irul <= nrules; irul += step) {
    if (irul != from && (r = PollBetweenRules(igram, p_gram, replay, type, direction)) != 0) return r;
    const RuleRec* p_rule = RuleOf(p_gram, igram, irul);
    if (p_rule == nullptr) continue;
    const RuleRec rule = *p_rule;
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
    const TokenArray arg = argumentOf(rule);
    if (arg == nullptr) continue;
    table.Clear();
    int32_t pos = -1, length = 0;
    if (type == SUBtype) {
      if (SubMatch(p_string, arg, rule, scanpos, subsearch, &table, &captured, &length)) pos = scanpos;
    } else {
      pos = FindArg(p_string, type, arg, 1, &length, &table, &captured, rule, direction);
    }
    if (pos < 0) continue;
    if (type != LINtype && type != SUBtype &&
        (direction == kAnalysis ||
         (direction == kProduction && (w == kInfiniteRuleWeight || type == ORDtype || type == SUB1type)))) {
      *p_equalweights = 0;
      return single(irul, w, pos);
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

  if (type == SUBtype && n == 1) {
    const int32_t cacheSize = HandleCount(p_subcache);
    bool there = false;
    for (int32_t c = 0; c < *p_cachecount && c < cacheSize; ++c) there = there || (*p_subcache)[c] == (*p_candidate)[0];
    if (!there && *p_cachecount >= 0 && *p_cachecount < cacheSize) (*p_subcache)[(*p_cachecount)++] = (*p_candidate)[0];
  }
  auto ruleAt = [&](int k) { return *RuleOf(p_gram, igram, (*p_candidate)[k]); };
  if (n >= 2) {
    *p_several = 1;
    if (type == LINtype && direction == kAnalysis) {
      int best = 0;
      for (int k = 1; k < n; ++k)
        if ((*p_pos)[k] - ruleAt(k).rightoffset > (*p_pos)[best] - ruleAt(best).rightoffset) best = k;
      const RuleRec rule = ruleAt(best);
      n = single((*p_candidate)[best], rule.currweight, (*p_pos)[best]);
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
