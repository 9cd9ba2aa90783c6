/*
 * Walks depth first through the derivations of a grammar, one rule application per level, and
 * treats a work string with no derivation left as a finished item to be shown, played or written
 * as a template. ProduceAll builds an Enumeration, whose Run sets up the globals, asks for the
 * scope and starts the walk. For each step NextDerivation finds a rule and a place, PushStack
 * saves the state, Apply rewrites the string in place, and PullStack brings the state back before
 * the next place is tried. String, flags and rule weights are shared with the rest of the program,
 * so pushes and pulls must pair. StructuralRule and LastStructuralSubgrammar choose the range for
 * templates.
 */
#include "grammar/produce_all.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/candidate_rules.h"
#include "grammar/compile_check.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/item_printer.h"
#include "grammar/print_result.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_weights.h"
#include "grammar/templates.h"
#include "midi/midi_driver.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "timing/item_timing.h"
#include "timing/play_road.h"

// 1 while Run is walking through the derivations, 0 otherwise.
int AllOn;

void InitProduceAllGlobals() { AllOn = 0; }

namespace {

constexpr int32_t kFreshStackCapacity = 20;

// Shown when Beta is set; the callers return ABORT whether or not the message appears.
void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// Subgrammars count from 1. The index is held against both the declared number and the real size
// of the handle, and null is returned when either is exceeded, so callers must test the result.
SubgramRec* SubgramOf(GramRec* p_gram, int igram) {
  if (p_gram == nullptr || p_gram->p_subgram == nullptr || igram < 1 || igram > p_gram->number_gram ||
      igram >= HandleCount(p_gram->p_subgram))
    return nullptr;
  return &(*p_gram->p_subgram)[igram];
}

bool IsSubstitutionType(int type) { return type == SUBtype || type == SUB1type || type == POSLONGtype; }

// The words of the work string with its end pair.
int32_t WordsWithEnd(const TokenArray* pp) { return LengthOf(pp) + 2; }

// Xor then multiply, in the manner of FNV-1a but one word at a time. Passing h continues an
// earlier hash, as StateHash does to add the flags. Equal hashes are only a hint: both Loops and
// Repeated compare the contents afterwards.
uint64_t HashWords(const int32_t* w, int32_t n, uint64_t h = 1469598103934665603ULL) {
  for (int32_t i = 0; i < n; ++i) {
    h ^= static_cast<uint32_t>(w[i]);
    h *= 1099511628211ULL;
  }
  return h;
}

// Flags count from 1, so a handle of 4 entries holds 3 flags; with Jflag at 5 the result is 3,
// which keeps the copies below inside p_Flag.
int32_t FlagCount() {
  if (p_Flag == nullptr) return 0;
  const int32_t n = HandleCount(p_Flag) - 1;
  return Jflag < n ? Jflag : n;
}

// The place a derivation is looked for from.
struct Cursor {
  int gram = 1;
  int rule = 0;
  // Offset in words, moved by 2 because a token is a pair of code and value.
  int32_t pos = 0;
  // The current entry in the candidate lists, not a rule number; that is in rule.
  int index = 0;
  int found = -1;   // candidates of the subgrammar, -1 until looked for
  CandidateLists lists;

  // A fresh start in subgrammar g; the lists are kept for the next search.
  void Start(int g) {
    gram = g;
    rule = index = 0;
    pos = 0;
    found = -1;
  }
  // Makes sure that the four lists hold n entries each. If one is too small they are all made anew
  // and their content is lost, which does no harm because it is called just before a new search
  // fills them.
  int Room(int32_t n) {
    if (lists.candidate != nullptr && HandleCount(lists.candidate) >= n && HandleCount(lists.position) >= n &&
        HandleCount(lists.cache) >= n && HandleCount(lists.weight) >= n)
      return OK;
    lists.Release();
    return lists.Make(n);
  }
};

// One enumeration.
class Enumeration {
 public:
  Enumeration(GramRec* p_gram, TokenArray* pp_work, int templates)
      : g_(p_gram), pp_(pp_work), templates_(templates), direction_(templates ? kTemplates : kProduction) {}
  ~Enumeration() { Release(); }

