/*
 * Opens, replaces and closes the files behind the document windows. A save begins in CreateFile or
 * OpenForSafeSave, which obtain a refnum from BeginReplace and note the temporary file in
 * p_TempFSspec under a window index. EndWrittenFile then sets the length and flushes, and
 * FinishSave closes the file or abandons it according to the result of the writing. For reading,
 * CheckFileName asks for the file and opens it through MyOpen, which also records the last folder
 * used. A refnum of -1 means that no file is open.
 */
#include "core/file_access.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_name_length.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/macroman.h"

Hdl<plat::FSSpec> p_TempFSspec;
int16_t LastVref;
int32_t LastDir;

namespace {

std::string Cut(const char* s, std::size_t n) {
  std::string out = s ? s : "";
  if (out.size() > n) out.resize(n);
  return out;
}

bool SameSpec(const plat::FSSpec& a, const plat::FSSpec& b) {
  return a.parID == b.parID && std::strncmp(a.name, b.name, plat::kSpecNameSize) == 0;
}

// Forgets the temporary entry of the save that refnum writes, whichever window holds it.
void ForgetTempSpec(int w, int16_t refnum) {
  // There is no table before InitFileGlobals has run, or when its allocation failed.
  if (p_TempFSspec == nullptr) return;
  const int n = HandleCount(p_TempFSspec);
  // The window's own slot is cleared without a comparison; the search below finds the entry when w
  // is -1 or the save was noted under another window.
  if (w >= 0 && w < n) (*p_TempFSspec)[w] = plat::FSSpec{};
  plat::FSSpec open;
  // The entry is matched through the open refnum, so callers must come here before they close the
  // file.
  if (plat::GetFileSpec(refnum, &open) != 0 || open.name[0] == '\0') return;
  for (int i = 0; i < n; ++i)
    if (SameSpec((*p_TempFSspec)[i], open)) (*p_TempFSspec)[i] = plat::FSSpec{};
}

void RememberTempSpec(int w, const plat::FSSpec& temp) {
  if (p_TempFSspec != nullptr && w >= 0 && w < HandleCount(p_TempFSspec)) (*p_TempFSspec)[w] = temp;
}

void BetaNote(const char* text) {
  if (Beta) Alert1(text);
}

// A question that is asked also while a script runs.
int AskEvenUnderScript(const char* question, char d) {
  // The depth is saved and put back, not set to 1, because scripts can be nested.
  const int saved = ScriptExecOn;
  ScriptExecOn = 0;
  const int r = Answer(question, d);
  ScriptExecOn = saved;
  return r;
}

}  // namespace

ReturnCode InitFileGlobals() {
  p_TempFSspec = GiveSpaceFor<plat::FSSpec>(WMAX);
  if (p_TempFSspec == nullptr) return ABORT;
  for (int w = 0; w < WMAX; ++w) (*p_TempFSspec)[w] = plat::FSSpec{};
  plat::DefaultFolder(&LastVref, &LastDir);
  return OK;
}

int MyOpen(plat::FSSpec* spec, int permission, int16_t* refnum) {
  *refnum = -1;
  if (spec == nullptr) return plat::paramErr;
  // The alias is resolved in a copy, so a failure or a folder leaves the caller's spec as it was.
  plat::FSSpec target = *spec;
  bool folder = false;
  int err = plat::ResolveAliasFile(&target, &folder);
  if (err != 0) return err;
  if (folder) return plat::paramErr;
  *spec = target;
  err = plat::FSpOpenDF(*spec, permission, refnum);
  if (err == plat::opWrErr) {
    // The file is open for writing here: a path of its own, from the start, so that
    // reading never moves the writer's position.
    err = plat::FSpOpenDF(*spec, plat::fsRdPerm, refnum);
  }
  if (err != 0) {
    *refnum = -1;
    return err;
  }
  // Reached only after a successful open, so a failed attempt doesn't move the last folder.
  LastVref = spec->vRefNum;
  LastDir = spec->parID;
  return 0;
}

