#include "core/midi_driver_settings.h"

#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"

int LoadLinkedMidiDriverSettings(int w) {
  if (!IsWindowIndex(w)) return 0;
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wBuffer, name)) return 0;
  plat::FSSpec spec;
  if (MakeNamedFileSpec(TheVRefNum[w], WindowParID[w], name, &spec) != 0) return 0;
  // The reader of the driver's block joins with the driver settings dialog.
  return TellNotLoaded(wBuffer, name);
}
