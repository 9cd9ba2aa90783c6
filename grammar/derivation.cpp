#include "grammar/derivation.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/block_matching.h"
#include "grammar/block_string.h"
#include "grammar/candidate_rules.h"
#include "grammar/compile_check.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/item_printer.h"
#include "grammar/k_parameters.h"
#include "grammar/print_result.h"
#include "grammar/procedures.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_offsets.h"
#include "grammar/rule_plans.h"
#include "grammar/rule_weights.h"
#include "grammar/serial_tools.h"
#include "grammar/substitution_sweep.h"
#include "grammar/time_patterns.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"

uint32_t Tstart;
int LimCompute;
int DeriveFurther;
int32_t BlockDerivationWords = kDeftBlockDerivationWords;
FastRoadCounts FastRoads;

void InitDerivationGlobals() {
  Tstart = 0;
  LimCompute = 0;
  TimeMax = kDeftTimeMax;
  DeriveFurther = 0;
}

namespace {

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// Rules applied since start-up: a jump that applied nothing since the last one
// makes no progress.
uint64_t gRulesApplied = 0;

SubgramRec* SubgramOf(GramRec* p_gram, int igram) {
  if (p_gram == nullptr || p_gram->p_subgram == nullptr || igram < 1 || igram > p_gram->number_gram ||
      igram >= HandleCount(p_gram->p_subgram))
    return nullptr;
  return &(*p_gram->p_subgram)[igram];
}

// The subgrammar of the decision at index i, -1 when there is none.
int RecordedGram(int32_t i) {
  if (p_MemGram == nullptr || i < 0 || i >= ProduceStackDepth || i >= HandleCount(p_MemGram)) return -1;
  return (*p_MemGram)[i];
}

// Where a restart begins: the subgrammar of the next decision to replay, or of the
// last decision kept.
int RecordedRestart(int replay) {
  if (replay) {
    const int g = RecordedGram(ProduceStackIndex);
    if (g > 0) return g;
  }
  return RecordedGram(ProduceStackIndex - 1);
}

void PrintLine(int w, const char* format, long a, long b = 0) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, a, b);
  Print(w, line);
}

// The work string at the end of the Trace window.
ReturnCode PrintWorkString(TokenArray* pp_string) {
  int isrule = 0, headratio = 0;
  const int display = DisplayMode(pp_string, &isrule, &headratio);
  const int r = PrintResult(display, wTrace, headratio, isrule, pp_string);
  return r == OK || r == RESUME ? OK : r;
}

// Procedures 3 to 10, as a subgrammar or a rule calls them.
ReturnCode RunTool(int k, int igram, GramRec* p_gram, int replay, int type, int direction, TokenArray* pp_string) {
  switch (k) {
    case 3: return InterruptCompute(igram, p_gram, replay, type, direction);
    case 4: return PrintWorkString(pp_string);
    case 5: DisplayProduce = 1; break;
    case 6: DisplayProduce = 0; break;
    case 7: StepProduce = 1; break;
    case 8: DisplayProduce = StepProduce = 0; break;
    case 9: DisplayProduce = TraceProduce = 1; break;
    case 10: DisplayProduce = StepProduce = TraceProduce = 0; break;
    default: break;
  }
  return OK;
}

// The rule has procedures on that side (1 before it is applied, 2 after).
bool HasTools(const RuleRec& rule, int side) {
  for (char t : rule.tools)
    if (t & side) return true;
  return false;
}

// The rule procedures of one side (1 before the rule is applied, 2 after).
ReturnCode RunRuleTools(const RuleRec& rule, int side, int igram, GramRec* p_gram, int replay, int type, int direction,
                 TokenArray* pp_string) {
  static constexpr int kOrder[] = {4, 3, 5, 6, 7, 8, 9, 10};
  for (int k : kOrder) {
    if (!(rule.tools[k - kFirstTool] & side)) continue;
    const int r = RunTool(k, igram, p_gram, replay, type, direction, pp_string);
    if (r != OK) return r;
  }
  return OK;
}

ReturnCode Destru(int igram, GramRec* p_gram, TokenArray* pp_string, int32_t* p_length, int replay, int direction) {
  if (Destroy(pp_string) != OK) return ABORT;
  *p_length = LengthOf(pp_string);
  return ShowItem(igram, p_gram, 0, pp_string, replay, direction, 0);
}

// The subgrammar's procedures before its derivation, in their fixed order.
ReturnCode RunSubgramTools(const SubgramRec& sub, int igram, GramRec* p_gram, int replay, int direction,
                    TokenArray* pp_string, int32_t* p_length) {
  if (sub.seed != -1) ReseedOrShuffle(sub.seed);
  if (sub.tools[kProcDestru - kFirstTool]) {
    const int r = Destru(igram, p_gram, pp_string, p_length, replay, direction);
    if (r != OK) return r;
  }
  static constexpr int kOrder[] = {4, 3, 5, 6, 7, 8, 9, 10};
  for (int k : kOrder) {
    if (!sub.tools[k - kFirstTool]) continue;
    const int r = RunTool(k, igram, p_gram, replay, sub.type, direction, pp_string);
    if (r != OK) return r;
  }
  if (sub.tools[kProcRandomize - kFirstTool]) ReseedOrShuffle(-3);
  return OK;
}

// The recorded decisions are used up before the derivation is: the replay stops,
// and unless they were a whole derivation the user says how to go on. OK, or the
// code given for a refusal.
int EndOfKnownComputation(int* p_replay, const char* question, int refused) {
  *p_replay = 0;
  PlanProduce = 0;
  if (CompleteDecisions) return OK;
  if (Answer(question, 'Y') != YES) return refused;
  const int a = Answer("Choose candidate rules", 'N');
  if (a == ABORT) return refused;
  PlanProduce = a == YES ? 1 : 0;
  DisplayProduce = TraceProduce = 1;
  SetButtons(1);
  return OK;
}

// What the pause remembers of the compiled state.
struct CompiledState {
  long date = CompileDate;
  int grammar = CompiledGr;
  int patterns = CompiledPt;
  bool Changed() const { return CompileDate != date || (grammar && !CompiledGr) || (patterns && !CompiledPt); }
};

// A candidate's line in the Trace window.
struct Span {
  int32_t start, end;
};

void SelectWholeLines() {
  TextHandle th = TEH[wTrace];
  if (th == nullptr) return;
  int32_t s = 0, e = 0;
  TextGetSelection(&s, &e, th);
  const int32_t length = GetTextLength(wTrace);
  int32_t a = s, b = e;
  while (a > 0 && GetTextChar(wTrace, a - 1) != '\r') --a;
  while (b < length && (b == a || GetTextChar(wTrace, b - 1) != '\r')) ++b;
  if (a != s || b != e) SetSelect(a, b, th);
}