  int Run();

 private:
  // A saved state. Entry has no destructor, so the handles survive when the vector grows and
  // copies them; Release must dispose of them. flags and weights stay null until a push needs
  // them.
  struct Entry {
    TokenArray item = nullptr;
    Hdl<int32_t> flags = nullptr;
    Hdl<int32_t> weights = nullptr;
    uint64_t hash = 0;
  };

  ReturnCode Scope();
  ReturnCode AllFollowingItems();
  int NextDerivation(Cursor* c);
  int PushStack();
  ReturnCode PullStack();
  ReturnCode Apply(const Cursor& c);
  ReturnCode CheckItemProduced();
  ReturnCode Repeated(bool* p_repeated);
  ReturnCode TimeLimit();
  uint64_t StateHash() const;
  bool Loops(uint64_t hash) const;
  void Release();

  GramRec* g_;
  TokenArray* pp_;
  const int templates_;
  const int direction_;
  int lastgram_ = 0;
  int check_ = 0;   // the repetition file is in use
  // A time limit applies, taken from LimCompute when the walk starts.
  bool limited_ = false;
  bool full_ = false;    // the user would not let the buffer grow
  uint32_t start_ = 0;   // driver clock when the enumeration began
  // Size of one row of saved weights, an upper bound rather than the number in use.
  int32_t weightWords_ = 0;
  // The stacks, entry 0 unused: an entry is kept for the next push once pulled.
  std::vector<Entry> stack_;
  int32_t depth_ = 0;
  int32_t capacity_ = 0;
  // The items already in the repetition file: hash of the line -> its offsets.
  std::unordered_map<uint64_t, std::vector<std::pair<int32_t, int32_t>>> lines_;
  int32_t fileEnd_ = 0;
  std::string line_;
};

// Run calls it after the walk and the destructor calls it again; the second call finds an empty
// vector. On an early return from Run, the destructor alone does the work.
void Enumeration::Release() {
  for (Entry& e : stack_) {
    MyDisposeHandle(&e.item);
    MyDisposeHandle(&e.flags);
    MyDisposeHandle(&e.weights);
  }
  stack_.clear();
  depth_ = capacity_ = 0;
}

// The same words with different flags count as different states, so a rule that changes only a
// flag is not taken for a loop.
uint64_t Enumeration::StateHash() const {
  uint64_t h = HashWords(**pp_, WordsWithEnd(pp_));
  const int32_t flags = FlagCount();
  if (flags > 0) h = HashWords(*p_Flag + 1, flags, h);
  return h;
}

// A work string, with its flags, that the path to this state already went through.
bool Enumeration::Loops(uint64_t hash) const {
  // Entries 1 to depth_ are the states on the path, including the one the last rule was applied
  // to, so a rule that rewrites a string into itself is caught at once. With A -> B and B -> A,
  // the second step gives A again and ends the branch. Weights are not compared.
  const int32_t words = WordsWithEnd(pp_);
  const int32_t flags = FlagCount();
  for (int32_t d = 1; d <= depth_; ++d) {
    const Entry& e = stack_[static_cast<std::size_t>(d)];
    if (e.hash != hash || e.item == nullptr || WordsWithEnd(&e.item) != words) continue;
    if (std::memcmp(*e.item, **pp_, static_cast<std::size_t>(words) * sizeof(int32_t)) != 0) continue;
    if (flags > 0 && (e.flags == nullptr ||
                      std::memcmp(*e.flags + 1, *p_Flag + 1, static_cast<std::size_t>(flags) * sizeof(int32_t)) != 0))
      continue;
    return true;
  }
  return false;
}

int Enumeration::PushStack() {
  if (depth_ < 0 || depth_ >= capacity_) {
    Internal("Err. PushStack(). Depth");
    return ABORT;
  }
  // After the growth below, depth_ is again smaller than capacity_, which is what the test at the
  // top of the next push or pull relies on.
  ++depth_;
  if (depth_ >= capacity_) {
    ThreeOverTwo(&capacity_);
    stack_.resize(static_cast<std::size_t>(capacity_));
  }
  // Taken after the resize, which may move the entries and would leave an earlier reference
  // dangling.
  Entry& e = stack_[static_cast<std::size_t>(depth_)];
  const int32_t words = WordsWithEnd(pp_);
  if (EnsureWords(&e.item, words) != OK) return TellError(24, plat::MemError()), ABORT;
  std::memcpy(*e.item, **pp_, static_cast<std::size_t>(words) * sizeof(int32_t));
  const int32_t flags = FlagCount();
  if (flags > 0) {
    // Allocated once and then reused without a new size test, so the number of flags must not grow
    // during a walk. Entry 0 is left unused, as in p_Flag.
    if (e.flags == nullptr && (e.flags = GiveSpaceFor<int32_t>(flags + 1)) == nullptr) {
      TellError(25, plat::MemError());
      return ABORT;
    }
    std::memcpy(*e.flags + 1, *p_Flag + 1, static_cast<std::size_t>(flags) * sizeof(int32_t));
  }
  if (Varweight) {
    if (e.weights == nullptr && (e.weights = GiveSpaceFor<int32_t>(weightWords_)) == nullptr) {
      TellError(26, plat::MemError());
      return ABORT;
    }
    // Weights are packed by subgrammar, then by rule: with 2 rules in the first subgrammar, rule 1
    // of the second goes to slot 2. PullStack must run through them in exactly this order.
    int32_t k = 0;
    for (int i = 1; i <= g_->number_gram; ++i) {
      const SubgramRec* sub = SubgramOf(g_, i);
      for (int j = 1; sub != nullptr && sub->p_rule != nullptr && j <= sub->number_rule && j < HandleCount(sub->p_rule);
           ++j)
        if (k < weightWords_) (*e.weights)[k++] = (*sub->p_rule)[j].currweight;
    }
  }
  // The work string and flags still equal the copies just made, so this is the hash of the saved
  // state.
  e.hash = StateHash();
  return OK;
}

// Puts back string, flags and weights from the top entry. The entry keeps its buffers for the next
// push, so only depth_ goes down.
ReturnCode Enumeration::PullStack() {
  if (depth_ < 1 || depth_ >= capacity_) {
    Internal("Err. PullStack(). Depth");
    return ABORT;
  }
  Entry& e = stack_[static_cast<std::size_t>(depth_)];
  const int32_t words = WordsWithEnd(&e.item);
  if (EnsureWords(pp_, words) != OK) {
    TellError(27, plat::MemError());
    return ABORT;
  }
  std::memcpy(**pp_, *e.item, static_cast<std::size_t>(words) * sizeof(int32_t));
  const int32_t flags = FlagCount();
  if (flags > 0 && e.flags != nullptr)
    std::memcpy(*p_Flag + 1, *e.flags + 1, static_cast<std::size_t>(flags) * sizeof(int32_t));
  if (Varweight && e.weights != nullptr) {
    int32_t k = 0;
    for (int i = 1; i <= g_->number_gram; ++i) {
      SubgramRec* sub = SubgramOf(g_, i);
      for (int j = 1; sub != nullptr && sub->p_rule != nullptr && j <= sub->number_rule && j < HandleCount(sub->p_rule);
           ++j)
        if (k < weightWords_) (*sub->p_rule)[j].currweight = (*e.weights)[k++];
    }
  }
  --depth_;
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(92, err);
    return ABORT;
  }
  return OK;
}

