#include "core/time_base_document.h"

#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/window_table.h"
#include "core/windows.h"

int LoadTimeBase(int16_t refnum) {
  // The time base document's reader joins with the tick cycles; until then the
  // cycles in force stay, and the name is kept so that the project still names it.
  CloseMe(&refnum);
  return TellNotLoaded(wTimeBase, FileName[wTimeBase]);
}