// The user picks a candidate by selecting its line and resuming. The index chosen,
// or AGAIN (the candidates are to be found anew), FINISH, STOP or QUIT.
int ChooseByClick(int igram, GramRec* p_gram, const std::vector<Span>& spans) {
  ShowMessage(0, wMessage, "Click on selected derivation and resume!");
  ShowWindowInFront(wTrace);
  UndoFlag = 0;
  ClickRuleOn = 1;
  struct Lower {
    ~Lower() { ClickRuleOn = 0; }
  } lower;
  const CompiledState before;
  // The first candidate is selected: resuming at once takes it.
  if (TEH[wTrace] != nullptr) SetSelect(spans.front().start, spans.front().end, TEH[wTrace]);
  for (;;) {
    ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
    ShowFloatingDialog(FloatingDialog::ResumeStop, true);
    ResumeStopOn = 1;
    int r;
    do {
      r = MainEvent();
      SelectWholeLines();
    } while (r != RESUME && r != STOP && r != QUIT && r != ABORT);
    if (r == QUIT) return QUIT;
    if (before.Changed()) {
      const int c = CompileCheck();
      if (c != OK) return c < 0 ? c : ABORT;
      if (ScriptExecOn)
        Print(wTrace, "Grammar was recompiled.  Candidate rules changed.\r");
      else
        Alert1("Grammar was recompiled.  Candidate rules changed.");
      return AGAIN;
    }
    if (r == ABORT) return ABORT;
    if (r == STOP) {
      if (p_gram == nullptr || igram >= p_gram->number_gram) return STOP;
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Jump to subgrammar #%ld\rand terminate computation",
                    static_cast<long>(igram + 1));
      const int a = Answer(line, 'Y');
      if (a == NO) return STOP;
      if (a != YES) continue;
      if (StepProduce) {
        const int b = Answer("Terminate step by step", 'N');
        if (b == ABORT) continue;
        if (b == NO) TraceProduce = PlanProduce = StepProduce = 0;
      }
      if (DisplayProduce) {
        const int b = Answer("Show computation", 'N');
        if (b == ABORT) continue;
        if (b == NO) DisplayProduce = 0;
      }
      SetButtons(1);
      return FINISH;
    }
    // Resume: the candidate whose line holds the selection.
    EventState = NO;
    int32_t s = 0, e = 0;
    if (TEH[wTrace] != nullptr) TextGetSelection(&s, &e, TEH[wTrace]);
    for (std::size_t k = 0; k < spans.size(); ++k)
      if (s >= spans[k].start && s < spans[k].end) return static_cast<int>(k);
    Alert1("You must click one among the candidate rules. Reenter!");
    if (TEH[wTrace] != nullptr) SetSelect(spans.front().start, spans.front().end, TEH[wTrace]);
  }
}

// The derivation in one subgrammar.
class GramRun {
 public:
  GramRun(TokenArray* pp_string, GramRec* p_gram, int igram, int32_t* p_length, int* p_replay, int direction,
          int learn, int* p_jumpgram, int* p_jumprule)
      : pp_(pp_string), g_(p_gram), igram_(igram), length_(p_length), replay_(p_replay), direction_(direction),
        learn_(learn), jumpgram_(p_jumpgram), jumprule_(p_jumprule) {}
  ~GramRun() { MyDisposeHandle(&dest_); }

  // The derivation, the work string flat again at the end.
  int Run(int startrule) {
    int r = Derivation(startrule);
    if (Flat() != OK && r != QUIT) r = ABORT;
    return r;
  }

 private:
  // What the try of a start rule leads to.
  enum Start { kApply, kRecorded, kSearch, kJump };

  const SubgramRec& Sub() const { return *SubgramOf(g_, igram_); }
  RuleRec* Rule(int irul) const { return RuleOf(g_, igram_, irul); }
  bool Production() const { return direction_ == kProduction; }
  TokenArray Argument(const RuleRec& rule) const { return direction_ == kAnalysis ? rule.p_rightarg : rule.p_leftarg; }
  // Where the argument of rule irul occurs first in the direction's search order.
  int32_t Find(int irul, const RuleRec& rule) {
    const TokenArray arg = Argument(rule);
    if (arg == nullptr) return -1;
    // The search binds into the table afresh at every position it tries.
    BindingTable table;
    CapturedList captured;
    captured.Clear();
    int32_t length = 0;
    if (indexed_) return matcher_->Find(rule, PlanOf(irul, rule), arg, &length, &table, &captured);
    return FindArg(*pp_, type_, arg, 1, &length, &table, &captured, rule, direction_ == kAnalysis ? kAnalysis : kProduction);
  }
  // The work string's length as the derivation holds it.
  int32_t CurrentLength() { return indexed_ ? blocks_.Length() : LengthOf(pp_); }
  // The plan of rule irul when it is that of the rule held, else null.
  const RulePlan* PlanOf(int irul, const RuleRec& rule) const {
    const RulePlan* plan = plans_.Of(irul);
    return plan != nullptr && plan->source == Argument(rule) ? plan : nullptr;
  }
  // The work string as a pass reads it and the rules as the search reads them,
  // measured again whenever something ran that may have changed them.
  void Measure() {
    work_ = TokenView(*pp_);
    search_.Refresh();
    MeasureStacks();
  }
  // What is worked out once of the rules, again when the grammar was compiled anew
  // (the work string is flat then).
  void MakePlans() {
    plans_.Make(g_, igram_, type_, direction_);
    search_ = CandidateSearch(g_, igram_, type_, lists_.candidate, lists_.weight, lists_.position, lists_.cache, &plans_);
    if (type_ == SUBtype && Production())
      sweep_.Make(g_, igram_, nrules_, plans_);
    else
      sweep_.Clear();
    matcher_.emplace(&blocks_, type_, direction_);
    indexable_ = Indexable();
  }
  bool Indexable() const;
  ReturnCode Index();
  ReturnCode Flat();
  ReturnCode Jump(int gram, int rule) {
    if (jumpgram_ != nullptr) *jumpgram_ = gram;
    if (jumprule_ != nullptr) *jumprule_ = rule;
    return OK;
  }

  void Heading();
  int TryStart(int32_t* p_start, bool fromrepeat, int* p_irul, int32_t* p_pos, int* p_code);
  int FollowGoto(const RuleRec& rule, int32_t* p_start, int* p_code);
  ReturnCode TryShortcut(int* p_irul, int32_t* p_pos);
  ReturnCode TimeLimit();
  int Choose(int n, int* p_k);
  ReturnCode Replayed(int* p_irul, int32_t* p_pos);
  ReturnCode Record(int irul, int32_t pos);
  void MeasureStacks();
  int Display(bool* p_again);
  int StartPass();
  bool AnyInsertion() const;
  bool AtSymbol(int32_t q) const;
  bool AtEnd(int32_t q) const;
  int SubSearchHere() const;
  int MoveTo(int32_t next);
  int MoveOn();
  int Rewritten(int32_t from);
  int EndPass(bool* p_another);
  int32_t RepeatCount(const RuleRec& rule) const;
  // What Sweep leaves to the loop: the stop it reached needs the ordinary search; it
  // moved the scan on (the loop looks at the new stop); or it searched at the stop and
  // the loop goes on with that search's result.
  enum Swept { kSweepSlow, kSwept, kSweepSearched };
  bool SweepAllowed() const;
  [[gnu::noinline]] int Sweep(int* p_n, int* p_search, int* p_lastrule);
  int Derivation(int startrule);

  TokenArray* pp_;
  GramRec* g_;
  int igram_;
  int type_ = RNDtype;
  int32_t nrules_ = 0;
  int32_t* length_;
  int* replay_;
  int direction_;
  int learn_;
  int* jumpgram_;
  int* jumprule_;
  CandidateLists lists_;
  RulePlans plans_;
  CandidateSearch search_;
  // The decision stacks as last measured: their handles and the least room of the three.
  Hdl<int32_t> stacks_[3] = {nullptr, nullptr, nullptr};
  int32_t stackroom_ = 0;
  int32_t cachecount_ = 0;
  int equal_ = 0;      // the last search found equal weights, unchanged since
  int firstrule_ = 1;  // SUB1: where the search starts
  // A substitution pass.
  TokenView work_;
  TokenArray dest_ = nullptr;
  int32_t scanpos_ = -1, wpos_ = 0, mastercount_ = 0;
  bool insertions_ = false;   // some rule only inserts: the scan stops between symbols too
  bool inserted_ = false;     // the insertions at the scan position were looked for
  int changed_ = 0, applied_ = 0;
  bool replaydone_ = false;   // SUB replay: no further decision in this subgrammar
  SweepRules sweep_;          // the rules by their pairs, when the pass may sweep
  // A long work string outside SUB, held in blocks: indexed_ while the blocks hold it
  // (*pp_ is then stale), edited_ once a rule was applied to them.
  BlockString blocks_;
  std::optional<BlockMatcher> matcher_;
  bool indexable_ = false;    // every rule of the subgrammar can be applied to the blocks
  bool indexed_ = false;
  bool edited_ = false;
};