// Returns 1 with the cursor left on a rule and place that match, 0 when no subgrammar remains, or
// a negative result. The caller must move pos on by 2 before calling again, or the same derivation
// is found once more.
int Enumeration::NextDerivation(Cursor* c) {
  const int32_t length = LengthOf(pp_);
  while (c->gram >= 1 && c->gram <= g_->number_gram) {
    SubgramRec* sub = SubgramOf(g_, c->gram);
    if (sub == nullptr) return 0;
    // A substitution subgrammar is found like any other, so that the enumeration can
    // refuse it when it is to derive.
    const int type = sub->type == SUBtype ? RNDtype : sub->type;
    // One search serves all the returns to this subgrammar at this level, because the pull has
    // restored the very string that was searched.
    if (c->found < 0) {
      if (c->Room(sub->number_rule + 1) != OK) return ABORT;
      int32_t cachecount = 0;
      int several = 0, equal = 0;
      const int n = FindCandidateRules(*pp_, g_, 1, c->gram, type, c->lists.candidate, c->lists.weight,
                                       c->lists.position, c->lists.cache, 0, &cachecount, &several, 0, direction_,
                                       &equal, 0);
      if (n == ABORT || n == QUIT) return n;
      if (n < 0) return n == AGAIN ? ABORT : n;
      c->found = n;
    }
    for (; c->index < c->found; ++c->index) {
      const int irul = (*c->lists.candidate)[c->index];
      const int32_t first = (*c->lists.position)[c->index];
      // The place is reset only when the rule changes. If the same rule is listed again, the scan
      // goes on from where it stood and does not repeat earlier matches.
      if (irul != c->rule) {
        c->rule = irul;
        c->pos = 0;
      }
      if (c->pos < first) c->pos = first;
      const RuleRec* p_rule = RuleOf(g_, c->gram, irul);
      if (p_rule == nullptr || p_rule->p_leftarg == nullptr) continue;
      // Here only the listed place counts. With first at 4 the derivation is returned at 4; the
      // caller then makes pos 6, the two differ and the next candidate is taken.
      if (type == LINtype) {
        if (c->pos == first) return 1;
        continue;
      }
      // Each place starts with cleared tables, so bindings from a match that failed halfway do not
      // leak into the next attempt.
      for (; c->pos < length; c->pos += 2) {
        BindingTable table;
        table.Clear();
        CapturedList captured;
        captured.Clear();
        ArgMatch m;
        if (MatchAt(*pp_, type, p_rule->p_leftarg, *p_rule, c->pos, 0, &table, &captured, &m, nullptr)) return 1;
      }
    }
    // Nothing is left in this subgrammar, so the same state is tried in the next one; found at -1
    // forces a new search there.
    c->Start(c->gram + 1);
  }
  return 0;
}