ReturnCode CreateFile(int wtemp, int w, int filetypeindex, FileNameBuffer& name, FileDialogReply* reply,
               int16_t* refnum) {
  *refnum = -1;
  if (w < -1 || w >= WMAX || wtemp < -1 || wtemp >= WMAX || reply == nullptr) return NO;
  // The dialog's choice overrides the caller's type: text with HTML gives kStandardHTML, text
  // alone gives 1, and without text the index passed in stays. A w of -1 stands for no window and
  // skips the format tables.
  if (reply->dialogUsed && w >= 0) {
    IsHTML[w] = reply->saveAsHTML;
    IsText[w] = reply->saveAsText;
    if (IsText[w]) filetypeindex = IsHTML[w] ? kStandardHTML : 1;
    Weird[w] = 0;
  } else if (!reply->dialogUsed && w >= 0 && CanSaveMultipleFormats(w)) {
    PromptForFileFormat(w, name, &filetypeindex);
  }
  // The kind of the file is told by its name on this host: the type is not stored.
  OSType creator, type;
  SelectCreatorAndFileType(filetypeindex, &creator, &type);
  plat::FSSpec temp;
  const int err = plat::BeginReplace(reply->spec, refnum, &temp);
  if (err != 0) {
    TellError(77, err);
    *refnum = -1;
    return NO;
  }
  // The temporary file is noted under wtemp, which may differ from w; -1 notes nothing.
  RememberTempSpec(wtemp, temp);
  return OK;
}

int OpenForSafeSave(int w, const plat::FSSpec* spec, int16_t* refnum) {
  *refnum = -1;
  if (spec == nullptr) return plat::paramErr;
  plat::FSSpec target = *spec;
  bool folder = false;
  int err = plat::ResolveAliasFile(&target, &folder);
  if (err != 0) return err;
  if (folder) return plat::paramErr;
  plat::FSSpec temp;
  err = plat::BeginReplace(*spec, refnum, &temp);
  if (err != 0) {
    *refnum = -1;
    return err;
  }
  RememberTempSpec(w, temp);
  return 0;
}

int AbandonSave(int w, int16_t* refnum) {
  // A refnum of -1 is accepted, so calling this again after the save has ended does nothing.
  if (*refnum == -1) return 0;
  ForgetTempSpec(w, *refnum);
  // A refnum that isn't replacing a file has nothing to abandon and is simply closed.
  if (plat::IsReplacing(*refnum)) plat::AbandonReplace(*refnum);
  else plat::FSClose(*refnum);
  *refnum = -1;
  return 0;
}

int MyFSClose(int w, int16_t refnum, const plat::FSSpec* spec) {
  if (refnum == -1) {
    BetaNote("Err. MyFSClose(). refnum == -1");
    return 0;
  }
  ForgetTempSpec(w, refnum);
  int err = plat::FSClose(refnum);
  // The volume is flushed even when the close failed, but the error of the close is the one
  // reported.
  const int ferr = plat::FlushVol(spec ? spec->vRefNum : plat::kVolume);
  if (err == 0) err = ferr;
  if (err != 0) TellError(86, err);
  return err;
}

int CloseMe(int16_t* refnum) {
  if (*refnum == -1) return 0;
  // No window is known here, so the temporary entry is found by its file alone.
  ForgetTempSpec(-1, *refnum);
  const int err = plat::FSClose(*refnum);
  *refnum = -1;
  return err;
}

int CloseFileAndUpdateVolume(int16_t* refnum) {
  if (*refnum == -1) return 0;
  plat::FSSpec spec;
  // The volume has to be read first, since CloseMe closes the file and sets refnum to -1.
  const int16_t vref = plat::GetFileSpec(*refnum, &spec) == 0 ? spec.vRefNum : plat::kVolume;
  int err = CloseMe(refnum);
  const int ferr = plat::FlushVol(vref);
  if (err == 0) err = ferr;
  return err;
}

int FlushFile(int16_t refnum) {
  if (refnum == -1) {
    BetaNote("Err. FlushFile(). refnum == -1");
    return 0;
  }
  // The result is 1 for success and 0 for failure, the reverse of the error codes that the closing
  // functions return.
  const int err = plat::FlushFork(refnum);
  if (err != 0) {
    TellError(85, err);
    return 0;
  }
  return 1;
}

ReturnCode CheckLeafFileName(std::string_view name) {
  if (name.empty()) return NO;
  if (plat::IsLeafName(name)) return OK;
  // A NUL would end the text at %s, so it is shown as '?': "a", NUL, "b" appears as "a?b". The
  // name is cut to 63 bytes to fit the message.
  std::string shown(name.substr(0, 63));
  for (char& c : shown)
    if (c == '\0') c = '?';
  char line[kMessageSize];
  std::snprintf(line, sizeof line,
                "‘%s’ is not a plain file name. A document may only name a file without '/', '..' or NUL"_mr,
                shown.c_str());
  Alert1(line);
  return NO;
}

int MakeNamedFileSpec(int16_t vref, int32_t dir, const char* name, plat::FSSpec* spec) {
  *spec = plat::FSSpec{};
  // The name is checked before it is joined to the folder, so a name with a path in it never
  // reaches FSMakeFSSpec.
  if (name == nullptr || CheckLeafFileName(name) != OK) return plat::bdNamErr;
  return plat::FSMakeFSSpec(vref, dir, name, spec);
}

