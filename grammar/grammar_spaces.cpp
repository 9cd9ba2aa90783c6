#include "grammar/grammar_spaces.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/flags.h"
#include "grammar/variables.h"
#include "scripts/script_lines.h"

namespace {

// ---- Reading the Grammar window -----------------------------------------------
// The joining line reader of the editing services is not in this build yet; this
// is the same reading with comments dropped and continuation lines joined, kept
// private to the pre-scan until that reader replaces it.

constexpr char kContinuation = static_cast<char>(0xC2);   // '¬' before a return

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u == 0 || u == 10 || u == 13) return false;
  return u == 0xCA || u == 16 || std::isspace(u);
}

// Typographic dashes, quotes and the middle dot read as their plain forms.
char Filter(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 208: case 209: return '-';
    case 210: case 211: return '"';
    case 212: case 213: return '\'';
    case 225: return static_cast<char>(165);
    default: return c;
  }
}

// One logical line of window w from *p_pos (before end) into a new block in *p_line,
// the previous block released first. 1, 0 at the end of the text, ABORT.
int ReadJoinedLine(int w, int32_t* p_pos, int32_t end, CStringHandle* p_line) {
  MyDisposeHandle(p_line);
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return ABORT;
  const char* text = WindowTextHandle(TEH[w]);
  const int32_t length = GetTextHandleLength(TEH[w]);
  if (end > length) end = length;
  int32_t pos = *p_pos;
  if (pos >= end) return 0;
  while (pos < end && (IsBlank(text[pos]) || text[pos] == '\n')) ++pos;
  const int32_t s = pos;
  int32_t e = s;
  while (e < end) {
    const char c = text[e];
    if (c == '/' && e + 1 < end && text[e + 1] == '*') {
      e += 2;
      while (e < end && !(text[e] == '*' && e + 1 < end && text[e + 1] == '/')) ++e;
      if (e >= end) break;
      e += 2;
      continue;
    }
    if (c == '\r' && !(e > s && text[e - 1] == kContinuation)) break;
    if (c == '\0') break;
    ++e;
  }
  std::string line;
  const bool commentLine = e - s >= 2 && text[s] == '/' && text[s + 1] == '/';
  if (!commentLine) {
    for (int32_t i = s; i < e; ++i) {
      const char c = text[i];
      if (c == '/' && i + 1 < e && text[i + 1] == '*') {
        i += 2;
        while (i < e && !(text[i] == '*' && i + 1 < e && text[i + 1] == '/')) ++i;
        ++i;   // onto the '/' of the closing mark
        continue;
      }
      if (c == kContinuation && i + 1 < e && text[i + 1] == '\r') {
        line += "  ";
        ++i;
        continue;
      }
      if (c == '\r') continue;
      line += Filter(c);
    }
    while (!line.empty() && (IsBlank(line.back()) || line.back() == '\n')) line.pop_back();
  }
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(line.size() + 1)));
  if (h == nullptr) return ABORT;
  std::memcpy(*h, line.c_str(), line.size() + 1);
  *p_line = h;
  *p_pos = e + 1;
  return 1;
}

// ---- Pre-scan -------------------------------------------------------------------

bool BeginsWith(const char* line, const char* prefix) {
  return prefix[0] != '\0' && std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// A linked-document header line: it begins with one of the document name prefixes.
bool IsHeaderLine(const char* line) {
  for (int w = 0; w < WMAX; ++w)
    if (BeginsWith(line, FilePrefix[w])) return true;
  return false;
}

bool IsSeparator(const char* line) {
  const std::size_t n = std::strlen(line);
  if (n == 0 || line[0] != '-' || line[n - 1] != '-') return false;
  return std::strstr(line, "<->") == nullptr && std::strstr(line, "-->") == nullptr &&
         std::strstr(line, "<--") == nullptr;
}

// Counts subgrammars and rules of the Grammar window: an upper bound of both, since
// procedure, type and INIT: lines count as rules. *p_subgrams gets the count.
int PrescanGrammar(int32_t* p_subgrams) {
  int32_t i = 1, r = 0;
  int32_t pos = 0;
  const int32_t end = GetTextHandleLength(TEH[wGrammar]);
  CStringHandle line = nullptr;
  bool skipSection = false;
  int result;
  while ((result = ReadJoinedLine(wGrammar, &pos, end, &line)) == 1) {
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (skipSection) {
      if (BeginsWith(s, "--")) skipSection = false;
      continue;
    }
    if (i == 1 && r == 0 && IsHeaderLine(s)) continue;
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0 || std::strcmp(s, "TEMPLATES:") == 0) {
      skipSection = true;
      continue;
    }
    if (IsSeparator(s)) {
      if (r > MaxRul) MaxRul = r;
      ++i;
      r = 0;
      continue;
    }
    ++r;
  }
  MyDisposeHandle(&line);
  if (result == ABORT) return ABORT;
  if (r > MaxRul) MaxRul = r;
  *p_subgrams = i;
  return OK;
}