// The rule at the cursor applied where the cursor stands. OK; 0 when it could not
// be or the buffer may not grow for it (the branch ends); ABORT; QUIT.
ReturnCode Enumeration::Apply(const Cursor& c) {
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(98, err);
    return ABORT;
  }
  const SubgramRec* sub = SubgramOf(g_, c.gram);
  const RuleRec* p_rule = RuleOf(g_, c.gram, c.rule);
  if (sub == nullptr || p_rule == nullptr || p_rule->p_leftarg == nullptr || p_rule->p_rightarg == nullptr) return 0;
  const RuleRec rule = *p_rule;
  int32_t lengthdiff = 0;
  const int32_t masterdiff = CountMarkers(&lengthdiff, rule.p_leftarg, rule.p_rightarg);
  int32_t length = LengthOf(pp_);
  // Once the user kept the buffer as it is, what would outgrow it is not derived.
  if (full_ && static_cast<int64_t>(length) + lengthdiff + 2 > BufferSize) return 0;
  const int r = Insert(sub->type, pp_, nullptr, rule, c.pos, 0, lengthdiff, rule.p_leftarg, rule.p_rightarg, &length,
                       nullptr, kPlaceLeft, masterdiff, nullptr, nullptr, 0, direction_);
  // STOP ends this branch but not the walk: from now on the test above drops what would be too
  // long, and shorter derivations go on.
  if (r == STOP) {
    full_ = true;
    return 0;
  }
  if (r == QUIT) return r;
  // A rule that cannot be inserted merely ends its branch; ABORT is passed on only when a memory
  // error stands behind it.
  if (r < 0) return r == ABORT && plat::MemError() != plat::noErr ? ABORT : 0;
  return OK;
}

