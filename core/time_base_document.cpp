#include "core/time_base_document.h"

#include "core/file_access.h"

int LoadTimeBase(int16_t refnum) {
  // The time base document's reader is not built yet: nothing is read.
  CloseMe(&refnum);
  return 0;
}
