#include "timing/play_pipeline.h"

#include "app/run_state.h"
#include "core/return_code.h"

int PlayBuffer(TokenArray* pp_item, int /*displayonly*/) {
  if (SoundOn) return 0;
  // The expansion, time-setting and performance join here; until then an item has
  // nothing to be performed with.
  if (pp_item == nullptr || *pp_item == nullptr) return OK;
  return OK;
}
