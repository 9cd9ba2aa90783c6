#include "scripts/recording.h"

#include "core/return_code.h"
#include "scripts/execution.h"

int TypeScript;

void InitRecordingGlobals() { TypeScript = 0; }

int RecordVrefInScript(const plat::FSSpec&) {
  // The folder instructions are recorded once the script instruction table exists.
  return OK;
}

int StartCount() {
  // The item counter comes with script recording.
  return 1;
}

int StopCount(int /*mode*/) { return 1; }
