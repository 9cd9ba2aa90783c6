/*
 * Finds the user's preferences folder and the start-up settings in it. GetStartupSettingsSpec ties
 * the rest together: it looks in the preferences folder, then tries CopyStartupSettings and looks
 * again, and at last names the file in the application's folder.
 */
#include "core/preferences_folder.h"

#include <string>

#include "core/special_files.h"

namespace {

const char kStartupSettings[] = "-se.startup";

// 0 when spec names a file (not a folder), following a link.
int IsPlainFile(plat::FSSpec* spec) {
  bool folder = false;
  const int err = plat::ResolveAliasFile(spec, &folder);
  if (err != 0) return err;
  return folder ? plat::paramErr : 0;
}

}  // namespace

int FindQMPrefsFolder(plat::FSSpec* spec) {
  if (spec == nullptr) return plat::paramErr;
  int16_t vref = 0;
  int32_t dir = 0;
  const int err = plat::QuelmorPreferencesFolder(true, &vref, &dir);
  if (err != 0) return err;
  return plat::FSMakeFSSpec(vref, dir, "", spec);
}

int GetFolderID(const plat::FSSpec* spec, int32_t* p_folderid) {
  if (spec == nullptr || p_folderid == nullptr) return plat::paramErr;
  *p_folderid = 0;
  const std::string path = plat::SpecPath(*spec);
  if (path.empty()) return plat::dirNFErr;
  *p_folderid = plat::FolderID(path);
  // An id of 0 stands for no folder, so it is turned into an error.
  return *p_folderid != 0 ? 0 : plat::dirNFErr;
}

int FindFileInPrefsFolder(plat::FSSpec* spec, const char* name) {
  if (spec == nullptr || name == nullptr || name[0] == '\0') return plat::paramErr;
  int16_t vref = 0;
  int32_t dir = 0;
  int err = plat::QuelmorPreferencesFolder(false, &vref, &dir);
  if (err != 0) return err;
  err = plat::FSMakeFSSpec(vref, dir, name, spec);
  if (err != 0) return err;
  return IsPlainFile(spec);
}

int CopyStartupSettings() {
  plat::FSSpec source;
  if (plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupSettings, &source) != 0 || IsPlainFile(&source) != 0) return 0;
  plat::FSSpec folder;
  if (FindQMPrefsFolder(&folder) != 0) return 0;
  int32_t dir = 0;
  if (GetFolderID(&folder, &dir) != 0) return 0;
  plat::FSSpec destination;
  const int err = plat::FSMakeFSSpec(folder.vRefNum, dir, kStartupSettings, &destination);
  // A destination that already exists counts as success and is not overwritten, which keeps the
  // user's own settings.
  if (err == 0) return 1;
  // Only fnfErr, a valid place with no file yet, allows the copy.
  if (err != plat::fnfErr) return 0;
  return CopyFile(&source, &destination) == 0 ? 1 : 0;
}

int GetStartupSettingsSpec(plat::FSSpec* spec) {
  if (spec == nullptr) return plat::paramErr;
  if (FindFileInPrefsFolder(spec, kStartupSettings) == 0) return 0;
  // The second look-up is needed to fill spec, since the copy reports only success or failure.
  if (CopyStartupSettings() && FindFileInPrefsFolder(spec, kStartupSettings) == 0) return 0;
  const int err = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupSettings, spec);
  // fnfErr is accepted because the spec still names a file that can be written.
  return err == plat::fnfErr ? 0 : err;
}
