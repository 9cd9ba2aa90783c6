#include "grammar/grammar_text_passes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/string_lists.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/procedures.h"
#include "grammar/rule_syntax.h"
#include "grammar/trace_messages.h"
#include "platform/macroman.h"
#include "timing/item_reader.h"

int32_t GramSelStart, GramSelEnd;

void InitGrammarTextPassGlobals() { GramSelStart = GramSelEnd = 0; }

namespace {

bool AtLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool BeginsWithNoCase(const char* s, const char* prefix) {
  for (; *prefix != '\0'; ++s, ++prefix)
    if (UpperCase(*s) != UpperCase(*prefix)) return false;
  return true;
}

bool IsSubstitution(int32_t type) { return type == SUBtype || type == SUB1type || type == POSLONGtype; }

const char* ProcedureName(int index) {
  if (p_GramProcedure == nullptr || index < 0 || index >= MaxProc || index >= HandleCount(p_GramProcedure) ||
      (*p_GramProcedure)[index] == nullptr)
    return "";
  return *(*p_GramProcedure)[index];
}

SubgramRec* Subgram(int32_t i) {
  if (Gram.p_subgram == nullptr || i < 1 || i >= HandleCount(Gram.p_subgram)) return nullptr;
  return &(*Gram.p_subgram)[i];
}

RuleRec* Rule(int32_t i, int32_t j) {
  SubgramRec* sub = Subgram(i);
  if (sub == nullptr || sub->p_rule == nullptr || j < 1 || j >= HandleCount(sub->p_rule)) return nullptr;
  return &(*sub->p_rule)[j];
}

// The Grammar window's text, read in place.
struct GrammarText {
  const char* text = nullptr;
  int32_t length = 0;
  GrammarText() {
    text = WindowTextHandle(TEH[wGrammar]);
    length = GetTextHandleLength(TEH[wGrammar]);
  }
  char At(int32_t i) const { return i >= 0 && i < length ? text[i] : '\0'; }
};

// Past blanks and "/*...*/" comments from i, within the line.
int32_t SkipBlanksAndComments(const GrammarText& t, int32_t i) {
  for (;;) {
    while (MySpace(t.At(i))) ++i;
    if (t.At(i) != '/' || t.At(i + 1) != '*') return i;
    int32_t j = i + 2;
    while (j < t.length && !(t.At(j) == '*' && t.At(j + 1) == '/')) ++j;
    if (j >= t.length) return i;
    i = j + 2;
  }
}

// The label of the rule line whose text starts at offset i.
bool ReadLabel(const GrammarText& t, int32_t i, RuleLabel* label) {
  i = SkipBlanksAndComments(t, i);
  int32_t n = i;
  while (n < t.length && !AtLineEnd(t.At(n))) ++n;
  if (!ReadRuleLabel(t.text + i, n - i, label)) return false;
  for (int32_t* offset : {&label->numStart, &label->numEnd, &label->afterNumber, &label->end}) *offset += i;
  if (label->ruleStart >= 0) {
    label->ruleStart += i;
    label->ruleEnd += i;
  }
  return true;
}

int32_t Shifted(int32_t bound, int32_t at, int32_t delta) { return bound >= at ? bound + delta : bound; }

// Replaces the length characters at `at` of the Grammar window by text, keeping the
// saved selections, the play selection when it lies in this window, and the caller's
// positions on the same characters.
void EditGrammar(int32_t at, int32_t length, const std::string& text, int32_t* p_pos, int32_t* p_end) {
  if (TEH[wGrammar] == nullptr) return;
  const int32_t before = GetTextHandleLength(TEH[wGrammar]);
  if (at < 0 || at > before) return;
  if (length > before - at) length = before - at;
  SelectBehind(at, at + length, TEH[wGrammar]);
  if (!text.empty()) TextInsert(text.data(), static_cast<int32_t>(text.size()), TEH[wGrammar]);
  else if (length > 0) TextDeleteBehind(wGrammar);
  const int32_t delta = GetTextHandleLength(TEH[wGrammar]) - before;
  // A bound inside the replaced characters stays where they began.
  const int32_t after = at + length;
  if (GramSelStart > at && GramSelStart < after) GramSelStart = at;
  if (GramSelEnd > at && GramSelEnd < after) GramSelEnd = at;
  MaintainSelectionInGrammar(after, delta);
  if (LastComputeWindow == wGrammar) {
    Sel1 = Shifted(Sel1, after, delta);
    Sel2 = Shifted(Sel2, after, delta);
  }
  if (p_pos != nullptr) *p_pos = Shifted(*p_pos, after, delta);
  if (p_end != nullptr) *p_end = Shifted(*p_end, after, delta);
}

std::string Number(int32_t n, bool marked = false) {
  char s[24];
  std::snprintf(s, sizeof s, marked ? "%ld?" : "%ld", static_cast<long>(n));
  return s;
}

// The decimal number of the characters [from, to), or -1 when they are not all digits
// (or none), or too large.
int64_t NumberIn(const GrammarText& t, int32_t from, int32_t to) {
  if (from >= to) return -1;
  int64_t v = 0;
  for (int32_t i = from; i < to; ++i) {
    if (!IsDigit(t.At(i))) return -1;
    v = v * 10 + (t.At(i) - '0');
    if (v > 2147483647) return -1;
  }
  return v;
}

// The metronome as the tempo line writes it.
double MetronomeValue() {
  double p = 0., q = 1.;
  if (Simplify(2147483647., Qclock * 60., Pclock, &p, &q) == 1 && q != 0.) return p / q;
  const double beats = std::floor(Pclock / 60.);
  return beats > 0. ? Qclock / beats : Qclock * 60. / Pclock;
}

// 1 when the line starting at offset at holds procedures only.
bool IsProcedureLineAt(int32_t at) {
  int32_t pos = at, skipped = 0;
  CStringHandle line = nullptr;
  bool result = false;
  if (ReadLine(YES, wGrammar, &pos, GetTextLength(wGrammar), &line, &skipped) == 1) {
    const char* s = *line;
    result = SkipGramProc(&s) == 1;
  }
  MyDisposeHandle(&line);
  return result;
}

// Inserts text at offset at of the Grammar window, as the start of a line: a text that
// ends without a return is put on a line of its own when at is the text's end.
void InsertLineText(int32_t at, std::string text, int32_t* p_pos, int32_t* p_end) {
  const int32_t length = GetTextLength(wGrammar);
  if (at >= length) {
    at = length;
    const char last = length > 0 ? GetTextChar(wGrammar, length - 1) : '\r';
    if (last != '\r' && last != '\n') text = "\r" + text;
  }
  EditGrammar(at, 0, text, p_pos, p_end);
}

// The metronome and the nature of time, when the grammar gives neither, at offset
// at: the start of the line after the first type line.
void InsertTempo(int32_t at, int32_t* p_pos, int32_t* p_end) {
  std::string text;
  if (NotFoundMetronom) {
    char s[80];
    if (Pclock == 0.) std::snprintf(s, sizeof s, "%s(no clock) ", ProcedureName(kProcMetronome));
    else std::snprintf(s, sizeof s, "%s(%.4f) ", ProcedureName(kProcMetronome), MetronomeValue());
    text = s;
    NotFoundMetronom = 0;
  }
  if (NotFoundNatureTime) {
    text += ProcedureName(Nature_of_time == 1 ? kProcStriated : kProcSmooth);
    text += "\r";
    NotFoundNatureTime = 0;
  } else if (!text.empty() && !IsProcedureLineAt(at)) {
    // Alone, the metronome joins a procedure line; in front of a rule it would make
    // the rule a line of procedures, so it takes a line of its own.
    text.back() = '\r';
  }
  if (!text.empty()) InsertLineText(at, text, p_pos, p_end);
}

// The "(" after procedure name on the rule labelled gram#igram[irul]: its offset and
// the end of the rule's line. Lines are read as the compiler reads them, so that a
// rule continued with '¬' or following a remark of several lines is found whole.
bool FindProcedureBracket(const char* name, int32_t igram, int32_t irul, int32_t* p_open, int32_t* p_lineEnd) {
  const std::size_t nameLength = std::strlen(name);
  const int32_t length = GetTextLength(wGrammar);
  int32_t pos = 0, skipped = 0;
  CStringHandle line = nullptr;
  bool found = false;
  for (;;) {
    const int32_t before = pos;
    if (ReadLine(YES, wGrammar, &pos, length, &line, &skipped) != 1) break;
    const int32_t lineEnd = pos < length ? pos : length;
    const GrammarText t;
    RuleLabel label;
    if (!ReadLabel(t, before + skipped, &label) || label.ruleStart < 0 || label.end > lineEnd ||
        NumberIn(t, label.numStart, label.numEnd) != igram || NumberIn(t, label.ruleStart, label.ruleEnd) != irul)
      continue;
    // The first rule of that label decides; its remarks are not its procedures.
    for (int32_t i = label.end; i + static_cast<int32_t>(nameLength) <= lineEnd; ++i) {
      if (t.At(i) == '/' && t.At(i + 1) == '*') {
        int32_t k = i + 2;
        while (k < lineEnd && !(t.At(k) == '*' && t.At(k + 1) == '/')) ++k;
        i = k + 1;   // past the "*/" (or the line's end, when the remark does not close)
        continue;
      }
      if (!BeginsWithNoCase(t.text + i, name)) continue;
      int32_t j = i + static_cast<int32_t>(nameLength);
      while (j < lineEnd && t.At(j) != '(') ++j;
      if (j < lineEnd) {
        *p_open = j;
        *p_lineEnd = lineEnd;
        found = true;
      }
      break;
    }
    break;
  }
  MyDisposeHandle(&line);
  return found;
}

}  // namespace