// The limit is in driver ticks: a TimeMax of 60000 with a Time_res of 10 allows 6000 ticks from
// start_. The sum is made in 64 bits so that it can't wrap round. Step modes are exempt, since
// waiting for the user would use up the time.
ReturnCode Enumeration::TimeLimit() {
  if (!limited_ || StepProduce || StepGrammars) return OK;
  const int32_t unit = Time_res > 0 ? Time_res : 10;
  const uint64_t limit = static_cast<uint64_t>(start_) + static_cast<uint64_t>(TimeMax > 0 ? TimeMax : 0) / unit;
  if (GetDriverTime() <= limit) return OK;
  if (ScriptExecOn) ShowMessage(1, wMessage, "Max time elapsed!");
  else Alert1("Max time elapsed!");
  return ABORT;
}

ReturnCode Enumeration::AllFollowingItems() {
  // Depth first, each level a cursor over the derivations of its state; the states
  // themselves are on the stacks. The cursors are kept for the next visit of a level.
  std::deque<Cursor> levels(1);
  // At the top of the loop depth_ equals level. A push puts it one ahead, and then either the walk
  // goes down a level or a pull brings it back; any new way through the loop must keep this.
  std::size_t level = 0;
  levels[0].Start(1);
  for (;;) {
    if (const int err = plat::MemError(); err != plat::noErr) {
      TellError(98, err);
      return ABORT;
    }
    if (EventState != NO) return EventState;
    Cursor& c = levels[level];
    int r = NextDerivation(&c);
    if (r < 0) return r;
    if (r == 0) {
      // The state is final for the enumeration.
      r = CheckItemProduced();
      if (r < 0) return r;
      // At level 0 the start symbol itself has no derivation left, so the walk is complete.
      if (level == 0) return OK;
      --level;
      if (PullStack() != OK) return ABORT;
      // The parent's cursor is valid again only after the pull; the step of one token leaves the
      // derivation just explored behind.
      levels[level].pos += 2;
      continue;
    }
    // Must come before Apply, which rewrites the work string in place, and before the flags and
    // weights change further down.
    if (PushStack() != OK) return ABORT;
    const SubgramRec* sub = SubgramOf(g_, c.gram);
    if (sub != nullptr && IsSubstitutionType(sub->type)) {
      Alert1("Can't produce all items in a ‘SUB’ or ‘SUB1’ or ‘POSLONG’ subgrammar"_mr);
      return ABORT;
    }
    r = Apply(c);
    if (r == ABORT || r == QUIT) return r;
    bool follow = r == OK;
    if (follow) {
      r = ShowItem(c.gram, g_, 0, pp_, 0, direction_, 0);
      if (r == ABORT || r == QUIT) return r;
      if (r == STOP) return ABORT;
      if (ChangeFlagsInRule(g_, c.gram, c.rule) == ABORT) return ABORT;
      RuleRec* p_rule = RuleOf(g_, c.gram, c.rule);
      if (p_rule != nullptr && Varweight && p_rule->incweight != 0) {
        // Added in 64 bits and held between 0 and kInfiniteRuleWeight: a weight of 10 with an
        // increment of -15 becomes 0. The pull undoes the change for the sibling branches.
        const int64_t w = static_cast<int64_t>(p_rule->currweight) + p_rule->incweight;
        p_rule->currweight = w < 0 ? 0 : w > kInfiniteRuleWeight ? kInfiniteRuleWeight : static_cast<int32_t>(w);
      }
      if (TimeLimit() != OK) return ABORT;
      // Tested after ChangeFlagsInRule, because the flags are part of the state being compared.
      if (Loops(StateHash())) follow = false;
    }
    if (follow && c.gram > lastgram_) {
      // Beyond the subgrammars enumerated, the derivation is an ordinary one.
      int32_t length = LengthOf(pp_);
      int replay = 0;
      // Such a branch gives at most one item, as Compute carries it through the remaining
      // subgrammars by itself instead of trying the alternatives.
      r = Compute(pp_, c.gram, g_->number_gram, &length, &replay);
      if (r == ABORT || r == QUIT || r == STOP) return r == STOP ? ABORT : r;
      r = CheckItemProduced();
      if (r < 0) return r;
      follow = false;
    }
    if (follow) {
      // The child starts in the subgrammar of the rule just applied, so along a path the walk can
      // stay in a subgrammar or go forward, but not back.
      const int from = c.gram;
      ++level;
      if (level >= levels.size()) levels.emplace_back();
      levels[level].Start(from);
      continue;
    }
    // Reached when the rule could not be applied, when the state is a loop, or when Compute has
    // finished the item: the push is undone and the next place tried at the same level.
    if (PullStack() != OK) return ABORT;
    levels[level].pos += 2;
  }
}

