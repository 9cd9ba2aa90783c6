#include "core/orchestra_document.h"

#include "core/file_access.h"

int LoadMIDIorchestra(int16_t refnum, int open) {
  // The orchestra's reader is not built yet: nothing is read.
  if (!open) CloseMe(&refnum);
  return 0;
}