int32_t AddVoksInGrammar() {
  const int32_t end = GetTextLength(wGrammar);
  int32_t pos = 0, skipped = 0, count = 0;
  CStringHandle line = nullptr;
  PleaseWait();
  while (ReadLine(YES, wGrammar, &pos, end, &line, &skipped) == 1) {
    const char* s = *line;
    const int32_t length = static_cast<int32_t>(std::strlen(s));
    bool remark = false;
    for (int32_t i = 0; i <= length - 4; ++i) {
      const char c = s[i];
      if (remark) {
        if (c == ']') remark = false;
        continue;
      }
      if (c == '[') {
        remark = true;
        continue;
      }
      if (MySpace(c) && s[i + 1] == '\'') ++count;
      else if (c == '<' && s[i + 1] == '<') ++count;
      else if (c == '\xDC' && s[i + 1] == '\xDC') ++count;
    }
  }
  MyDisposeHandle(&line);
  StopWait();
  return count;
}

bool ReadRuleLabel(const char* s, int32_t n, RuleLabel* label) {
  auto at = [s, n](int32_t i) { return i >= 0 && i < n ? s[i] : '\0'; };
  if (n < 5 || !BeginsWithNoCase(s, "gram#")) return false;
  int32_t j = 5;
  while (MySpace(at(j))) ++j;
  label->numStart = j;
  while (IsDigit(at(j))) ++j;
  if (j == label->numStart)
    while (j < n && !MySpace(at(j)) && !AtLineEnd(at(j)) && at(j) != '[') ++j;
  label->numEnd = j;
  while (MySpace(at(j))) ++j;
  label->afterNumber = label->end = j;
  label->ruleStart = label->ruleEnd = -1;
  if (at(j) == '[') {
    int32_t k = j + 1;
    while (IsDigit(at(k))) ++k;
    if (k > j + 1 && at(k) == ']') {
      label->ruleStart = j + 1;
      label->ruleEnd = k;
      label->end = k + 1;
    }
  }
  return true;
}