// Tells whether the work string was met before and, if not, records it, so a second call for the
// same item would report a repetition.
ReturnCode Enumeration::Repeated(bool* p_repeated) {
  *p_repeated = false;
  if (!check_ || TempRefnum == -1) return OK;
  const int32_t words = WordsWithEnd(pp_);
  line_.clear();
  // Enough for the longest 32-bit number: "-2147483648 " takes 12 characters and the terminator.
  char number[16];
  for (int32_t i = 0; i < words; ++i) {
    std::snprintf(number, sizeof number, "%ld ", static_cast<long>((**pp_)[i]));
    line_ += number;
  }
  line_ += '\n';
  // The flags are left out, unlike in StateHash: items with the same words are the same item,
  // however they were reached.
  const uint64_t h = HashWords(**pp_, words);
  auto it = lines_.find(h);
  if (it != lines_.end()) {
    std::string stored;
    for (const auto& [offset, size] : it->second) {
      // Only lines with the same hash and length are read back, and the text decides, so two
      // different items with equal hashes are both kept.
      if (size != static_cast<int32_t>(line_.size())) continue;
      stored.resize(static_cast<std::size_t>(size));
      int32_t count = size;
      if (plat::SetFPos(TempRefnum, plat::fsFromStart, offset) != 0 || plat::FSRead(TempRefnum, &count, stored.data()) != 0 ||
          count != size) {
        TellError(20, plat::ioErr);
        return ABORT;
      }
      if (stored == line_) {
        *p_repeated = true;
        return OK;
      }
    }
  }
  // The file grows at its end only, so that its end follows the line written.
  int32_t count = static_cast<int32_t>(line_.size());
  int err = plat::SetFPos(TempRefnum, plat::fsFromStart, fileEnd_);
  if (err == 0) err = plat::FSWrite(TempRefnum, &count, line_.data());
  if (err != 0) {
    TellError(20, err);
    return ABORT;
  }
  // Indexed only after the write has succeeded, so each offset in the map points to a complete
  // line.
  lines_[h].push_back({fileEnd_, count});
  fileEnd_ += count;
  return OK;
}