// ---- Release --------------------------------------------------------------------

void ReleaseContext(Hdl<RemoteContext>* p_context) {
  if (*p_context == nullptr) return;
  if (MyGetHandleSize(*p_context) >= static_cast<Size>(sizeof(RemoteContext)))
    MyDisposeHandle(&(**p_context)->p_context);
  MyDisposeHandle(p_context);
}

// Frees a flag list. An element naming a flag outside the table is taken for a
// damaged list: the rest of it is left alone.
void ReleaseFlagList(Hdl<FlagOp>* p_list) {
  Hdl<FlagOp> op = *p_list;
  *p_list = nullptr;
  while (op != nullptr) {
    if (MyGetHandleSize(op) < static_cast<Size>(sizeof(FlagOp))) break;   // not a live element
    if ((*op)->flag < 0 || (*op)->flag > Jflag) {
      if (Beta) Alert1("Err. ReleaseGrammarSpace(). Incorrect flag index");
      break;
    }
    Hdl<FlagOp> next = (*op)->next;
    MyDisposeHandle(&op);
    op = next;
  }
}

void ReleaseRule(RuleRec* rule) {
  ReleaseContext(&rule->p_leftcontext);
  ReleaseContext(&rule->p_rightcontext);
  MyDisposeHandle(&rule->p_leftarg);
  MyDisposeHandle(&rule->p_rightarg);
  ReleaseFlagList(&rule->p_leftflag);
  ReleaseFlagList(&rule->p_rightflag);
}

// Frees every rule table of a grammar and its subgrammar table.
void ReleaseSubgrams(GramRec* gram) {
  if (gram->p_subgram == nullptr) return;
  const int32_t subgrams = HandleCount(gram->p_subgram);
  for (int32_t i = 1; i < subgrams; ++i) {
    Hdl<RuleRec>& rules = (*gram->p_subgram)[i].p_rule;
    if (rules == nullptr) continue;
    // Spare records past number_rule are zeroed: releasing them costs nothing.
    const int32_t count = HandleCount(rules);
    for (int32_t j = 0; j < count; ++j) ReleaseRule(&(*rules)[j]);
    MyDisposeHandle(&rules);
  }
  MyDisposeHandle(&gram->p_subgram);
}

}  // namespace

int GetGrammarSpace() {
  if (!CheckEmergency()) return ABORT;
  if (p_Var == nullptr && GetVariableSpace() != OK) return ABORT;
  if (p_Flagname == nullptr && GetFlagSpace() != OK) return ABORT;
  if (p_Script == nullptr && GetScriptSpace() != OK) return ABORT;
  // A table left from an earlier call would be lost under the new one.
  ReleaseSubgrams(&Gram);
  Gram.number_gram = 0;
  MaxGram = 0;
  int32_t subgrams = 1;
  if (PrescanGrammar(&subgrams) != OK) return ABORT;
  if (!CheckEmergency()) return ABORT;
  Gram.p_subgram = GiveSpaceFor<SubgramRec>(static_cast<int64_t>(subgrams) + 1);
  if (Gram.p_subgram == nullptr) return ABORT;
  for (int32_t i = 0; i <= subgrams; ++i) (*Gram.p_subgram)[i] = SubgramRec{};
  MaxGram = subgrams;
  return OK;
}

int ReleaseGrammarSpace() {
  ReleaseSubgrams(&Gram);
  MyDisposeHandle(&p_InitScriptLine);
  N_err = 0;
  MaxRul = 0;
  Gram.number_gram = 0;
  MaxGram = 0;
  Gram.truegrammar = Gram.hastemplates = Gram.hasprocedures = 0;
  CompiledGr = 0;
  VoksInGrammar = 0;
  InitThere = 0;
  FirstTime = 0;
  return ReleaseFlagSpace();
}

int ReleaseGlossarySpace() {
  if (GlossGram.p_subgram != nullptr) {
    if (HandleCount(GlossGram.p_subgram) < 2) {
      if (Beta) Alert1("Err. ReleaseGlossarySpace()");
      return ABORT;
    }
    ReleaseSubgrams(&GlossGram);
  }
  GlossGram.number_gram = 0;
  ResetVariables(12);
  CompiledGl = 0;
  return OK;
}