// The rules can be applied to blocks: nothing runs before or after them (a procedure
// reads the work string) and no rewrite renumbers slave markers across the item.
bool GramRun::Indexable() const {
  if (type_ == SUBtype || BlockDerivationWords == std::numeric_limits<int32_t>::max()) return false;
  for (int irul = 1; irul <= nrules_; ++irul) {
    const RuleRec* p_rule = Rule(irul);
    const RulePlan* plan = plans_.Of(irul);
    if (p_rule == nullptr || plan == nullptr || plan->source != Argument(*p_rule)) return false;
    if (plan->before || plan->after || plan->masterdiff != 0) return false;
  }
  return true;
}

// The work string into blocks, with the pairs the rules and their contexts need.
ReturnCode GramRun::Index() {
  std::vector<TokenPair> keys;
  for (int irul = 1; irul <= nrules_; ++irul) {
    const RuleRec* p_rule = Rule(irul);
    const RulePlan* plan = plans_.Of(irul);
    if (p_rule == nullptr || plan == nullptr) continue;
    if (plan->probed) keys.push_back(plan->probe);
    for (const Hdl<RemoteContext> c : {p_rule->p_leftcontext, p_rule->p_rightcontext}) {
      if (c == nullptr || (*c)->p_context == nullptr) continue;
      int32_t at = 0;
      TokenPair pair{};
      if (ArgumentProbe(TokenView((*c)->p_context), type_, 0, 0, &at, &pair)) keys.push_back(pair);
    }
  }
  if (blocks_.Load(*pp_, LengthOf(pp_), keys) != OK) return ABORT;
  for (int irul = 1; irul <= nrules_; ++irul) {
    const RulePlan* plan = plans_.Of(irul);
    if (plan != nullptr) plans_.SetKey(irul, plan->probed ? blocks_.KeyOf(plan->probe.code, plan->probe.value) : -1);
  }
  indexed_ = true;
  edited_ = false;
  return OK;
}

// The blocks back into the work string. OK or ABORT (memory).
ReturnCode GramRun::Flat() {
  if (!indexed_) return OK;
  indexed_ = false;
  int r = OK;
  if (edited_) {
    r = blocks_.WriteTo(pp_);
    if (r == OK) *length_ = blocks_.Length();
  }
  blocks_.Release();
  return r;
}

void GramRun::Heading() {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Subgrammar %ld/%ld", static_cast<long>(igram_), static_cast<long>(g_->number_gram));
  if (StepProduce || StepGrammars || TraceProduce) {
    Print(wTrace, "\r// ");
    Print(wTrace, line);
    return;
  }
  if (DisplayProduce || (ShowMessages && g_->number_gram > 1)) ShowMessage(0, wMessage, line);
  if (DisplayProduce && !ScriptExecOn) {
    Print(wTrace, "\r// ");
    Print(wTrace, line);
  }
}

int32_t GramRun::RepeatCount(const RuleRec& rule) const {
  if (rule.repeatcontrol >= 1 && rule.repeatcontrol <= MAXPARAMCTRL && ParamValue[rule.repeatcontrol] != kNoParamValue)
    return ParamValue[rule.repeatcontrol];
  return rule.repeat;
}

// The _goto of a rule: kSearch (none), kApply-to-be (*p_start set), or kJump.
int GramRun::FollowGoto(const RuleRec& rule, int32_t* p_start, int* p_code) {
  if (rule.gotogram <= 0) {
    *p_start = 0;
    return kSearch;
  }
  if (rule.gotogram == igram_) {
    *p_start = rule.gotorule;
    return kApply;
  }
  *p_start = 0;
  *p_code = Jump(rule.gotogram, rule.gotorule);
  return kJump;
}

// Start rule *p_start: applied at once when its argument is there, else its
// _failed target (or, after a repetition, its _goto) decides.
int GramRun::TryStart(int32_t* p_start, bool fromrepeat, int* p_irul, int32_t* p_pos, int* p_code) {
  // A chain of _failed targets that never finds its argument would turn for ever.
  for (int32_t tries = 0; *p_start > 0 && tries <= nrules_; ++tries) {
    const int32_t s = *p_start;
    const RuleRec* p_rule = Rule(s);
    if (p_rule == nullptr) break;
    const RuleRec& rule = *p_rule;
    const int32_t pos = Find(s, rule);
    if (pos >= 0) {
      *p_start = 0;
      *p_irul = s;
      *p_pos = pos;
      return *replay_ ? kRecorded : kApply;
    }
    if (rule.failedgram <= 0) {
      if (fromrepeat) {
        fromrepeat = false;
        const int next = FollowGoto(rule, p_start, p_code);
        if (next == kApply) continue;
        return next;
      }
      if (type_ == ORDtype && s < nrules_) {
        *p_start = s + 1;
        continue;
      }
      break;
    }
    fromrepeat = false;
    if (rule.failedgram == igram_) {
      *p_start = rule.failedrule;
      continue;
    }
    *p_start = 0;
    *p_code = Jump(rule.failedgram, rule.failedrule);
    return kJump;
  }
  *p_start = 0;
  return kSearch;
}

// The equal-weights shortcut: a rule number drawn with equal chance among all the
// rules, taken when it is a candidate (weight, operator, flag tests and argument).
// 1 with the rule and its position, 0 none, ABORT.
ReturnCode GramRun::TryShortcut(int* p_irul, int32_t* p_pos) {
  for (int32_t t = 0; t < nrules_ / 2; ++t) {
    const double u = static_cast<double>(DrawRandom()) / (static_cast<double>(kRandMax) + 1.0);
    int32_t r = 1 + static_cast<int32_t>(u * nrules_);
    if (r > nrules_) r = nrules_;
    UsedRandom = 1;
    const RuleRec* p_rule = Rule(r);
    if (p_rule == nullptr) continue;
    const RuleRec& rule = *p_rule;
    if (rule.currweight <= 0 || rule.kweight > 0 || rule.operator_ == 2) continue;
    const int pass = FlagTestsPass(rule);
    if (pass == ABORT) return ABORT;
    if (pass != 1) continue;
    const int32_t pos = Find(r, rule);
    if (pos < 0) continue;
    *p_irul = r;
    *p_pos = pos;
    return 1;
  }
  return 0;
}

// 0 to go on; OK when the subgrammar is to end as done; ABORT.
ReturnCode GramRun::TimeLimit() {
  if (!LimCompute || !OutMIDI || StepProduce || StepGrammars) return 0;
  const int32_t unit = Time_res > 0 ? Time_res : 10;
  const uint64_t limit = static_cast<uint64_t>(Tstart) + static_cast<uint64_t>(TimeMax > 0 ? TimeMax : 0) / unit;
  if (GetDriverTime() <= limit) return 0;
  if (ScriptExecOn || Improvize) {
    if (ShowMessages) ShowMessage(1, wMessage, "Max time elapsed!");
    return OK;
  }
  Alert1("Max time elapsed!");
  return ABORT;
}

// The choice among the n candidates: *p_k, or a code (AGAIN: search again).
int GramRun::Choose(int n, int* p_k) {
  *p_k = 0;
  if (!PlanProduce && !*replay_) {
    if (n > 1) *p_k = DrawCandidate(lists_.weight, n);
    return OK;
  }
  if (type_ == SUBtype && n == 1) return OK;
  const bool first = type_ == ORDtype || type_ == SUB1type || type_ == POSLONGtype;
  const bool pick = !first && n > 1 && !*replay_;
  std::vector<Span> spans;
  // The user can pick only what is listed.
  if (TraceProduce || pick) {
    Print(wTrace, type_ == ORDtype ? "‘ORD’ grammar: selecting first candidate rule:\r"_mr : "\rChoice:\r");
    for (int k = 0; k < n; ++k) {
      const int32_t start = GetTextLength(wTrace);
      Print(wTrace, "Candidate: ");
      if (TraceRule(g_, igram_, (*lists_.candidate)[k]) == ABORT) return ABORT;
      spans.push_back(Span{start, GetTextLength(wTrace)});
    }
  }
  if (first) return OK;
  if (n == 1) {
    if (!*replay_) Print(wTrace, "Only one candidate rule…\r"_mr);
    return OK;
  }
  if (*replay_) return OK;
  const int r = ChooseByClick(igram_, g_, spans);
  if (r < 0) return r;
  *p_k = r < n ? r : n - 1;
  return OK;
}