int MaintainSelectionInGrammar(int32_t at, int32_t delta) {
  GramSelStart = Shifted(GramSelStart, at, delta);
  GramSelEnd = Shifted(GramSelEnd, at, delta);
  return 1;
}

int Renumber(const char* line, int32_t linestart, int32_t* p_pos, int32_t igram, int32_t irul, int32_t* p_end,
             int* p_changed) {
  // The label is found in the window's own text, where comments still stand.
  (void)line;
  if (TEH[wGrammar] == nullptr) return 1;
  RuleRec* rule = Rule(igram, irul);
  SubgramRec* sub = Subgram(igram);
  RuleLabel label;
  {
    const GrammarText t;
    if (!ReadLabel(t, linestart, &label)) {
      const int32_t at = SkipBlanksAndComments(t, linestart);
      EditGrammar(at, 0, "gram#" + Number(igram) + "[" + Number(irul) + "] ", p_pos, p_end);
      *p_changed = 1;
      return 1;
    }
  }
  {
    const GrammarText t;
    const int64_t old = NumberIn(t, label.numStart, label.numEnd);
    if (old != igram) {
      const std::string now = Number(igram);
      const int32_t delta = static_cast<int32_t>(now.size()) - (label.numEnd - label.numStart);
      EditGrammar(label.numStart, label.numEnd - label.numStart, now, p_pos, p_end);
      *p_changed = 1;
      label.numEnd += delta;
      label.afterNumber += delta;
      if (label.ruleStart >= 0) {
        label.ruleStart += delta;
        label.ruleEnd += delta;
      }
      if (old > 0 && rule != nullptr && sub != nullptr) {
        rule->oldgramindex = static_cast<int32_t>(old);
        rule->oldrulindex = irul;
        if (sub->oldindex == 0) sub->oldindex = static_cast<int32_t>(old);
        SubgramRec* previous = Subgram(igram - 1);
        if (old == igram - 1 && previous != nullptr && previous->oldindex == 0) previous->oldindex = igram - 1;
      }
    }
  }
  const GrammarText t;
  if (label.ruleStart < 0) {
    // In front of the last separator after the number, or right after it.
    const int32_t at = label.afterNumber > label.numEnd ? label.afterNumber - 1 : label.numEnd;
    EditGrammar(at, 0, "[" + Number(irul) + "]", p_pos, p_end);
    *p_changed = 1;
    return 1;
  }
  const int64_t oldRule = NumberIn(t, label.ruleStart, label.ruleEnd);
  if (oldRule == irul) return 1;
  EditGrammar(label.ruleStart, label.ruleEnd - label.ruleStart, Number(irul), p_pos, p_end);
  *p_changed = 1;
  if (oldRule > 0 && rule != nullptr) {
    if (rule->oldgramindex == 0) rule->oldgramindex = igram;
    rule->oldrulindex = static_cast<int32_t>(oldRule);
  }
  return 1;
}

