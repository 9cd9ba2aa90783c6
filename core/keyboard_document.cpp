#include "core/keyboard_document.h"

#include "core/file_access.h"

int LoadKeyboard(int16_t refnum) {
  // The keyboard document's reader is not built yet: nothing is read.
  CloseMe(&refnum);
  return 0;
}
