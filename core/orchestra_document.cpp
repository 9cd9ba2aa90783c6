#include "core/orchestra_document.h"

#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/window_table.h"
#include "core/windows.h"

int LoadMIDIorchestra(int16_t refnum, int open) {
  // The orchestra's reader joins with its writer; until then the programs in force
  // stay, and the name is kept so that the project still names it.
  if (!open) CloseMe(&refnum);
  return TellNotLoaded(wMIDIorchestra, FileName[wMIDIorchestra]);
}