// The recorded decision at the replay cursor. OK or ABORT.
ReturnCode GramRun::Replayed(int* p_irul, int32_t* p_pos) {
  if (p_MemRul == nullptr || p_MemPos == nullptr || ProduceStackIndex < 0 || ProduceStackIndex >= ProduceStackDepth ||
      ProduceStackIndex >= HandleCount(p_MemRul) || ProduceStackIndex >= HandleCount(p_MemPos)) {
    Internal("Err. ComputeInGram(). Replay index");
    return ABORT;
  }
  const int32_t irul = (*p_MemRul)[ProduceStackIndex];
  const int32_t pos = (*p_MemPos)[ProduceStackIndex];
  ++ProduceStackIndex;
  // A substitution pass may also insert at the string's end.
  const int32_t last = CurrentLength() - (type_ == SUBtype ? 0 : 1);
  if (irul < 1 || irul > nrules_ || pos < 0 || pos > last || (pos & 1)) {
    Alert1("New grammar does not match old one. Aborting…"_mr);
    return ABORT;
  }
  if (TraceProduce) {
    Print(wTrace, "Rule selected: ");
    if (TraceRule(g_, igram_, irul) == ABORT) return ABORT;
  }
  *p_irul = irul;
  *p_pos = pos;
  return OK;
}

void GramRun::MeasureStacks() {
  stacks_[0] = p_MemGram;
  stacks_[1] = p_MemRul;
  stacks_[2] = p_MemPos;
  stackroom_ = 0;
  if (p_MemGram == nullptr || p_MemRul == nullptr || p_MemPos == nullptr) return;
  stackroom_ = HandleCount(p_MemGram);
  if (HandleCount(p_MemRul) < stackroom_) stackroom_ = HandleCount(p_MemRul);
  if (HandleCount(p_MemPos) < stackroom_) stackroom_ = HandleCount(p_MemPos);
}

ReturnCode GramRun::Record(int irul, int32_t pos) {
  if (*replay_ || !Production() || DeriveFurther || p_MemGram == nullptr || p_MemRul == nullptr ||
      p_MemPos == nullptr || ProduceStackDepth < 0)
    return OK;
  const int32_t d = ProduceStackDepth;
  // The stacks' room is measured when they are other stacks or seem full.
  if (p_MemGram != stacks_[0] || p_MemRul != stacks_[1] || p_MemPos != stacks_[2] || d >= stackroom_) MeasureStacks();
  if (d >= stackroom_) {
    Internal("Err. ComputeInGram(). Decision stack");
    return ABORT;
  }
  (*p_MemGram)[d] = igram_;
  (*p_MemRul)[d] = irul;
  (*p_MemPos)[d] = pos;
  ProduceStackDepth = d + 1;
  if (ProduceStackDepth >= MaxDeriv && IncreaseComputeSpace() == ABORT) return ABORT;
  ProduceStackIndex = ProduceStackDepth;
  return OK;
}

// The work string shown after a step, with the undo it may answer. OK to go on
// (*p_again: the search starts anew after an undo), or a code.
int GramRun::Display(bool* p_again) {
  *p_again = false;
  const bool shown = DisplayProduce != 0;
  // The display reads the work string; an undo replaces it.
  if (shown && Flat() != OK) return ABORT;
  int r = ShowItem(igram_, g_, 0, pp_, *replay_, direction_, 0);
  if (r == UNDO) {
    if (Flat() != OK) return ABORT;
    if (AskToForgetChoices(replay_) == ABORT) return ABORT;
    r = Undo(pp_, replay_);
    if (r != OK) return r;
    *length_ = LengthOf(pp_);
    if (RecordedRestart(*replay_) == igram_) {
      *p_again = true;
      return OK;
    }
    return kRestartCode;
  }
  if (r != OK) return r;
  if (*replay_ && ProduceStackIndex >= ProduceStackDepth) {
    *replay_ = 0;
    PlanProduce = 0;
    if (!CompleteDecisions) {
      DisplayProduce = TraceProduce = 1;
      SetButtons(1);
      if (!shown) {
        if (Flat() != OK) return ABORT;
        r = ShowItem(igram_, g_, 0, pp_, 0, direction_, 0);
        if (r != OK) return r;
      }
      if (Answer("End of known computation.\rContinue", 'Y') != YES) return 0;
      const int a = Answer("Choose candidate rules", 'N');
      if (a == ABORT) return 0;
      PlanProduce = a == YES ? 1 : 0;
    }
  }
  return OK;
}

// A substitution pass begins: the structure before the first symbol is copied.
int GramRun::StartPass() {
  Measure();
  // What the destination held is of no use: too small, it is made anew rather than
  // grown. A pass that may sweep gets the room its rules may need at most (up to
  // twice the string), so that it seldom grows while it writes.
  int64_t words = work_.n;
  if (sweep_.Usable() && !LowOnMemory && *length_ >= 0 && *length_ <= work_.n) {
    const int64_t length = *length_;
    const int64_t most = length * sweep_.MostWritten() / 2 + 4;
    const int64_t room = most < 2 * length + 4 ? most : 2 * length + 4;
    if (room > words) words = room;
  }
  if (dest_ != nullptr && HandleCount(dest_) < words) MyDisposeHandle(&dest_);
  if (EnsureWords(&dest_, words) != OK) return ABORT;
  (*dest_)[0] = (*dest_)[1] = kEndMark;
  wpos_ = mastercount_ = 0;
  changed_ = applied_ = 0;
  cachecount_ = 0;
  return MoveTo(NextPos(pp_, &dest_, &wpos_, 0, 0, 0));
}

// Some rule of the subgrammar only inserts between its contexts.
bool GramRun::AnyInsertion() const {
  for (int irul = 1; irul <= nrules_; ++irul) {
    const RuleRec* p_rule = Rule(irul);
    if (p_rule == nullptr || Argument(*p_rule) == nullptr) continue;
    const RulePlan* plan = plans_.Of(irul);
    bool insertion = false;
    if (plan != nullptr && plan->source == Argument(*p_rule))
      insertion = plan->insertion;
    else
      SubstitutionOffset(*p_rule, Argument(*p_rule), &insertion);
    if (insertion) return true;
  }
  return false;
}

bool GramRun::AtSymbol(int32_t q) const { return q >= 0 && q + 1 < work_.n && IsSymbolToken(work_.w[q]); }

bool GramRun::AtEnd(int32_t q) const { return work_.EndAt(q); }

// What the pass looks for at its scan position: the rules that insert there, then,
// at a symbol, the rules that rewrite it; -1 when nothing is left to look for.
int GramRun::SubSearchHere() const {
  if (insertions_ && !inserted_) return kSubInsertions;
  return AtSymbol(scanpos_) ? kSubRewrites : -1;
}

// The scan stops at next, as NextPos gave it. Past the last symbol, when rules
// insert, it stops once more at the string's end, where one may insert after it.
int GramRun::MoveTo(int32_t next) {
  if (next == ABORT) return ABORT;
  inserted_ = false;
  scanpos_ = next >= 0 || !insertions_ ? next : LengthOf(pp_);
  return OK;
}

// Nothing more is written at the scan position: its symbol is copied and the scan
// moves on. When rules insert, it stops right after the symbol, before the structure
// that may follow it, since an insertion goes there.
int GramRun::MoveOn() {
  if (!insertions_) return MoveTo(NextPos(pp_, &dest_, &wpos_, mastercount_, scanpos_, 1));
  if (AtEnd(scanpos_)) {
    scanpos_ = -1;
    return OK;
  }
  if (!AtSymbol(scanpos_)) return MoveTo(NextPos(pp_, &dest_, &wpos_, mastercount_, scanpos_, 0));
  if (EnsureWords(&dest_, static_cast<int64_t>(wpos_) + 4) != OK) return ABORT;
  (*dest_)[wpos_] = work_.w[scanpos_];
  (*dest_)[wpos_ + 1] = work_.w[scanpos_ + 1];
  wpos_ += 2;
  (*dest_)[wpos_] = (*dest_)[wpos_ + 1] = kEndMark;
  scanpos_ += 2;
  inserted_ = false;
  return OK;
}

