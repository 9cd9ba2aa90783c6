#include "core/settings_document.h"

#include <cstdio>

#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/special_files.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

constexpr const char* kStartupSettings = "-se.startup";

// The start-up settings: in the Quelmor preferences folder, else in the application's.
bool FindStartupSettings(plat::FSSpec* spec) {
  int16_t vref = 0;
  int32_t dir = 0;
  if (plat::QuelmorPreferencesFolder(false, &vref, &dir) == 0 && plat::FSMakeFSSpec(vref, dir, kStartupSettings, spec) == 0)
    return true;
  return plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupSettings, spec) == 0;
}

}  // namespace

int LoadSettings(int /*anytype*/, int /*applysizes*/, int startup, int /*tellothers*/, int* p_out) {
  if (p_out != nullptr) *p_out = 0;
  const char* name = startup ? kStartupSettings : FileName[wSettings];
  plat::FSSpec spec;
  const bool there = startup ? FindStartupSettings(&spec)
                             : MakeNamedFileSpec(TheVRefNum[wSettings], WindowParID[wSettings], name, &spec) == 0;
  if (!there) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't find ‘%s’ setting file..."_mr, name);
    ShowMessage(1, wMessage, line);
    return 0;
  }
  // The reader of the settings joins with their writer; until then the settings in
  // force stay, and the Start string window keeps its text.
  return TellNotLoaded(wSettings, name);
}
