/*
 * Finds, reads and writes the driver settings document, leaving the endpoint block itself to two
 * hooks. The load functions get a file spec from the dialog, a window's header or the startup
 * look-up, open it and hand the open file to ReadMidiDriverSettings; the save functions likewise
 * end in WriteMidiDriverSettings. Both of these take over the open file and finish with it, so
 * callers must not close it again. Documents the user loads or saves are recorded under wBuffer by
 * RememberMdFile, while the startup file is not.
 */
#include "core/midi_driver_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/preferences_folder.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

const char kStartupDriverSettings[] = "-md.startup";
// Written as the third line of the document and compared whole on reading, so changing it would
// make existing files unreadable.
const char kDriverName[] = "CoreMIDI";
constexpr int kDriverSettingsFileType = 19;

// The format must hold exactly one %s, which receives the shortened name. The same line goes to
// the alert and to the failure list.
void AlertAndFail(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
  TellFailure(line);
}

// The complete text of the next line; false when it did not read.
bool NextLine(int16_t refnum, int32_t* p_pos, std::string* out) {
  const int r = ReadLineText(0, 0, refnum, 0, LineForm::Complete, out, p_pos);
  // STOP counts as a line read too; any other result ends the reading.
  return r == 1 || r == STOP;
}

// Opens for writing a document that spec names, made when it is not there; both
// through a new file beside it. 0 or the error.
int OpenForSave(const plat::FSSpec* spec, int16_t* refnum) {
  // The alias is resolved on a copy, so the caller's spec stays as given and is what the save or
  // creation receives.
  plat::FSSpec target = *spec;
  bool folder = false;
  const int err = plat::ResolveAliasFile(&target, &folder);
  if (err == 0) return folder ? plat::paramErr : OpenForSafeSave(wBuffer, spec, refnum);
  // Only a missing file leads to creation; other errors go back to the caller.
  if (err != plat::fnfErr) return err;
  FileDialogReply reply;
  NSWInitReply(&reply);
  reply.spec = *spec;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", spec->name);
  // Cleared so that a code found after a failed creation comes from this attempt. If none was set,
  // ioErr stands in, since returning 0 would mean success.
  LastOSError = 0;
  if (CreateFile(wBuffer, wBuffer, kDriverSettingsFileType, name, &reply, refnum) == OK) return 0;
  return LastOSError != 0 ? LastOSError : plat::ioErr;
}

}  // namespace

int GetMidiDriverStartupSpec(plat::FSSpec* spec, int creating) {
  if (spec == nullptr) return plat::paramErr;
  const int err = FindFileInPrefsFolder(spec, kStartupDriverSettings);
  if (err == 0) return 0;
  if (creating) {
    // When saving, a preferences file that exists but can't be reached is an error; the
    // application's folder is not tried instead.
    if (err != plat::fnfErr) return err;
    // Where it will be made: the preferences folder, made first when it is missing.
    plat::FSSpec folder;
    int32_t dir = 0;
    int made = FindQMPrefsFolder(&folder);
    if (made == 0) made = GetFolderID(&folder, &dir);
    if (made != 0) return made;
    // For a file not made yet this returns fnfErr with spec filled in, which SaveMidiDriverStartup
    // accepts as a usable place.
    made = plat::FSMakeFSSpec(folder.vRefNum, dir, kStartupDriverSettings, spec);
    return made == 0 ? plat::paramErr : made;   // there after all: no plain file
  }
  // Reached only when not creating, after any failure of the preferences look-up, not just a
  // missing file.
  const int here = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kStartupDriverSettings, spec);
  if (here != 0) return here;
  bool folder = false;
  const int resolved = plat::ResolveAliasFile(spec, &folder);
  if (resolved != 0) return resolved;
  return folder ? plat::fnfErr : 0;
}

int RememberMdFile(const plat::FSSpec* spec) {
  if (spec == nullptr) return 1;
  // Compared before the name is overwritten. A change of folder alone updates the window tables
  // without telling the other documents.
  const bool renamed = std::strncmp(FileName[wBuffer], spec->name, kFileNameSize) != 0;
  std::snprintf(FileName[wBuffer], sizeof FileName[wBuffer], "%s", spec->name);
  TheVRefNum[wBuffer] = spec->vRefNum;
  WindowParID[wBuffer] = spec->parID;
  if (renamed) TellOthersMyName(wBuffer);
  return 1;
}

int ReadMidiDriverSettings(int16_t refnum) {
  ++LoadOn;
  PleaseWait();
  int32_t pos = 0;
  std::string version, saved, driver;
  // Stays 0 unless all three lines are read, the third matches and the hook returns 1. The &&
  // chain keeps the order: pos must have passed the driver line before the hook reads its block
  // from there.
  int result = 0;
  // The version line is not looked at: the block has a version of its own.
  if (NextLine(refnum, &pos, &version) && NextLine(refnum, &pos, &saved) && NextLine(refnum, &pos, &driver) &&
      driver == kDriverName)
    result = Hooks.ReadCoreMIDISettings(refnum, &pos) == 1 ? 1 : 0;
  // Reached on success and failure alike, so the file is closed and LoadOn and the busy cursor are
  // put back in each case.
  CloseMe(&refnum);
  --LoadOn;
  StopWait();
  return result;
}

