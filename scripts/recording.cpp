#include "scripts/recording.h"

#include "core/return_code.h"
#include "scripts/execution.h"

int RecordVrefInScript(const plat::FSSpec&) {
  // The folder instructions are recorded once the script instruction table exists.
  return OK;
}
