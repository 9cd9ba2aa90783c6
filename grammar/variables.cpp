/*
 * Keeps variable names and their status bits in two parallel tables under one index.
 * GetVariableSpace releases the old pair before building an empty one. ResetVariables masks bits
 * but leaves names and indexes alone, so tokens that hold an index keep their meaning.
 */
#include "grammar/variables.h"

#include "core/messages.h"
#include "grammar/compiled_grammar.h"

CStringTable p_Var;
Hdl<int32_t> p_VarStatus;
int32_t MaxVar;
int32_t Jvar;

// Sets the handles to null without freeing them; a live table has to go through
// ReleaseVariableSpace instead, or its memory is lost.
void InitVariableGlobals() {
  p_Var = nullptr;
  p_VarStatus = nullptr;
  MaxVar = Jvar = 0;
}

ReturnCode GetVariableSpace() {
  ReleaseVariableSpace();
  MaxVar = kInitialMaxVar;
  p_Var = GiveSpaceFor<CStringHandle>(MaxVar);
  if (p_Var == nullptr) return ABORT;
  for (int32_t i = 0; i < MaxVar; ++i) (*p_Var)[i] = nullptr;
  p_VarStatus = GiveSpaceFor<int32_t>(MaxVar);
  if (p_VarStatus == nullptr) return ABORT;
  for (int32_t i = 0; i < MaxVar; ++i) (*p_VarStatus)[i] = 0;
  return OK;
}

ReturnCode ReleaseVariableSpace() {
  if (p_Var != nullptr) {
    // Only the entries in use hold names; slots past Jvar may never have been set.
    const int32_t slots = HandleCount(p_Var);
    const int32_t last = Jvar < slots - 1 ? Jvar : slots - 1;
    for (int32_t i = 0; i <= last; ++i) MyDisposeHandle(&(*p_Var)[i]);
    MyDisposeHandle(&p_Var);
  }
  MyDisposeHandle(&p_VarStatus);
  MaxVar = Jvar = 0;
  // Compiled tokens refer to variables by index, so they mean nothing once the table is gone.
  CompiledGr = CompiledGl = 0;
  return OK;
}

ReturnCode ResetVariables(int mode) {
  if (p_VarStatus == nullptr) return OK;
  if (p_Var == nullptr) {
    if (Beta) Alert1("Err. ResetVariables(). p_Var = NULL");
    return ABORT;
  }
  int32_t keep;
  switch (mode) {
    // A status of 5 (1 + 4) becomes 4 here, since 5 & 12 = 4; mode 12 would leave 1, since 5 & 3 =
    // 1.
    case 0: keep = kVarInGlossary | kVarInGlossaryRight; break;
    case 12: keep = kVarInLeftArg | kVarInRightArg; break;
    default: return 0;
  }
  const int32_t slots = HandleCount(p_VarStatus);
  for (int32_t i = 1; i < slots; ++i) (*p_VarStatus)[i] &= keep;
  return OK;
}

int32_t FindVariable(const char* name) {
  if (p_Var == nullptr || name == nullptr || name[0] == '\0') return 0;
  const int32_t slots = HandleCount(p_Var);
  for (int32_t i = 1; i <= Jvar && i < slots; ++i)
    if ((*p_Var)[i] != nullptr && Mystrcmp((*p_Var)[i], name) == 0) return i;
  return 0;
}

int NeedGlossary(Hdl<int32_t> item) {
  constexpr int32_t kVariableToken = 4;   // T4
  if (item == nullptr) return 0;
  const int32_t words = HandleCount(item);
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t code = (*item)[i];
    const int32_t b = (*item)[i + 1];
    if (code == -1 && b == -1) return 0;
    if (code != kVariableToken) continue;
    // An index outside the table ends the whole scan with 0, even if a later pair names a glossary
    // variable.
    if (b > Jvar || p_VarStatus == nullptr || b < 0 || b >= HandleCount(p_VarStatus)) {
      if (Beta) Alert1("Err. NeedGlossary(). p > Jvar || p_VarStatus == NULL");
      return 0;
    }
    if ((*p_VarStatus)[b] & kVarInGlossary) return 1;
  }
  return 0;
}