// Handles a string that has no derivation left. OK also covers what is passed over, a string that
// still holds variables or a repeated item; the walk stops only on a negative result.
ReturnCode Enumeration::CheckItemProduced() {
  if (!NoVariable(pp_)) return OK;
  // Done before the repetition test, so that items reducing to the same template count once.
  if (templates_ && MakeTemplate(pp_) != OK) return ABORT;
  bool repeated = false;
  if (Repeated(&repeated) != OK) return ABORT;
  if (repeated) return OK;
  ++ItemNumber;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Item #%ld", static_cast<long>(ItemNumber));
  FlashInfo(line);
  ResetDone = OkShowExpand = 0;
  if (templates_) {
    if (WriteTemplate(wGrammar, pp_) != OK) return ABORT;
    Dirty[wGrammar] = 1;
  } else if (DisplayItems && IsWindowIndex(OutputWindow) && TEH[OutputWindow] != nullptr) {
    int isrule = 0, headratio = 0;
    const int display = DisplayMode(pp_, &isrule, &headratio);
    const int r = PrintResult(display, OutputWindow, headratio, isrule, pp_);
    if (r == ABORT || r == QUIT) return r;
    Dirty[OutputWindow] = 1;
  }
  int r = MyButton(1);
  if (r == 1 || StepProduce) {
    const SubgramRec* sub = SubgramOf(g_, 1);
    r = InterruptCompute(1, g_, 0, sub != nullptr ? sub->type : RNDtype, direction_);
    // A result that is neither OK nor negative skips the playing of this item but lets the walk go
    // on.
    if (r != OK) return r < 0 ? r : OK;
  } else if (r != 0) {
    return r;
  }
  if (EventState != NO) return EventState;
  if (!templates_ && (OutMIDI || OutCsound || WriteMIDIfile)) {
    r = PlayBuffer(pp_, 0);
    if (r < 0) return r;
  }
  return OK;
}

// Sets lastgram_ and check_ from the user's answers or, for templates, from the grammar. NO means
// that there is nothing to do, which Run reports as OK.
ReturnCode Enumeration::Scope() {
  if (!templates_) {
    const int all = Answer("Try all rules\rin all grammars", 'Y');
    if (all == ABORT) return ABORT;
    lastgram_ = g_->number_gram;
    if (all == NO) {
      lastgram_ = LastGrammarWanted(g_->number_gram);
      if (lastgram_ == ABORT) return ABORT;
    }
    const int discard = Answer("Discard repeated items\r(May take time…)"_mr, 'Y');
    if (discard == ABORT) return ABORT;
    check_ = discard == YES;
  } else {
    // 0 means that no rule is structural, while ABORT comes from the question put to the user; the
    // two must be told apart.
    lastgram_ = LastStructuralSubgrammar();
    if (lastgram_ == ABORT) return ABORT;
    if (lastgram_ == 0) {
      Alert1("This grammar has no structural rules\rand does not require templates");
      return NO;
    }
    DeleteTemplates();
    check_ = 1;
  }
  // Without the file the enumeration still runs, but repeated items are no longer dropped.
  if (check_ && OpenTemp() != OK) {
    Alert1("Couldn't create ‘QM2.temp’ file in temporary folder…  No possibility to reject identical items"_mr);
    check_ = 0;
  }
  return OK;
}

