#include "grammar/rule_weights.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/characters.h"
#include "core/document_windows.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/analysis.h"
#include "grammar/candidate_rules.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/procedures.h"
#include "grammar/rewriting.h"
#include "grammar/rule_syntax.h"
#include "grammar/weights_document.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"

int Varweight;
int Flagthere;
int ResetDone;

void InitRuleWeightGlobals() { Varweight = Flagthere = ResetDone = 0; }

namespace {

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// A weight kept within what a rule can hold: learned counts and sums never wrap.
int32_t WithinWeights(int64_t w) {
  if (w < 0) return 0;
  return w > kInfiniteRuleWeight ? kInfiniteRuleWeight : static_cast<int32_t>(w);
}

// Calls f on every rule of every subgrammar of Gram, as far as the tables go.
template <class F>
void ForEachRule(F f) {
  if (Gram.p_subgram == nullptr) return;
  const int32_t subgrams = HandleCount(Gram.p_subgram);
  for (int32_t i = 1; i <= Gram.number_gram && i < subgrams; ++i) {
    const SubgramRec& sub = (*Gram.p_subgram)[i];
    if (sub.p_rule == nullptr) continue;
    const int32_t rules = HandleCount(sub.p_rule);
    for (int32_t j = 1; j <= sub.number_rule && j < rules; ++j) f((*sub.p_rule)[j]);
  }
}

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The line as the compiler reads it holds a rule: what is left after a label and
// remarks is not empty.
bool HoldsRule(const char* s) {
  while (MySpace(*s)) ++s;
  if (s[0] == '/' && s[1] == '/') return false;
  if (BeginsWith(s, "gram#") || BeginsWith(s, "GRAM#")) {
    while (!IsLineEnd(*s) && !MySpace(*s)) ++s;
  }
  if (!SkipRem(&s)) return true;   // an open remark: the compiler reports it
  return !IsLineEnd(*s);
}

// A subgrammar's heading line: its type, or its procedures.
bool IsHeading(const char* s) {
  const char* t = s;
  if (GetSubgramType(&t) >= 0) {
    while (MySpace(*t)) ++t;
    return IsLineEnd(*t) || *t == '[';
  }
  t = s;
  return SkipGramProc(&t) == 1;
}

bool IsOpeningAngle(char c) { return c == '<' || c == '\xDC'; }
bool IsClosingAngle(char c) { return c == '>' || c == '\xDD' || c == '\xDC'; }
constexpr char kInfinity = '\xB0';   // ∞

// The text change that writes the weight of a rule whose line begins at offset
// start of text: the span [*p_from, *p_to) is to become *p_with. False when the line
// keeps its text (a weight written as a K parameter, or the same number).
bool WeightEdit(std::string_view text, int32_t start, int32_t weight, int32_t* p_from, int32_t* p_to,
                std::string* p_with) {
  const int32_t n = static_cast<int32_t>(text.size());
  auto at = [&](int32_t i) { return i < n ? text[static_cast<std::size_t>(i)] : '\0'; };
  int32_t i = start;
  while (MySpace(at(i))) ++i;
  // The label, up to the next space.
  if (i + 5 <= n && (text.substr(static_cast<std::size_t>(i), 5) == "gram#" ||
                     text.substr(static_cast<std::size_t>(i), 5) == "GRAM#")) {
    while (!IsLineEnd(at(i)) && at(i) != ' ') ++i;
  }
  // Blanks and up to two remarks.
  for (int k = 0; k < 2; ++k) {
    while (MySpace(at(i))) ++i;
    if (at(i) != '[') break;
    int32_t j = i;
    while (!IsLineEnd(at(j)) && at(j) != ']') ++j;
    if (at(j) != ']') break;
    i = j + 1;
  }
  while (MySpace(at(i))) ++i;
  char number[32];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(weight));
  if (!IsOpeningAngle(at(i))) {
    *p_from = *p_to = i;
    *p_with = std::string(" <") + number + "> ";
    return true;
  }
  int32_t close = i + 1;
  while (!IsLineEnd(at(close)) && !IsClosingAngle(at(close))) ++close;
  if (!IsClosingAngle(at(close))) return false;   // the compiler would not have taken it
  int32_t a = i + 1;
  while (a < close && MySpace(at(a))) ++a;
  if (at(a) == 'K' || at(a) == 'k') return false;   // the weight follows its K parameter
  int32_t b = a;
  if (at(b) == kInfinity) {
    if (weight == kInfiniteRuleWeight) return false;
    ++b;
  } else {
    while (b < close && at(b) >= '0' && at(b) <= '9') ++b;
  }
  // Only the number: an increment written after it stays.
  *p_from = a;
  *p_to = b;
  *p_with = number;
  return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)) != *p_with;
}

// Replaces [from, to) of the Grammar window's text by s, keeping the selection on
// the same text.
void ReplaceInGrammar(int32_t from, int32_t to, const std::string& s, int32_t* p_selstart, int32_t* p_selend) {
  TextHandle th = TEH[wGrammar];
  SetSelect(from, to, th);
  if (s.empty()) TextDelete(wGrammar);
  else TextInsert(s.data(), static_cast<int32_t>(s.size()), th);
  const int32_t delta = static_cast<int32_t>(s.size()) - (to - from);
  for (int32_t* p : {p_selstart, p_selend}) {
    if (*p >= to) *p += delta;
    else if (*p > from) *p = from;
  }
}

