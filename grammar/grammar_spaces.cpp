#include "grammar/grammar_spaces.h"

#include <cstring>

#include "core/file_types.h"
#include "core/messages.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/flags.h"
#include "grammar/rule_syntax.h"
#include "grammar/variables.h"
#include "scripts/script_lines.h"

namespace {

// ---- Pre-scan -------------------------------------------------------------------

bool BeginsWith(const char* line, const char* prefix) {
  return prefix[0] != '\0' && std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Counts subgrammars and rules of the Grammar window: an upper bound of both, since
// procedure, type and INIT: lines count as rules. *p_subgrams gets the count.
ReturnCode PrescanGrammar(int32_t* p_subgrams) {
  int32_t i = 1, r = 0;
  int32_t pos = 0, skipped = 0;
  const int32_t end = GetTextLength(wGrammar);
  CStringHandle line = nullptr;
  bool skipSection = false;
  int result;
  // The compiler's own reading, so that both count the same lines.
  while ((result = ReadLine(YES, wGrammar, &pos, end, &line, &skipped)) == 1) {
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (skipSection) {
      if (BeginsWith(s, "--")) skipSection = false;
      continue;
    }
    if (i == 1 && r == 0 && FindMatchingFileNamePrefix(s) >= 0) continue;
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0 || std::strcmp(s, "TEMPLATES:") == 0) {
      skipSection = true;
      continue;
    }
    if (IsSubgramSeparator(s)) {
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

ReturnCode GetGrammarSpace() {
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

ReturnCode ReleaseGrammarSpace() {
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

ReturnCode ReleaseGlossarySpace() {
  int result = OK;
  if (GlossGram.p_subgram != nullptr) {
    if (HandleCount(GlossGram.p_subgram) < 2) {
      // A table without room for its subgrammar holds nothing that can be trusted:
      // it goes, so that the next release (a project reset tried again) succeeds.
      if (Beta) Alert1("Err. ReleaseGlossarySpace()");
      MyDisposeHandle(&GlossGram.p_subgram);
      result = ABORT;
    } else {
      ReleaseSubgrams(&GlossGram);
    }
  }
  GlossGram.number_gram = 0;
  ResetVariables(12);
  CompiledGl = 0;
  return result;
}
