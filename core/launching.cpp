#include "core/launching.h"

int CallUser(int beeps) {
  (void)beeps;
  // A headless process is always "in front": its prompts reach the responder.
  return 1;
}