int InsertSubgramTypes() {
  if (Gram.p_subgram == nullptr || TEH[wGrammar] == nullptr) return 1;
  int32_t pos = 0, skipped = 0;
  int32_t end = GetTextLength(wGrammar);
  CStringHandle line = nullptr;
  int32_t igram = 1;
  bool typed = false;     // the current subgrammar has its type line
  bool inSection = false; // inside a time-pattern or template section
  for (;;) {
    const int32_t before = pos;
    if (ReadLine(YES, wGrammar, &pos, end, &line, &skipped) != 1) break;
    const int32_t linestart = before + skipped;
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (inSection) {
      if (BeginsWith(s, "--")) inSection = false;
      continue;
    }
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0 || std::strcmp(s, "TEMPLATES:") == 0) {
      inSection = true;
      continue;
    }
    if (FindMatchingFileNamePrefix(s) >= 0) continue;
    if (IsSubgramSeparator(s)) {
      ++igram;
      typed = false;
      continue;
    }
    const char* t = s;
    while (MySpace(*t)) ++t;
    const char* u = t;
    if (GetSubgramType(&u) >= 0) {
      while (MySpace(*u)) ++u;
      if (*u == '\0' || *u == '[') {
        typed = true;
        if (NotFoundMetronom || NotFoundNatureTime) InsertTempo(pos, &pos, &end);
        continue;
      }
    }
    if (typed) continue;
    const char* v = t;
    const bool first = BeginsWithNoCase(t, "gram#") || SkipGramProc(&v) == 1;
    const SubgramRec* sub = Subgram(igram);
    if (!first || sub == nullptr || igram > Gram.number_gram) continue;
    const int32_t type = sub->type >= 0 && sub->type < kSubgramTypes ? sub->type : 0;
    const int32_t length = GetTextLength(wGrammar);
    EditGrammar(linestart, 0, std::string(SubgramType[type]) + "\r", &pos, &end);
    // The new type line is read next, so that the tempo follows it.
    if (GetTextLength(wGrammar) > length) pos = linestart;
    else typed = true;
  }
  MyDisposeHandle(&line);
  return 1;
}

int NewIndex(int32_t* p_g, int32_t* p_r) {
  for (int32_t j = 1; j <= Gram.number_gram; ++j) {
    const SubgramRec* sub = Subgram(j);
    if (sub == nullptr) break;
    if (*p_r == 0 && sub->oldindex == *p_g) {
      *p_g = j;
      return 1;
    }
    for (int32_t k = 1; k <= sub->number_rule; ++k) {
      const RuleRec* rule = Rule(j, k);
      if (rule == nullptr) break;
      if (rule->oldgramindex == *p_g && rule->oldrulindex == *p_r) {
        *p_g = j;
        *p_r = k;
        return 1;
      }
    }
  }
  return 1;
}

