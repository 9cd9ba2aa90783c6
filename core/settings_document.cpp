#include "core/settings_document.h"

#include <cstdio>

#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/special_files.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

const char kStartupSettings[] = "-se.startup";

}  // namespace

int FindFileInPrefsFolder(plat::FSSpec* spec, const char* name) {
  if (spec == nullptr || name == nullptr) return plat::paramErr;
  int16_t vref = 0;
  int32_t dir = 0;
  int err = plat::QuelmorPreferencesFolder(false, &vref, &dir);
  if (err != 0) return err;
  err = plat::FSMakeFSSpec(vref, dir, name, spec);
  if (err != 0) return err;
  bool folder = false;
  err = plat::ResolveAliasFile(spec, &folder);
  if (err != 0) return err;
  return folder ? plat::fnfErr : 0;
}

int GetStartupSettingsSpec(plat::FSSpec* spec) {
  if (FindFileInPrefsFolder(spec, kStartupSettings) == 0) return 0;
  const int err = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupSettings, spec);
  return err == plat::fnfErr ? 0 : err;
}

int LoadSettings(int /*anytype*/, int /*applysizes*/, int startup, int /*tellothers*/, int* out) {
  if (out != nullptr) *out = 0;
  plat::FSSpec spec;
  int err = 0;
  if (startup) err = GetStartupSettingsSpec(&spec);
  else err = MakeNamedFileSpec(TheVRefNum[wSettings], WindowParID[wSettings], FileName[wSettings], &spec);
  const char* name = startup ? kStartupSettings : FileName[wSettings];
  char line[kMessageSize];
  bool folder = false;
  if (err == 0) err = plat::ResolveAliasFile(&spec, &folder);
  if (err != 0 || folder) {
    std::snprintf(line, sizeof line, "Can't find ‘%s’ setting file..."_mr, name);
    ShowMessage(1, wMessage, line);
    return 0;
  }
  // The reader of the settings items is not part of this build: nothing is changed.
  if (!startup) return TellNotLoaded(wSettings, name);
  std::snprintf(line, sizeof line, "This version can't read the settings document ‘%s’ yet: the settings stay as they are"_mr,
                name);
  Alert1(line);
  return 0;
}