// After a rule was applied at from: an insertion leaves the scan there, for the rules
// that rewrite the symbol; a rewrite has moved it past what it replaced.
int GramRun::Rewritten(int32_t from) {
  if (scanpos_ == from) {
    if (insertions_ && !inserted_) {
      inserted_ = true;
      return OK;
    }
    // A rewrite that took nothing would apply there for ever.
    return MoveOn();
  }
  inserted_ = false;
  if (insertions_ || AtSymbol(scanpos_)) return OK;
  return MoveTo(NextPos(pp_, &dest_, &wpos_, mastercount_, scanpos_, 0));
}

// The end of a substitution pass. OK with *p_another when a new pass follows;
// otherwise OK (the subgrammar is done) or a code.
int GramRun::EndPass(bool* p_another) {
  *p_another = false;
  if (applied_ > 0) {
    // The destination becomes the work string, ended where the pass stopped writing;
    // the old string's block is the next pass's destination.
    if (MySwapHandles(dest_, *pp_)) {
      *length_ = wpos_;
    } else {
      if (CopyBuf(&dest_, pp_) < 0) return ABORT;
      *length_ = LengthOf(pp_);
    }
  }
  int r;
  if (UseEachSub) {
    if (DisplayItems && !PlaySelectionOn && IsWindowIndex(OutputWindow) && TEH[OutputWindow] != nullptr) {
      ShowWindowInFront(OutputWindow);
      r = PrintResult(0, OutputWindow, 0, 0, pp_);
      if (r == ABORT || r == QUIT) return r;
      Dirty[OutputWindow] = 1;
    }
    if (Improvize) {
      if (!SkipFlag) {
        TokenArray copy = nullptr;
        if (EnsureWords(&copy, LengthOf(pp_) + 2) != OK || CopyBuf(pp_, &copy) < 0) {
          MyDisposeHandle(&copy);
          return ABORT;
        }
        r = ShowItem(igram_, g_, 1, &copy, *replay_, direction_, 0);
        MyDisposeHandle(&copy);
        if (r == ABORT || r == FINISH || r == QUIT || r == STOP) return r;
      }
      SkipFlag = 0;
    }
  }
  if (DisplayProduce || (changed_ && !(Improvize && UseEachSub))) {
    r = ShowItem(igram_, g_, 0, pp_, *replay_, direction_, 0);
    if (r != OK) return r;
  }
  if (OutMIDI) Tstart = GetDriverTime();
  // The weight and flag changes of the rules applied in the pass, once each.
  bool zero = false;
  const int32_t cached = cachecount_ < HandleCount(lists_.cache) ? cachecount_ : HandleCount(lists_.cache);
  for (int32_t c = 0; c < cached; ++c) {
    const int irul = (*lists_.cache)[c];
    RuleRec* p_rule = Rule(irul);
    if (p_rule == nullptr) continue;
    if (Varweight && p_rule->incweight != 0) {
      const int64_t w = static_cast<int64_t>(p_rule->currweight) + p_rule->incweight;
      p_rule->currweight = w < 0 ? 0 : w > kInfiniteRuleWeight ? kInfiniteRuleWeight : static_cast<int32_t>(w);
      if (p_rule->currweight == 0) zero = true;
    }
    if (Flagthere && ChangeFlagsInRule(g_, igram_, irul) == ABORT) return ABORT;
  }
  cachecount_ = 0;
  if (zero) {
    if (DisplayProduce) ShowMessage(1, wMessage, "A weight has decreased to 0…"_mr);
    if (TraceProduce) Print(wTrace, "A weight has decreased to 0.\r");
    return OK;
  }
  if (!changed_ || replaydone_) return OK;
  if (StartPass() != OK) return ABORT;
  // The first stop of the new pass, looked at as the pass will: the insertions there,
  // then the rules that rewrite its symbol.
  for (int search = SubSearchHere(); search >= 0; search = SubSearchHere()) {
    int several = 0, equal = 0;
    const int n =
        search_.Find(*pp_, 1, scanpos_, &cachecount_, &several, *replay_, direction_, &equal, learn_, search, &work_);
    cachecount_ = 0;
    if (n == ABORT || n == FINISH || n == QUIT) return n;
    if (n > 0 || n == AGAIN) {
      if (TraceProduce) Print(wTrace, "Trying same grammar, new rules…\r"_mr);
      inserted_ = false;
      *p_another = true;
      return OK;
    }
    if (search == kSubRewrites) break;
    inserted_ = true;
  }
  return OK;
}

// The pass may sweep: nothing is traced, planned, replayed or timed, so that at a
// stop with one rule or none nothing but the rewrite and its decision happens.
bool GramRun::SweepAllowed() const {
  return sweep_.Usable() && type_ == SUBtype && Production() && !*replay_ && !replaydone_ && !PlanProduce &&
         !TraceProduce && !AllItems && equal_ == 0 && !(LimCompute && OutMIDI && !StepProduce && !StepGrammars) &&
         !search_.Stale() && plat::MemError() == plat::noErr && lists_.cache != nullptr && lists_.candidate != nullptr &&
         lists_.weight != nullptr && lists_.position != nullptr;
}