int UpdateProcedureIndex(int proc, int32_t igram, int32_t irul, int32_t g, int32_t r, int mark) {
  if (TEH[wGrammar] == nullptr) return 1;
  const char* name = ProcedureName(proc);
  const std::size_t nameLength = std::strlen(name);
  if (nameLength == 0) return 1;
  // The rule's line as the compiler read it (joined where '¬' continues it, remarks
  // across lines included), and the procedure's opening bracket on it.
  int32_t open = -1, lineEnd = -1;
  if (!FindProcedureBracket(name, igram, irul, &open, &lineEnd)) return 1;
  // Between "(" and ",": the subgrammar; between "," and ")": the rule.
  int32_t comma = -1;
  {
    const GrammarText t;
    for (int32_t i = open + 1; i < lineEnd && t.At(i) != ')'; ++i)
      if (t.At(i) == ',') {
        comma = i;
        break;
      }
    if (comma < 0) return 1;
  }
  const int32_t oldLength = comma - open - 1;
  const std::string gText = Number(g, mark == 1);
  EditGrammar(open + 1, oldLength, gText, nullptr, nullptr);
  const int32_t delta = static_cast<int32_t>(gText.size()) - oldLength;
  comma += delta;
  lineEnd += delta;
  const GrammarText t;
  int32_t close = comma + 1;
  while (close < lineEnd && t.At(close) != ')') ++close;
  if (t.At(close) != ')') return 1;
  EditGrammar(comma + 1, close - comma - 1, Number(r, mark == 2), nullptr, nullptr);
  return 1;
}

int CheckGotoFailed() {
  if (Gram.p_subgram == nullptr) return 1;
  // After an error the labels that follow it were not rewritten: a label found in the
  // text may then belong to another rule, whose text must not be changed.
  const bool labelsRight = N_err == 0;
  for (int32_t i = 1; i <= Gram.number_gram; ++i) {
    const SubgramRec* sub = Subgram(i);
    if (sub == nullptr) break;
    const bool substitution = IsSubstitution(sub->type);
    for (int32_t j = 1; j <= sub->number_rule; ++j) {
      RuleRec* rule = Rule(i, j);
      if (rule == nullptr) break;
      if (rule->repeat > 0 && substitution) {
        PrintTrace("gram#%ld is ‘SUB’ or ‘SUB1’ or ‘POSLONG’ and should not contain ‘%s’.\r"_mr,
                   static_cast<long>(i), ProcedureName(kProcRepeat));
        ++N_err;
      }
      for (int proc : {kProcGoto, kProcFailed}) {
        int32_t* target_g = proc == kProcGoto ? &rule->gotogram : &rule->failedgram;
        int32_t* target_r = proc == kProcGoto ? &rule->gotorule : &rule->failedrule;
        if (*target_g < 1) continue;
        int32_t g = *target_g, r = *target_r;
        NewIndex(&g, &r);
        const char* name = ProcedureName(proc);
        int mark = 0;
        if (substitution) {
          PrintTrace("gram#%ld is ‘SUB’ or ‘SUB1’ or ‘POSLONG’ and should not contain ‘%s’.\r"_mr,
                     static_cast<long>(i), name);
          mark = 1;
        } else {
          if (g != *target_g || r != *target_r) {
            *target_g = g;
            *target_r = r;
            if (labelsRight) UpdateProcedureIndex(proc, i, j, g, r, 0);
          }
          const SubgramRec* target = g <= Gram.number_gram ? Subgram(g) : nullptr;
          if (target == nullptr) {
            PrintTrace("gram#%ld[%ld] has incorrect grammar index in ‘%s’\r"_mr, static_cast<long>(i),
                       static_cast<long>(j), name);
            mark = 1;
          } else if (IsSubstitution(target->type) && r > 0) {
            PrintTrace("gram#%ld[%ld] contains ‘%s’ addressing rule in ‘SUB’ or ‘SUB1’ or ‘POSLONG’ subgrammar.\r"_mr,
                       static_cast<long>(i), static_cast<long>(j), name);
            mark = 1;
          } else if (r > target->number_rule) {
            PrintTrace("gram#%ld[%ld] has incorrect rule index in ‘%s’\r"_mr, static_cast<long>(i),
                       static_cast<long>(j), name);
            mark = 2;
          }
        }
        if (mark == 0) continue;
        ++N_err;
        if (labelsRight) UpdateProcedureIndex(proc, i, j, g, r, mark);
      }
    }
  }
  return 1;
}
