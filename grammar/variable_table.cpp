#include "grammar/variable_table.h"

int Jvar;
Hdl<int32_t> p_VarStatus;

void InitVariableTable() {
  Jvar = 0;
  p_VarStatus = nullptr;
}
