#include "soundobjects/prototypes_document.h"

#include "core/messages.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "soundobjects/prototype_store.h"

int LoadObjectPrototypes(int /*needalphabet*/, int keepname) {
  if (SaveCheck(wPrototypes) == ABORT) return 0;
  CompiledCsObjects = 0;
  if (!keepname) FileName[wPrototypes][0] = '\0';
  // The document's reader joins with its writer; until then nothing can be read, and
  // the user who asked for it hears so: what needed the prototypes stops, and fails.
  if (keepname) {
    const char* line = "This version can't read the sound-object prototypes document yet";
    Alert1(line);
    TellFailure(line);
  }
  return 0;
}