int LoadMidiDriverSettings(const plat::FSSpec* spec) {
  if (spec == nullptr) return 0;
  // MyOpen gets a copy because it takes a spec it may change; the messages and RememberMdFile use
  // the caller's.
  plat::FSSpec file = *spec;
  int16_t refnum = -1;
  if (MyOpen(&file, plat::fsRdPerm, &refnum) != 0) {
    AlertAndFail("Error opening the file '%s'.", spec->name);
    return 0;
  }
  if (ReadMidiDriverSettings(refnum) != 1) {
    AlertAndFail("Error reading the file '%s'.", spec->name);
    return 0;
  }
  // Only after a complete read, so a failed load leaves the project's former document name in
  // place.
  RememberMdFile(spec);
  return 1;
}

int OpenMidiDriverSettings() {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Select a %s file…"_mr, DocumentTypeName[wBuffer]);
  ShowMessage(1, wMessage, line);
  FileNameBuffer name = "";
  plat::FSSpec spec;
  const int chosen = OldFile(wBuffer, kDriverSettingsFileType, name, &spec);
  HideMessageWindow();
  if (chosen != 1) return 0;
  return LoadMidiDriverSettings(&spec);
}

int LoadLinkedMidiDriverSettings(int w) {
  if (!IsWindowIndex(w)) return 0;
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wBuffer, name)) return 0;
  plat::FSSpec spec;
  // Looked for in w's folder, not in the driver settings' own.
  if (MakeNamedFileSpec(TheVRefNum[w], WindowParID[w], name, &spec) != 0) return 0;
  return LoadMidiDriverSettings(&spec);
}

int LoadMidiDriverStartup() {
  plat::FSSpec spec;
  if (GetMidiDriverStartupSpec(&spec, 0) != 0) return 0;
  int16_t refnum = -1;
  if (MyOpen(&spec, plat::fsRdPerm, &refnum) != 0) {
    // Failures at start-up go to the Message window rather than to an alert that would have to be
    // dismissed.
    ShowMessage(1, wMessage, "Error opening '-md.startup' file.");
    return 0;
  }
  if (ReadMidiDriverSettings(refnum) != 1) {
    ShowMessage(1, wMessage, "Error reading '-md.startup' file.");
    return 0;
  }
  return 1;
}

int WriteMidiDriverSettings(int16_t refnum, const plat::FSSpec* spec) {
  if (spec == nullptr) {
    // The file is already open at this point, so it has to be given up here even though nothing
    // was written.
    AbandonSave(wBuffer, &refnum);
    return 0;
  }
  ++SaveOn;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Saving ‘%s’..."_mr, NameInMessage(spec->name).c_str());
  ShowMessage(1, wMessage, line);
  LastOSError = 0;
  // Each step runs only if those before it succeeded. The hook and WriteEnd report success as 1,
  // which is turned into OK or ABORT to keep r uniform.
  int r = WriteHeader(-1, refnum, *spec);
  if (r == OK) r = WriteToFile(0, 0, kDriverName, refnum);
  if (r == OK) r = Hooks.WriteCoreMIDISettings(refnum) == 1 ? OK : ABORT;
  if (r == OK) r = WriteEnd(-1, refnum) == 1 ? OK : ABORT;
  if (r == OK) r = EndWrittenFile(refnum);
  // Called whatever r is: it receives the outcome of the writing, and its own result decides what
  // is returned.
  r = FinishSave(wBuffer, r, &refnum, spec);
  --SaveOn;
  return r == OK ? 1 : 0;
}

ReturnCode SaveMidiDriverSettings() {
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wBuffer]);
  if (name[0] == '\0') GetDefaultFileName(wBuffer, name);
  FileDialogReply reply;
  // Cancelling ends here, before any file is created.
  if (NewFile(wBuffer, kDriverSettingsFileType, name, &reply) != 1) return 0;
  int16_t refnum = -1;
  const int created = CreateFile(wBuffer, wBuffer, kDriverSettingsFileType, name, &reply, &refnum);
  if (created != 1) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error creating file ‘%s’"_mr, NameInMessage(name).c_str());
    Alert1(line);
    TellFailure(line);
    NSWCleanupReply(&reply);
    return created;
  }
  const int r = WriteMidiDriverSettings(refnum, &reply.spec);
  char line[kMessageSize];
  if (r == 1) {
    // Set before NSWCleanupReply, which takes the same reply, and only once the document is
    // completely written.
    reply.saveCompleted = 1;
    RememberMdFile(&reply.spec);
    std::snprintf(line, sizeof line, "Successfully saved ‘%s’"_mr, NameInMessage(name).c_str());
    ShowMessage(1, wMessage, line);
  } else {
    std::snprintf(line, sizeof line, "Error writing file ‘%s’"_mr, NameInMessage(name).c_str());
    Alert1(line);
    HideMessageWindow();
  }
  NSWCleanupReply(&reply);
  return r;
}

int SaveMidiDriverStartup() {
  if (AnswerSave("Save the current Midi driver settings as your startup settings", 'Y') != YES) return 0;
  plat::FSSpec spec;
  const int err = GetMidiDriverStartupSpec(&spec, 1);
  // fnfErr is let through because it means the file is still to be made: OpenForSave then creates
  // it.
  if (err != 0 && err != plat::fnfErr) {
    // The preferences folder could not be found or made there.
    TellFileFailure("Can't save", plat::QuelmorPreferencesPath() + "/" + kStartupDriverSettings, err);
    return 0;
  }
  int16_t refnum = -1;
  const int opened = OpenForSave(&spec, &refnum);
  if (opened != 0) {
    TellFileFailure("Can't save", plat::SpecPath(spec), opened);
    return 0;
  }
  const int r = WriteMidiDriverSettings(refnum, &spec);
  if (r == 1) ShowMessage(1, wMessage, "Saved '-md.startup' to your Library/Preferences/Quelmor/ folder.");
  return r;
}
