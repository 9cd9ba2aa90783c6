#include "grammar/print_result.h"

#include "core/return_code.h"

int PrintResult(int /*display*/, int /*w*/, int /*expand*/, int /*arrow*/, TokenArray* /*pp_item*/) {
  // Printed through the item printer.
  return OK;
}
