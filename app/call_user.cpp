#include "app/call_user.h"

int CallUser(int) {
  // A headless session is always in front: its prompts go to the responder.
  return 1;
}
