#include "app/compile_check.h"

#include "core/return_code.h"

int CompileCheck() {
  // The compilers are called from here once the grammar compiler exists; until then
  // what is compiled stays as it is.
  return OK;
}
