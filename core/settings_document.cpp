#include "core/settings_document.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/document_io.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_fields.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/windows.h"

int Port;
int Portbit;

void InitSettingsDocumentGlobals() {
  Port = 1;
  Portbit = 0;
}

namespace {

const char kStartupSettings[] = "-se.startup";
constexpr int kSettingsFileType = 9;

void Tell(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  ShowMessage(1, wMessage, line);
}

// The alert, and the failure of the running command (start-up has none: a start-up
// file that does not read leaves the session going with the settings it has).
void AlertAndFail(const char* format, const char* name, bool fails = true) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
  if (fails) TellFailure(line);
}

// The Start string window's text as HTML between its two tags.
ReturnCode WriteStartString(int16_t refnum) {
  const int html = IsHTML[wStartString];
  IsHTML[wStartString] = 1;
  int r = NoReturnWriteToFile("<HTML>", refnum);
  if (r == OK && GetTextLength(wStartString) > 0) r = WriteFile(0, 0, refnum, wStartString, GetTextLength(wStartString));
  if (r == OK) r = NoReturnWriteToFile("</HTML>", refnum);
  IsHTML[wStartString] = html;
  return r;
}

// The whole document. OK, or the failing step's result.
ReturnCode WriteSettingsDocument(int16_t refnum, const plat::FSSpec& spec) {
  GetValues(1);   // the boxes the user clicked
  GetSeed();      // a seed the dialog refuses is told, and the one in force is saved
  SettingsFields f;
  CollectSettings(&f);
  int r = WriteHeader(wSettings, refnum, spec);
  if (r == OK) r = WriteSettingsLines(f, refnum);
  if (r == OK) r = WriteStartString(refnum);
  if (r == OK) r = EndWrittenFile(refnum);
  return r == OK ? OK : ABORT;
}

// Opens for the save into the existing file spec names; a start-up document that is
// not there yet is made in the preferences folder. 1 with *refnum; 0 (told).
int OpenInPlace(int startup, FileNameBuffer& name, plat::FSSpec* spec, int16_t* refnum) {
  plat::FSSpec target = *spec;
  bool folder = false;
  int err = plat::ResolveAliasFile(&target, &folder);
  std::string tried;   // where the start-up document was to be made, when not at spec
  if (err == plat::fnfErr && startup) {
    plat::FSSpec prefs;
    int32_t dir = 0;
    err = FindQMPrefsFolder(&prefs);
    if (err == 0) err = GetFolderID(&prefs, &dir);
    if (err == 0) err = plat::FSMakeFSSpec(prefs.vRefNum, dir, kStartupSettings, spec);
    else tried = plat::QuelmorPreferencesPath() + "/" + kStartupSettings;
  }
  if (err == plat::fnfErr) {
    // A start-up document not there yet is made in the folder found above, with the same safe save.
    FileDialogReply reply;
    NSWInitReply(&reply);
    reply.spec = *spec;
    if (CreateFile(wSettings, wSettings, kSettingsFileType, name, &reply, refnum) == OK) return 1;
    err = LastOSError != 0 ? LastOSError : plat::ioErr;
  } else if (err == 0 && !folder) {
    err = OpenForSafeSave(wSettings, spec, refnum);
    if (err == 0) return 1;
  } else if (err == 0) {
    err = plat::paramErr;
  }
  if (startup) Alert1("Could not open startup settings file -se.startup.");
  else AlertAndFail("Error opening ‘%s’"_mr, name);
  TellFileFailure("Can't save", tried.empty() ? plat::SpecPath(*spec) : tried, err);
  return 0;
}

}  // namespace

int SaveSettings(int startup, int inplace, FileNameBuffer& name, plat::FSSpec* spec) {
  if (ScriptExecOn) return 1;
  if (spec == nullptr) return 0;
  if (name[0] == '\0') {
    GetDefaultFileName(wSettings, name);
    std::snprintf(spec->name, sizeof spec->name, "%s", name);
  }
  FileDialogReply reply;
  NSWInitReply(&reply);
  int16_t refnum = -1;
  if (inplace) {
    if (!OpenInPlace(startup, name, spec, &refnum)) return 0;
  } else {
    if (NewFile(wSettings, kSettingsFileType, name, &reply) != 1) return 0;
    LastOSError = 0;
    const int r = CreateFile(wSettings, wSettings, kSettingsFileType, name, &reply, &refnum);
    *spec = reply.spec;
    if (r != OK) {
      AlertAndFail("Error creating ‘%s’"_mr, name);
      NSWCleanupReply(&reply);
      return 0;
    }
  }
  ++SaveOn;
  Tell("Saving ‘%s’..."_mr, name);
  LastOSError = 0;
  int r = WriteSettingsDocument(refnum, *spec);
  r = FinishSave(wSettings, r, &refnum, spec);
  --SaveOn;
  if (r != OK) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error saving ‘%s’"_mr, NameInMessage(name).c_str());
    Alert1(line);
    NSWCleanupReply(&reply);
    return 0;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  Dirty[wSettings] = 0;
  if (!startup) {
    Created[wSettings] = 1;
    std::snprintf(FileName[wSettings], sizeof FileName[wSettings], "%s", name);
    TheVRefNum[wSettings] = spec->vRefNum;
    WindowParID[wSettings] = spec->parID;
    SetName(wSettings, 1, 1);
  }
  HideMessageWindow();
  return 1;
}

