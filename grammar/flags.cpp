#include "grammar/flags.h"

#include "grammar/compiled_grammar.h"

CStringTable p_Flagname;
Hdl<int32_t> p_Flag;
int16_t MaxFlag;
int32_t Jflag;

void InitFlagGlobals() {
  p_Flagname = nullptr;
  p_Flag = nullptr;
  MaxFlag = 0;
  Jflag = 0;
}

int GetFlagSpace() {
  ReleaseFlagSpace();
  MaxFlag = kInitialMaxFlag;
  p_Flagname = GiveSpaceFor<CStringHandle>(MaxFlag);
  if (p_Flagname == nullptr) return ABORT;
  for (int i = 0; i < MaxFlag; ++i) (*p_Flagname)[i] = nullptr;
  p_Flag = GiveSpaceFor<int32_t>(MaxFlag);
  if (p_Flag == nullptr) return ABORT;
  for (int i = 0; i < MaxFlag; ++i) (*p_Flag)[i] = 0;
  return OK;
}

int ReleaseFlagSpace() {
  if (p_Flagname != nullptr) {
    const int32_t slots = HandleCount(p_Flagname);
    const int32_t last = Jflag < slots - 1 ? Jflag : slots - 1;
    for (int32_t i = 1; i <= last; ++i) MyDisposeHandle(&(*p_Flagname)[i]);
    MyDisposeHandle(&p_Flagname);
  }
  MyDisposeHandle(&p_Flag);
  MaxFlag = 0;
  Jflag = 0;
  CompiledGr = 0;
  return OK;
}
