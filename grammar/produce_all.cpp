#include "grammar/produce_all.h"

#include "core/return_code.h"

int ProduceAll(GramRec* /*p_gram*/, TokenArray* /*pp_buffer*/, int /*templates*/) {
  // The enumeration with its stacks and repetition file joins here; until then
  // there is nothing to enumerate and nothing is printed.
  return OK;
}