namespace {

// The settings just read take effect, with the start string that follows them. 1, or
// ClearWindow's result (nothing taken), or 0 with *p_failed when the start string
// could not be read (nothing taken either).
ReturnCode TakeSettings(int16_t refnum, int32_t pos, const SettingsFields& f, const SettingsReading& r, int startup,
                 int applysizes, bool* p_failed) {
  const std::string before = WindowText(wStartString);
  const int html = IsHTML[wStartString];
  const int cleared = ClearWindow(0, wStartString);
  if (cleared != 1) return cleared;
  if (r.startString) {
    plat::SetFPos(refnum, plat::fsFromStart, pos);
    if (ReadFile(wStartString, refnum) != OK) {
      if (TEH[wStartString] != nullptr) TEH[wStartString]->SetText(before);
      IsHTML[wStartString] = html;
      *p_failed = true;
      return 0;
    }
    // The HTML was the document's way of holding the text, not the window's format.
    IsHTML[wStartString] = html;
  }
  ApplySettings(f, r, startup, applysizes);
  Dirty[wStartString] = 0;
  if (TEH[wStartString] != nullptr) TEH[wStartString]->ResetModificationCount();
  return 1;
}

}  // namespace

ReturnCode LoadSettings(int anytype, int applysizes, int startup, int tellothers, int* out) {
  if (out != nullptr) *out = 0;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", startup ? kStartupSettings : FileName[wSettings]);
  plat::FSSpec spec;
  int err = 0;
  if (startup) err = GetStartupSettingsSpec(&spec);
  else if (name[0] == '\0') err = plat::fnfErr;
  else err = MakeNamedFileSpec(TheVRefNum[wSettings], WindowParID[wSettings], name, &spec);
  int16_t refnum = -1;
  if (err == 0) err = MyOpen(&spec, plat::fsRdPerm, &refnum);
  if (err != 0) {
    // A name refused (and told) is not offered for locating: nothing outside the folder is read.
    if (startup || err == plat::bdNamErr) {
      Tell("Can't find ‘%s’ setting file..."_mr, name);
      return 0;
    }
    const int located = CheckFileName(wSettings, name, &spec, &refnum, anytype ? 0 : kSettingsFileType, 1);
    if (located != 1) {
      Tell("Can't find ‘%s’ setting file..."_mr, name);
      return located;
    }
  }
  Created[wSettings] = 0;
  Dirty[wSettings] = 0;
  ++LoadOn;
  SettingsFields f;
  CollectSettings(&f);
  SettingsReading r;
  int32_t pos = 0;
  const SettingsRead read = ReadSettingsLines(refnum, &pos, name, &f, &r);
  int result = 0;
  if (read == SettingsRead::Read) {
    bool failed = false;
    result = TakeSettings(refnum, pos, f, r, startup, applysizes, &failed);
    if (failed) AlertAndFail("Error reading ‘%s’ settings file…"_mr, name, !startup);
  } else if (read == SettingsRead::Failed) {
    AlertAndFail("Error reading ‘%s’ settings file…"_mr, name, !startup);
  }
  if (CloseMe(&refnum) != 0) {
    AlertAndFail("Error closing ‘%s’ settings file…"_mr, name, !startup);
    result = 0;
  }
  if (result == 1 && r.seedClamped) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "The random seed %ld of ‘%s’ is outside 0..32767: the seed is %ld"_mr,
                  static_cast<long>(r.storedSeed), NameInMessage(name).c_str(), static_cast<long>(Seed));
    Alert1(line);
  }
  if (result == 1 && !startup) {
    Created[wSettings] = 1;
    TheVRefNum[wSettings] = spec.vRefNum;
    WindowParID[wSettings] = spec.parID;
    SetName(wSettings, 1, tellothers && !startup);
  }
  Dirty[wSettings] = 0;
  if (!startup) HideMessageWindow();
  StopWait();
  --LoadOn;
  return result;
}