// The stops of a substitution pass whose search would look at one rule at most, one
// after the other, as the loop would take them: the search's bookkeeping (the pass
// cache, MIDI input, the poll at every few searches), the rewrite, its decision, and
// the move of the scan. It leaves a stop that needs more to the loop, and the result
// of a search whose poll found the user there. *p_lastrule: the last rule applied.
// What the loop reads is kept in locals: the decision stacks and the pass cache are
// written through at once, the pass's own counters whenever it leaves or calls out.
int GramRun::Sweep(int* p_n, int* p_search, int* p_lastrule) {
  if (!SweepAllowed()) return kSweepSlow;
  RuleRec* const rules = search_.RuleAt(1);
  if (rules == nullptr || nrules_ < 1 || search_.RuleAt(nrules_) != rules + (nrules_ - 1)) return kSweepSlow;
  sweep_.Sync(lists_.cache, cachecount_, rules);
  const int32_t cachesize = HandleCount(lists_.cache);
  const bool recording = !DeriveFurther && ProduceStackDepth >= 0 && p_MemGram != nullptr && p_MemRul != nullptr &&
                         p_MemPos != nullptr;
  const int32_t* const w = work_.w;
  const int32_t words = work_.n;
  const int32_t insertoffset = sweep_.InsertionOffset();
  const bool insertions = insertions_;
  const int igram = igram_;
  int32_t terminals[2] = {0, 0};
  SweepRules::Key* const* byterminal[2] = {sweep_.Terminals(0, &terminals[0]), sweep_.Terminals(1, &terminals[1])};

  int32_t q = 0, wpos = 0, destroom = 0, cachecount = 0, applied = 0, depth = 0, room = 0;
  bool inserted = false;
  int32_t* dest = nullptr;
  int32_t *gram = nullptr, *rul = nullptr, *place = nullptr;
  uint64_t rewrites = 0;
  // The decision stacks as the globals have them now.
  auto loadStacks = [&] {
    depth = ProduceStackDepth;
    room = 0;
    if (!recording || p_MemGram == nullptr || p_MemRul == nullptr || p_MemPos == nullptr) return;
    if (p_MemGram != stacks_[0] || p_MemRul != stacks_[1] || p_MemPos != stacks_[2]) MeasureStacks();
    gram = *p_MemGram;
    rul = *p_MemRul;
    place = *p_MemPos;
    room = stackroom_ < MaxDeriv - 1 ? stackroom_ : MaxDeriv - 1;
  };
  // The state from the members and globals, after anything that may have changed them.
  auto load = [&] {
    q = scanpos_;
    wpos = wpos_;
    inserted = inserted_;
    cachecount = cachecount_;
    applied = applied_;
    rewrites = gRulesApplied;
    destroom = dest_ == nullptr ? 0 : HandleCount(dest_);
    dest = dest_ == nullptr ? nullptr : *dest_;
    loadStacks();
  };
  int32_t last = 0;      // the last rule applied
  bool changed = false;  // a rule applied changed the string
  // The pass's state back into the members; the decision stacks are written through.
  auto save = [&] {
    scanpos_ = q;
    wpos_ = wpos;
    inserted_ = inserted;
    applied_ = applied;
    gRulesApplied = rewrites;
    if (changed) changed_ = 1;
    if (last != 0) *p_lastrule = last;
  };
  load();
  int32_t quiet = search_.QuietSearches(), counted = 0;
  int moved = 0;   // stops handled
  auto leave = [&](int code) {
    save();
    FastRoads.swept += static_cast<uint64_t>(moved);
    search_.CountQuiet(counted);
    return code == kSweepSlow && moved > 0 ? kSwept : code;
  };
  auto symbolAt = [&](int32_t i) { return i >= 0 && i + 1 < words && IsSymbolToken(w[i]); };
  bool memerror = false;   // growth left a memory error, which the next search reports
  for (;;) {
    if (q < 0 || memerror) return leave(kSweepSlow);
    int kind;
    int32_t at;
    if (insertions && !inserted) {
      kind = kSubInsertions;
      at = q - insertoffset;
    } else if (symbolAt(q)) {
      kind = kSubRewrites;
      at = q;
    } else {
      // No rule can be looked for here: the scan moves on.
      save();
      if (MoveOn() != OK) return ABORT;
      load();
      ++moved;
      continue;
    }
    SweepRules::Key* key = nullptr;
    if (at >= 0 && at + 1 < words) {
      const int32_t code = w[at], value = w[at + 1];
      if (code == T3 && static_cast<uint32_t>(value) < static_cast<uint32_t>(SweepRules::kDenseLimit))
        key = static_cast<uint32_t>(value) < static_cast<uint32_t>(terminals[kind]) ? byterminal[kind][value] : nullptr;
      else
        key = sweep_.Find(kind, code, value);
    }
    if (key != nullptr && key->slow) return leave(kSweepSlow);
    const SweepRules::Rule* rule = key == nullptr ? nullptr : key->rule;
    // A rule whose negative elements fail here is no candidate; when the pass cache
    // gave it, or other rules have its pair, the search goes on to them.
    if (rule != nullptr && rule->negatives > 0 && !rule->NegativesHold(w, q)) {
      if (key->fromcache || key->count > 1) return leave(kSweepSlow);
      rule = nullptr;
    }
    if (const int m = ListenMIDI(0, 0, 0); m < 0) {
      *p_n = m;
      *p_search = kind;
      return leave(kSweepSearched);
    }
    if (rule != nullptr && !key->fromcache && cachecount >= 0 && cachecount < cachesize) {
      (*lists_.cache)[cachecount++] = rule->irul;
      cachecount_ = cachecount;
      SweepRules::Cached(key);
    }
    if (quiet > 0) {
      --quiet;
      ++counted;
    } else {
      // The search that polls. When the user paused, or something changed that the
      // sweep relies on, the loop takes this step over; otherwise the weights are read
      // again, as the next search would.
      save();
      search_.CountQuiet(counted);
      counted = 0;
      bool paused = false;
      const int code = search_.CountPolled(*replay_, direction_, &paused);
      quiet = search_.QuietSearches();
      if (code != 0 || paused || !SweepAllowed() || search_.RuleAt(1) != rules || DeriveFurther ||
          ProduceStackDepth < 0) {
        if (rule != nullptr) {
          (*lists_.candidate)[0] = rule->irul;
          (*lists_.weight)[0] = key->weight;
          (*lists_.position)[0] = q;
        }
        *p_n = code != 0 ? code : rule != nullptr ? 1 : 0;
        *p_search = kind;
        return leave(kSweepSearched);
      }
      // The pass's own state is the sweep's alone; the stacks and the weights are not.
      loadStacks();
      sweep_.Resolve(rules);
    }
    ++moved;
    if (rule == nullptr) {
      if (kind == kSubInsertions) {
        inserted = true;
        continue;
      }
      // The symbol is copied as it stands.
      if (wpos + 4 > destroom) {
        save();
        if (EnsureWords(&dest_, static_cast<int64_t>(wpos) + 4) != OK) return ABORT;
        load();
        memerror = plat::MemError() != plat::noErr;
      }
      int32_t* d = dest + wpos;
      d[0] = w[q];
      d[1] = w[q + 1];
      d[2] = d[3] = kEndMark;
      wpos += 2;
      inserted = false;
      if (insertions || symbolAt(q + 2)) {
        q += 2;
        continue;
      }
      save();
      if (MoveTo(NextPos(pp_, &dest_, &wpos_, mastercount_, q + 2, 0)) != OK) return ABORT;
      load();
      continue;
    }
    // The rewrite: the target's core written, the scan past the source's core.
    const int32_t count = rule->count;
    if (static_cast<int64_t>(wpos) + count + 4 > destroom) {
      save();
      if (EnsureWords(&dest_, static_cast<int64_t>(wpos) + count + 4) != OK) return ABORT;
      load();
      memerror = plat::MemError() != plat::noErr;
    }
    const int32_t irul = rule->irul;
    int32_t* d = dest + wpos;
    const int32_t* const source = rule->words;
    if (count == 2) {
      d[0] = source[0];
      d[1] = source[1];
    } else {
      std::memcpy(d, source, static_cast<std::size_t>(count) * sizeof(int32_t));
    }
    d[count] = d[count + 1] = kEndMark;
    wpos += count;
    changed = changed || !rule->same;
    ++rewrites;
    ++applied;
    last = irul;
    const int32_t from = q;
    if (kind == kSubInsertions) {
      inserted = true;
    } else {
      q += 2;
      inserted = false;
      if (!insertions && !symbolAt(q)) {
        save();
        if (MoveTo(NextPos(pp_, &dest_, &wpos_, mastercount_, q, 0)) != OK) return ABORT;
        load();
      }
    }
    // The decision.
    if (!recording) continue;
    if (depth >= 0 && depth < room) {
      gram[depth] = igram;
      rul[depth] = irul;
      place[depth] = from;
      ++depth;
      ProduceStackDepth = ProduceStackIndex = depth;
    } else {
      save();
      if (Record(irul, from) != OK) return ABORT;
      load();
    }
  }
}