// The number typed in a text entry: true with *p_value (clamped to the weights'
// range above), false when the text holds none.
bool TypedNumber(const char* text, long long* p_value) {
  const char* s = text;
  while (MySpace(*s)) ++s;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s) return false;
  *p_value = v;
  return true;
}

}  // namespace

ReturnCode ResetRuleWeights(int mode) {
  if (mode < 0 || mode > 3) {
    Internal("Err. ResetRuleWeights(). mode");
    return ABORT;
  }
  Varweight = 0;
  if (!CompiledGr || Gram.p_subgram == nullptr) return 0;
  ForEachRule([mode](RuleRec& rule) {
    if (rule.p_leftarg == nullptr || rule.p_rightarg == nullptr) return;
    switch (mode) {
      case 0: rule.currweight = rule.weight; break;
      case 1: rule.currweight = 0; break;
      case 2: rule.weight = WithinWeights(rule.currweight); break;
      default: rule.weight = WithinWeights(static_cast<int64_t>(rule.weight) + rule.currweight); break;
    }
    if (rule.incweight != 0) Varweight = 1;
    if (rule.p_leftflag != nullptr || rule.p_rightflag != nullptr) Flagthere = 1;
  });
  ResetDone = 1;
  return Varweight;
}

int AdjustWeights() {
  if (TEH[wGrammar] == nullptr || GetTextLength(wGrammar) == 0) return 0;
  ShowMessage(0, wMessage, "Copying weights to all rules…"_mr);
  TextHandle th = TEH[wGrammar];
  int32_t selstart = 0, selend = 0;
  TextGetSelection(&selstart, &selend, th);
  int32_t igram = 1, irul = 1;
  bool inSection = false;
  int32_t pos = 0, skipped = 0;
  CStringHandle line = nullptr;
  for (;;) {
    const int32_t end = GetTextLength(wGrammar);
    const int32_t before = pos;
    const int read = ReadLine(YES, wGrammar, &pos, end, &line, &skipped);
    if (read != 1) break;
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (inSection) {
      if (BeginsWith(s, "--")) inSection = false;
      continue;
    }
    if (FindMatchingFileNamePrefix(s) >= 0) continue;
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0 || std::strcmp(s, "TEMPLATES:") == 0) {
      inSection = true;
      continue;
    }
    if (IsSubgramSeparator(s)) {
      ++igram;
      irul = 1;
      continue;
    }
    // The INIT line is a script line, not a rule.
    if (BeginsWith(s, "INIT:")) continue;
    if (irul == 1 && IsHeading(s)) continue;
    if (!HoldsRule(s)) continue;
    const RuleRec* p_rule = RuleOf(&Gram, igram, irul);
    ++irul;
    if (p_rule == nullptr) continue;
    const std::string_view text(WindowTextHandle(th), static_cast<std::size_t>(GetTextLength(wGrammar)));
    int32_t from = 0, to = 0;
    std::string with;
    if (!WeightEdit(text, before + skipped, p_rule->weight, &from, &to, &with)) continue;
    ReplaceInGrammar(from, to, with, &selstart, &selend);
    pos += static_cast<int32_t>(with.size()) - (to - from);
  }
  MyDisposeHandle(&line);
  SetSelect(selstart, selend, th);
  Dirty[wGrammar] = 1;
  return 1;
}

int SetWeights() {
  if (CompileCheck() != OK || IsEmpty(wGrammar) || Gram.number_gram < 1) return 0;
  const int save = Answer("Save current weights", 'Y');
  if (save == ABORT) return 1;
  if (save == YES) SaveWeights();
  for (;;) {
    char answer[256] = "";
    if (AnswerWith("Set weights to…"_mr, "0", answer) != OK) return 1;
    long long value = 0;
    if (!TypedNumber(answer, &value)) continue;
    if (value < 0) {
      Alert1("Weights should not be negative");
      continue;
    }
    const int32_t w = WithinWeights(value);
    ForEachRule([w](RuleRec& rule) { rule.weight = w; });
    return AdjustWeights();
  }
}

int LastGrammarWanted(int n) {
  if (Gram.number_gram <= 1 || n == 1) return n;
  if (ScriptExecOn || AEventOn) return n;
  char proposed[32];
  std::snprintf(proposed, sizeof proposed, "%ld", static_cast<long>(n));
  for (;;) {
    char answer[256] = "";
    if (AnswerWith("Last grammar in which\rall rules should be tried?", proposed, answer) != OK) return ABORT;
    long long value = 0;
    if (TypedNumber(answer, &value) && value >= 1 && value <= Gram.number_gram) return static_cast<int>(value);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Range should be [1,%ld]. Try again…"_mr, static_cast<long>(Gram.number_gram));
    Alert1(line);
  }
}

int LearnWeights() {
  if (ComputeOn || SetTimeOn || PrintOn || SoundOn || SelectOn || CompileOn || GraphicOn || PolyOn) return RESUME;
  if (CompileCheck() != OK) return 0;
  if (ShowNotQM() != OK) return 1;
  return AnalyzeSelection(1);
}
