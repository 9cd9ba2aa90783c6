#include "core/midi_driver_settings.h"

#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/settings_document.h"
#include "core/special_files.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

const char kStartupDriverSettings[] = "-md.startup";

}  // namespace

int GetMidiDriverStartupSpec(plat::FSSpec* spec, int creating) {
  const int err = FindFileInPrefsFolder(spec, kStartupDriverSettings);
  if (err == 0 || (creating && err == plat::fnfErr)) return err;
  const int here = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupDriverSettings, spec);
  if (here != 0) return here;
  bool folder = false;
  const int resolved = plat::ResolveAliasFile(spec, &folder);
  if (resolved != 0) return resolved;
  return folder ? plat::fnfErr : 0;
}

int LoadMidiDriverStartup() {
  plat::FSSpec spec;
  if (GetMidiDriverStartupSpec(&spec, 0) != 0) return 0;
  // The driver reads its block of the document once it is part of this build.
  Alert1("This version can't read the MIDI driver settings ‘-md.startup’ yet: the driver keeps its defaults"_mr);
  return 0;
}

int LoadLinkedMidiDriverSettings(int w) {
  if (!IsWindowIndex(w)) return 0;
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wBuffer, name)) return 0;
  plat::FSSpec spec;
  if (MakeNamedFileSpec(TheVRefNum[w], WindowParID[w], name, &spec) != 0) return 0;
  // The reader of the driver's block joins with the driver settings dialog.
  return TellNotLoaded(wBuffer, name);
}