int GramRun::Derivation(int startrule) {
  SubgramRec* p_sub = SubgramOf(g_, igram_);
  if (p_sub == nullptr || pp_ == nullptr || *pp_ == nullptr || length_ == nullptr || replay_ == nullptr) {
    Internal("Err. ComputeInGram(). Subgrammar");
    return ABORT;
  }
  type_ = p_sub->type;
  nrules_ = p_sub->number_rule;
  if (p_sub->p_rule != nullptr && nrules_ >= HandleCount(p_sub->p_rule)) nrules_ = HandleCount(p_sub->p_rule) - 1;
  if (lists_.Make(nrules_ + 1) != OK) return ABORT;
  MakePlans();
  if (type_ == SUBtype) insertions_ = AnyInsertion();
  Heading();
  int r;
  if (*replay_ && ProduceStackIndex >= ProduceStackDepth) {
    r = EndOfKnownComputation(replay_, "End of known computation. Continue", ABORT);
    if (r != OK) return r;
  }
  if (Production()) {
    r = RunSubgramTools(*p_sub, igram_, g_, *replay_, direction_, pp_, length_);
    if (r != OK) return r;
    Measure();
  }
  if (type_ == SUBtype && StartPass() != OK) return ABORT;

  int32_t start = startrule;
  bool fromrepeat = false;
  int lastrule = 0;
  int32_t inarow = 0;
  for (;;) {
    // A long work string is derived in blocks while nothing else reads it.
    if (indexable_ && !indexed_ && !DisplayProduce && *length_ >= BlockDerivationWords && Index() != OK) return ABORT;
    // a. The replay follows the recorded subgrammars.
    if (*replay_) {
      if (ProduceStackIndex >= ProduceStackDepth) {
        r = EndOfKnownComputation(replay_, "End of known computation. Continue", ABORT);
        if (r != OK) return r;
      } else if (RecordedGram(ProduceStackIndex) != igram_) {
        if (type_ != SUBtype) return OK;
        replaydone_ = true;
      }
    }
    int irul = 0;
    int32_t pos = -1;
    bool repetition = false, recorded = false, chosen = false;
    // The source was found where it is rewritten, by a search made just now.
    bool found = false;
    // b. A start rule: a jump's target, a _goto, a _failed or a repetition.
    if (start > 0) {
      const int32_t wanted = start;
      const bool wasrepeat = fromrepeat;
      int code = OK;
      const int s = TryStart(&start, fromrepeat, &irul, &pos, &code);
      fromrepeat = false;
      if (s == kJump) return code;
      if (s == kApply || s == kRecorded) {
        repetition = wasrepeat && irul == wanted;
        chosen = found = s == kApply;
        recorded = s == kRecorded;
      }
    }
    // o. The equal-weights shortcut.
    if (!chosen && !recorded && equal_ && !PlanProduce && !*replay_) {
      r = TryShortcut(&irul, &pos);
      if (r == ABORT) return ABORT;
      chosen = found = r == 1;
    }
    // c. The ordinary search.
    if (!chosen && !recorded) {
      int search = kSubRewrites;
      if (type_ == SUBtype) {
        if (scanpos_ < 0) {
          bool another = false;
          r = EndPass(&another);
          if (r != OK || !another) return r;
          continue;
        }
        search = SubSearchHere();
        if (search < 0) {
          if (MoveOn() != OK) return ABORT;
          continue;
        }
      }
      int several = 0;
      int n = 0;
      if (!(type_ == SUBtype && replaydone_)) {
        int swept = kSweepSlow;
        if (type_ == SUBtype) {
          int last = 0;
          swept = Sweep(&n, &search, &last);
          if (last != 0) {
            lastrule = last;
            inarow = 1;
          }
          if (swept == ABORT) return ABORT;
          if (swept == kSwept) continue;
        }
        if (swept == kSweepSlow) {
          const int from = type_ == SUB1type ? firstrule_ : 1;
          n = search_.Find(*pp_, from, scanpos_, &cachecount_, &several, *replay_, direction_, &equal_, learn_, search,
                           type_ == SUBtype ? &work_ : nullptr, indexed_ ? &*matcher_ : nullptr);
        }
        if (n == AGAIN) continue;
        if (n < 0) return n;
      }
      if (n == 0) {
        if (type_ != SUBtype) return OK;
        if (search == kSubInsertions)
          inserted_ = true;
        else if (MoveOn() != OK)
          return ABORT;
        continue;
      }
      // d. The time limit.
      r = TimeLimit();
      if (r != 0) return r;
      // e. The choice.
      int k = 0;
      r = Choose(n, &k);
      if (r == AGAIN) {
        if (Flat() != OK) return ABORT;
        MakePlans();
        continue;
      }
      if (r != OK) return r;
      if (PlanProduce) Measure();   // the user chose while the event loop ran
      irul = (*lists_.candidate)[k];
      pos = (*lists_.position)[k];
      recorded = *replay_ != 0;
      found = !recorded && !PlanProduce;
      if (type_ == SUBtype && several) {
        bool there = false;
        for (int32_t c = 0; c < cachecount_ && c < HandleCount(lists_.cache); ++c)
          there = there || (*lists_.cache)[c] == irul;
        if (!there && cachecount_ < HandleCount(lists_.cache)) (*lists_.cache)[cachecount_++] = irul;
      }
    }
    // f. A replay takes the recorded decision.
    if (recorded) {
      const int wanted = irul;
      r = Replayed(&irul, &pos);
      if (r != OK) return r;
      if (repetition && irul != wanted) repetition = false;
    }
    // g. The rule is chosen.
    if (type_ == SUB1type) firstrule_ = irul;
    if (type_ == SUBtype) pos = scanpos_;
    if (TraceProduce) {
      if (!*replay_ && Production() && !DeriveFurther && p_MemGram != nullptr)
        PrintLine(wTrace, "\r[Step #%ld] Selected: ", static_cast<long>(ProduceStackIndex) + 1);
      else
        Print(wTrace, "\rSelected: ");
      if (TraceRule(g_, igram_, irul) == ABORT) return ABORT;
    }
    RuleRec* p_rule = search_.RuleAt(irul);
    if (p_rule == nullptr) return ABORT;
    const RulePlan* plan = PlanOf(irul, *p_rule);
    // h. The rule's procedures before it.
    if (Production() && (plan != nullptr ? plan->before : HasTools(*p_rule, 1))) {
      found = false;
      if (Flat() != OK) return ABORT;
      r = RunRuleTools(*p_rule, 1, igram_, g_, *replay_, type_, direction_, pp_);
      if (r != OK) return r;
      p_rule = Rule(irul);
      if (p_rule == nullptr) return ABORT;
      Measure();
    }
    // i. The rewrite.
    const int32_t at = indexed_ ? matcher_->Derive(pp_, *p_rule, length_, pos, *replay_, plan, found)
                                : DeriveRule(pp_, *p_rule, &dest_, length_, pos, &scanpos_, type_, *replay_, &changed_,
                                             &wpos_, &mastercount_, direction_, plan, found);
    if (at >= 0 && indexed_) {
      edited_ = true;
      ++FastRoads.inblocks;
    }
    if (at == ABORT || at == QUIT) return at;
    if (at == STOP) {
      if (igram_ >= g_->number_gram) return 0;
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Jump to subgrammar #%ld", static_cast<long>(igram_ + 1));
      const int a = Answer(line, 'Y');
      return a == YES ? OK : a == NO ? 0 : ABORT;
    }
    if (at < 0) return at;
    ++gRulesApplied;
    if (type_ == SUBtype) {
      ++applied_;
      if (Rewritten(pos) != OK) return ABORT;
    }
    // j. The decision.
    if (Record(irul, at) != OK) return ABORT;
    // k. The display.
    if (type_ != SUBtype && type_ != SUB1type) {
      bool again = false;
      r = Display(&again);
      if (r != OK) return r;
      if (again) {
        start = 0;
        lastrule = 0;
        inarow = 0;
        equal_ = 0;
        continue;
      }
      // The display may have paused: the rule is looked for again.
      p_rule = Rule(irul);
      if (p_rule == nullptr) return ABORT;
      Measure();
    } else if (*replay_ && ProduceStackIndex >= ProduceStackDepth) {
      r = EndOfKnownComputation(replay_, "End of known computation.\rContinue", 0);
      if (r != OK) return r;
      p_rule = Rule(irul);
      if (p_rule == nullptr) return ABORT;
      Measure();
    }
    // l. Learning.
    if (direction_ == kAnalysis && learn_ && p_rule->currweight < kInfiniteRuleWeight) ++p_rule->currweight;
    // m. Weight and flag changes, once for a repeated rule.
    if (type_ != SUBtype && !repetition) {
      if (Varweight && p_rule->incweight != 0) {
        const int64_t w = static_cast<int64_t>(p_rule->currweight) + p_rule->incweight;
        p_rule->currweight = w < 0 ? 0 : w > kInfiniteRuleWeight ? kInfiniteRuleWeight : static_cast<int32_t>(w);
        // The weights are no longer all equal.
        equal_ = 0;
      }
      if (Flagthere && ChangeFlagsInRule(g_, igram_, irul) == ABORT) return ABORT;
    }
    // n. The rule's procedures after it, then _destru.
    if (Production() && (plan != nullptr && plan == PlanOf(irul, *p_rule) ? plan->after
                                                                          : HasTools(*p_rule, 2) || p_rule->destru)) {
      const bool destru = p_rule->destru != 0;
      if (Flat() != OK) return ABORT;
      r = RunRuleTools(*p_rule, 2, igram_, g_, *replay_, type_, direction_, pp_);
      if (r != OK) return r;
      if (destru) {
        r = Destru(igram_, g_, pp_, length_, *replay_, direction_);
        if (r != OK) return r;
      }
      p_rule = Rule(irul);
      if (p_rule == nullptr) return ABORT;
      Measure();
    }
    // p. _repeat, then q. _goto.
    inarow = repetition && irul == lastrule ? inarow + 1 : 1;
    lastrule = irul;
    const int32_t times = RepeatCount(*p_rule);
    if (times > 0 && inarow < times) {
      start = irul;
      fromrepeat = true;
      continue;
    }
    int code = OK;
    const int next = FollowGoto(*p_rule, &start, &code);
    if (next == kJump) return code;
  }
}

}  // namespace