int Enumeration::Run() {
  if (g_ == nullptr || pp_ == nullptr) return ABORT;
  if (templates_ && ShowNotQM() != OK) return OK;
  ItemNumber = SkipFlag = 0;
  DisplayStackIndex = ProduceStackIndex = 0;
  if (Varweight) {
    if (!CompiledGr && CompileCheck() != OK) return OK;
    ResetRuleWeights(0);
  }
  if (const int r = ClearWindow(0, wTrace); r != OK) return r;
  // The start symbol alone.
  if (EnsureWords(pp_, 4) != OK) return ABORT;
  (**pp_)[0] = T0;
  (**pp_)[1] = kSignStart;
  (**pp_)[2] = (**pp_)[3] = kEndMark;
  capacity_ = kFreshStackCapacity;
  stack_.assign(static_cast<std::size_t>(capacity_), Entry{});
  depth_ = 0;
  // One slot for each pair of subgrammar and rule index, with the unused zeros counted in, so a
  // row can't run short as long as no subgrammar has more than MaxRul rules.
  weightWords_ = (MaxRul + 1) * (g_->number_gram + 1);
  for (int32_t f = 1; f <= FlagCount(); ++f) (*p_Flag)[f] = 0;
  ResetRuleWeights(0);
  if (!templates_ && IsWindowIndex(OutputWindow) && TEH[OutputWindow] != nullptr) {
    DataOrigin = GetTextLength(OutputWindow);
    SetSelect(DataOrigin, DataOrigin, TEH[OutputWindow]);
  }
  Prod = 1.0;
  // Asked before the globals below are changed, so that a refusal has only the repetition file to
  // clean up.
  int r = Scope();
  if (r == NO) return OK;
  if (r != OK) {
    CloseAndDeleteTemp();
    return r;
  }
  limited_ = LimCompute != 0;
  start_ = GetDriverTime();
  // The buffer holds what the user allowed: growing it is asked for.
  const int useBufferLimit = UseBufferLimit;
  UseBufferLimit = 1;
  AllOn = 1;
  const int showMessages = ShowMessages;
  ShowMessages = 0;
  r = ShowItem(1, g_, 0, pp_, 0, direction_, 0);
  // Whatever the result, control falls through to the lines that restore the globals; a return
  // placed in between would leave AllOn, UseBufferLimit and ShowMessages changed.
  if (r != ABORT && r != FINISH && r != QUIT) r = AllFollowingItems();
  ShowMessages = showMessages;
  UseBufferLimit = useBufferLimit;
  Release();
  AllOn = 0;
  CloseAndDeleteTemp();
  if (templates_ && ItemNumber > 10) plat::SysBeep(10);
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  if (templates_ && g_->hastemplates) {
    ShowWindowInFront(wGrammar);
    ShowSelect(1, wGrammar);
  }
  ItemNumber = 0;
  return r;
}

}  // namespace

// The caller's buffer is the work string itself: past the first checks in Run its content is
// replaced by the start symbol, so nothing worth keeping may be in it.
int ProduceAll(GramRec* p_gram, TokenArray* pp_buffer, int templates) {
  Enumeration enumeration(p_gram, pp_buffer, templates);
  return enumeration.Run();
}

// Returns 1 when the right argument of a rule of Gram holds one of the tokens tested below, and 0
// for a missing rule, one without a right argument or one whose operator is 2.
int StructuralRule(int igram, int irul) {
  const RuleRec* p_rule = RuleOf(&Gram, igram, irul);
  if (p_rule == nullptr || p_rule->operator_ == 2 || p_rule->p_rightarg == nullptr) return 0;
  const TokenArray arg = p_rule->p_rightarg;
  const int32_t words = HandleCount(arg);
  // The scan begins past the left context: a leftoffset of 2 with a leftnegcontext of 1 starts at
  // word 6. A negative start is taken as 0.
  const int64_t from = static_cast<int64_t>(p_rule->leftoffset) + 4 * static_cast<int64_t>(p_rule->leftnegcontext);
  for (int64_t i = from < 0 ? 0 : from; i + 1 < words; i += 2) {
    const int32_t code = (*arg)[i], value = (*arg)[i + 1];
    if (code == kEndMark && value == kEndMark) break;
    if (code == T2 || code == T5) return 1;
    if (code == T0 && (value == kSignPlus || value == kSignSlave || value == kSignSemicolon || value == kSignMaster ||
                       value == kSignSpeed || value == kSignInverseSpeed))
      return 1;
  }
  return 0;
}

// The highest subgrammar wins, since last is overwritten on the way up: with structural rules in 1
// and 3 it is 3. LastGrammarWanted then has the final say, and is not called when there are none.
int LastStructuralSubgrammar() {
  int last = 0;
  for (int i = 1; i <= Gram.number_gram; ++i) {
    const SubgramRec* sub = SubgramOf(&Gram, i);
    for (int j = 1; sub != nullptr && j <= sub->number_rule; ++j)
      if (StructuralRule(i, j)) {
        last = i;
        break;
      }
  }
  if (last == 0) return 0;
  return LastGrammarWanted(last);
}