ReturnCode CheckFileName(int w, FileNameBuffer& name, plat::FSSpec* spec, int16_t* refnum, int filetypeindex,
                  int record) {
  *refnum = -1;
  if (!IsWindowIndex(w)) {
    BetaNote("Err. CheckFileName(). Bad window index");
    return ABORT;
  }
  char line[kMessageSize];
  const std::string shown = Cut(name, 31);
  if (name[0] != '\0' && DocumentTypeName[w][0] != '\0' && w != wTrace)
    std::snprintf(line, sizeof line, "Locate ‘%s’ or other %s file"_mr, shown.c_str(), DocumentTypeName[w]);
  else if (name[0] != '\0')
    std::snprintf(line, sizeof line, "Locate ‘%s’"_mr, shown.c_str());
  else if (DocumentTypeName[w][0] != '\0')
    std::snprintf(line, sizeof line, "Select a(n) %s file", DocumentTypeName[w]);
  else
    std::snprintf(line, sizeof line, "Select a file");
  ShowMessage(1, wMessage, line);
  if (AEventOn && !CallUser(1)) return ABORT;

  // The choice is kept apart from name, so a cancelled dialog leaves the caller's name unchanged.
  FileNameBuffer chosen = "";
  for (;;) {
    if (OldFile(w, filetypeindex, chosen, spec) != 1) return NO;
    // Kinds with a gFileType below 2 are accepted without looking at the file; for the others,
    // IdentifyQMFileType must name this same window.
    if (gFileType[w] < 2 || IdentifyQMFileType(spec) == w) break;
    std::snprintf(line, sizeof line,
                  "QM2 is not sure that ‘%s’ is a(n) %s file. Do you want to load it anyway"_mr,
                  Cut(chosen, 63).c_str(), DocumentTypeName[w]);
    // YES keeps the doubtful file and ABORT gives up; any other answer goes round the loop and
    // shows the file dialog again.
    const int r = AskEvenUnderScript(line, 'Y');
    if (r == YES) break;
    if (r == ABORT) return ABORT;
  }
  // A name too long for a document would be cut where it is kept: refused here as in the save dialog.
  if (CheckFileNameLength(chosen) != OK) return ABORT;
  std::snprintf(name, sizeof name, "%s", chosen);
  if (record) {
    // The comparison must come before FileName is overwritten; the other texts' header lines are
    // rewritten only for a new name.
    const bool differs = std::strncmp(FileName[w], chosen, kFileNameSize) != 0;
    std::snprintf(FileName[w], sizeof FileName[w], "%s", chosen);
    if (differs) TellOthersMyName(w);
  }
  ++InputOn;
  const int err = MyOpen(spec, plat::fsCurPerm, refnum);
  --InputOn;
  if (err != 0) {
    std::snprintf(line, sizeof line, "Can't open ‘%s’"_mr, Cut(chosen, 63).c_str());
    Alert1(line);
    TellError(83, err);
    return ABORT;
  }
  if (record) {
    SetName(w, 1, 0);
    TheVRefNum[w] = spec->vRefNum;
    WindowParID[w] = spec->parID;
  }
  return OK;
}

ReturnCode EndWrittenFile(int16_t refnum) {
  int32_t pos = 0;
  int err = plat::GetFPos(refnum, &pos);
  // The file ends at the current position, so whatever lay beyond is dropped: with the position at
  // 300 in a file of 500 bytes, 300 remain. The caller must therefore leave the position at the
  // end of its data.
  if (err == 0) err = plat::SetEOF(refnum, pos);
  if (err != 0) {
    TellError(80, err);
    return ABORT;
  }
  return FlushFile(refnum) == 1 ? OK : ABORT;
}

int FinishSave(int w, int written, int16_t* refnum, const plat::FSSpec* spec) {
  int closeErr = 0;
  int r = written;
  // A failed writing is abandoned and never goes through MyFSClose; a good one still becomes ABORT
  // when the close or the volume flush fails.
  if (r != OK) AbandonSave(w, refnum);
  else if ((closeErr = MyFSClose(w, *refnum, spec)) != 0) r = ABORT;
  // The error of the close is preferred; when the writing itself failed, closeErr is 0 and
  // LastOSError supplies the reason.
  if (r != OK) TellFileFailure("Can't save", plat::SpecPath(*spec), closeErr != 0 ? closeErr : LastOSError);
  return r;
}