int ComputeInGram(TokenArray* pp_string, GramRec* p_gram, int igram, int startrule, int32_t* p_length,
                  int /*unused*/, int* p_replay, int direction, int learn, int* p_jumpgram, int* p_jumprule) {
  if (p_gram == nullptr) {
    Alert1("Err. in ComputeInGram(). p_gram == NULL");
    return ABORT;
  }
  if (p_jumpgram != nullptr) *p_jumpgram = 0;
  if (p_jumprule != nullptr) *p_jumprule = 0;
  if (p_gram->p_subgram == nullptr) return OK;
  int noreplay = 0;
  if (p_replay == nullptr) p_replay = &noreplay;
  int32_t length = 0;
  if (p_length == nullptr) p_length = &length;
  if (direction != kAnalysis) direction = kProduction;
  GramRun run(pp_string, p_gram, igram, p_length, p_replay, direction, learn, p_jumpgram, p_jumprule);
  return run.Run(startrule);
}

namespace {

// The serial tools over the whole item, field after field.
ReturnCode ApplySerialTools(TokenArray* pp_string, int32_t* p_length, int replay, int lastgram) {
  if (ShowMessages) ShowMessage(1, wMessage, "Applying serial tools…"_mr);
  int level = 0;
  int32_t pos = 0;
  int r = OK;
  for (int32_t guard = 0; level >= 0 && guard <= LengthOf(pp_string); ++guard) {
    r = Zouleb(pp_string, &level, &pos, 0, 0, 0, replay, 0, -1);
    if (r != OK) break;
  }
  *p_length = LengthOf(pp_string);
  if (r != OK) return r;
  return ShowItem(lastgram, &Gram, 0, pp_string, replay, kProduction, 0);
}

int TypeOfGram(int b) {
  const SubgramRec* p_sub = SubgramOf(&Gram, b);
  return p_sub == nullptr ? RNDtype : p_sub->type;
}

}  // namespace

int Compute(TokenArray* pp_string, int fromgram, int togram, int32_t* p_length, int* p_replay) {
  int noreplay = 0;
  if (p_replay == nullptr) p_replay = &noreplay;
  int32_t length = 0;
  if (p_length == nullptr) p_length = &length;
  if (pp_string == nullptr || *pp_string == nullptr) {
    Internal("Err. Compute(). No work string");
    return ABORT;
  }
  const int displaybefore = DisplayProduce;
  int result = OK;
  bool tools = true, complete = true;
  if (!*p_replay) {
    // The stacks keep their room from one derivation to the next unless memory is short.
    if (LowOnMemory)
      ReleaseProduceStackSpace();
    else
      ClearProduceStacks();
    const int m = MakeComputeSpace(kDeftMaxDeriv);
    if (m != OK) return m < 0 ? m : ABORT;
  }
  if (DisplayProduce && !ScriptExecOn) ShowWindowInFront(wTrace);
  ProduceStackIndex = 0;
  if (!*p_replay) {
    ProduceStackDepth = 0;
    CompleteDecisions = 0;
  } else if (ProduceStackDepth == -1) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't repeat: more than %ld computations", static_cast<long>(kDeftMaxDeriv));
    Alert1(line);
    return 0;
  } else {
    ShowMessage(1, wMessage, "Repeating…"_mr);
  }
  Tstart = GetDriverTime();
  NeedZouleb = 0;
  if (togram > Gram.number_gram) togram = Gram.number_gram;
  if (fromgram < 1) fromgram = 1;
  *p_length = LengthOf(pp_string);

  int b = fromgram;
  while (b <= togram) {
    if (*p_replay) {
      const int g = RecordedGram(ProduceStackIndex);
      if (g > b) {
        b = g;
        if (b > togram) break;
      }
    }
    int jumpgram = 0, jumprule = 0;
    int r = ComputeInGram(pp_string, &Gram, b, 0, p_length, 0, p_replay, kProduction, 0, &jumpgram, &jumprule);
    // Jumps that apply nothing, one after the other, would never end.
    int32_t fruitless = 0;
    uint64_t applied = gRulesApplied;
    while (r == OK && jumpgram > 0) {
      if (jumpgram > Gram.number_gram) {
        Internal("Err. Compute(). Jump");
        break;
      }
      if (gRulesApplied == applied) {
        if (++fruitless > static_cast<int64_t>(Gram.number_gram) * (MaxRul + 1)) break;
      } else {
        fruitless = 0;
        applied = gRulesApplied;
      }
      b = jumpgram;
      const int rule = jumprule;
      r = ComputeInGram(pp_string, &Gram, b, rule, p_length, 0, p_replay, kProduction, 0, &jumpgram, &jumprule);
    }
    if (DisplayProduce) ShowSelect(1, wTrace);
    if (r == QUIT || r == STOP || r == ABORT) {
      result = r;
      tools = complete = false;
      break;
    }
    if (r == 0) {
      result = 0;
      break;
    }
    if (r == FINISH) {
      ++b;
      continue;
    }
    if (r == kRestartCode || r == AGAIN) {
      const int g = RecordedRestart(*p_replay);
      b = g > fromgram ? g : fromgram;
      continue;
    }
    if (r == UNDO || r == ENDREPEAT) {
      int a = NO;
      if (*p_replay) {
        a = Answer("Forget further choices", 'N');
        if (a == YES) {
          *p_replay = 0;
          const int c = Answer("Choose computations", 'Y');
          if (c == YES) {
            TraceProduce = PlanProduce = 1;
            SetButtons(1);
            result = 0;
            complete = false;
            break;
          }
          if (c != NO) {
            result = ABORT;
            tools = complete = false;
            break;
          }
        } else if (a != NO) {
          result = ABORT;
          tools = complete = false;
          break;
        }
      }
      const int u = Undo(pp_string, p_replay);
      if (u == ABORT || u == QUIT) {
        result = u;
        tools = complete = false;
        break;
      }
      *p_length = LengthOf(pp_string);
      const int g = RecordedRestart(*p_replay);
      b = g > fromgram ? g : fromgram;
      continue;
    }
    if (r != OK) {
      result = r;
      tools = complete = false;
      break;
    }
    if (StepGrammars && !StepProduce && b < togram) {
      const int p = InterruptCompute(b, &Gram, *p_replay, TypeOfGram(b), kProduction);
      if (p == ABORT || p == QUIT || p == STOP) {
        result = p;
        tools = complete = false;
        break;
      }
      if (p == AGAIN) {
        const int g = RecordedRestart(*p_replay);
        b = g > fromgram ? g : fromgram;
        continue;
      }
    }
    ++b;
  }
  if (complete) CompleteDecisions = 1;
  if (tools && NeedZouleb > 0) {
    const int r = ApplySerialTools(pp_string, p_length, *p_replay, togram);
    if (r != OK) result = r;
  }
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  if (DisplayProduce != displaybefore) {
    DisplayProduce = displaybefore;
    SetButtons(1);
  }
  return result;
}
