/*
 * Keeps a reference number for each special file, where -1 means closed, so that opening one
 * already open just returns OK. InitSpecialFiles has to run first: until then the numbers are 0,
 * which the open functions take for an open file, and OpenHelp lacks the folder to look in. The
 * temporary and trace files share CreateTemporaryFile, while CopyFile uses none of this state.
 */
#include "core/special_files.h"

#include <cstdio>

#include "core/file_access.h"
#include "core/messages.h"
#include "core/window_table.h"

int16_t TempRefnum;
plat::FSSpec TempSpec;
int16_t TraceRefnum;
int16_t HelpRefnum;
int16_t RefNumqm2;
int32_t ParIDqm2;
int16_t RefNumStartUp;
int32_t ParIDstartup;

namespace {
plat::FSSpec gTraceSpec;
}

void InitSpecialFiles() {
  TempRefnum = TraceRefnum = HelpRefnum = -1;
  TempSpec = gTraceSpec = plat::FSSpec{};
  plat::ApplicationFolder(&RefNumqm2, &ParIDqm2);
  plat::DefaultFolder(&RefNumStartUp, &ParIDstartup);
}

ReturnCode CreateTemporaryFile(plat::FSSpec* spec, int16_t* refnum, const char* name, int replace) {
  *refnum = -1;
  int16_t vref;
  int32_t dir;
  // Only the private folder will do: a shared one would let others put links there.
  int err = plat::FindFolder(plat::FolderKind::Temporary, true, &vref, &dir);
  if (err != 0) {
    TellError(77, err);
    return ABORT;
  }
  err = plat::FSMakeFSSpec(vref, dir, name, spec);
  if (err == 0) {
    // A file that may not be replaced, or can't be deleted, ends in ABORT without a message; the
    // other failures here report theirs through TellError.
    if (!replace || plat::FSpDelete(*spec) != 0) return ABORT;
  } else if (err != plat::fnfErr) {
    TellError(77, err);
    return ABORT;
  }
  err = plat::FSpCreatePrivate(*spec, refnum);
  if (err != 0) {
    TellError(77, err);
    *refnum = -1;
    return ABORT;
  }
  return OK;
}

ReturnCode OpenTemp() {
  if (TempRefnum != -1) return OK;
  return CreateTemporaryFile(&TempSpec, &TempRefnum, "QM2.temp", 1);
}

ReturnCode OpenTrace() {
  if (TraceRefnum != -1) return OK;
  return CreateTemporaryFile(&gTraceSpec, &TraceRefnum, "QM2.trace", 1);
}

int CloseAndDeleteTemp() {
  if (TempRefnum == -1) return 0;
  int err = plat::FSClose(TempRefnum);
  // Cleared even if closing failed, so the next OpenTemp creates a new file. Deleting and flushing
  // still go ahead, and the earliest error is returned.
  TempRefnum = -1;
  const int derr = plat::FSpDelete(TempSpec);
  if (err == 0) err = derr;
  const int ferr = plat::FlushVol(TempSpec.vRefNum);
  return err != 0 ? err : ferr;
}

ReturnCode OpenHelp() {
  if (HelpRefnum != -1) return OK;
  plat::FSSpec spec;
  int err = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, "QM2 help", &spec);
  if (err == 0) err = MyOpen(&spec, plat::fsRdPerm, &HelpRefnum);
  if (err == 0) return OK;
  HelpRefnum = -1;
  FileNameBuffer name = "QM2 help";
  const int r = CheckFileName(wHelp, name, &spec, &HelpRefnum, gFileType[wHelp], 0);
  if (r != OK) HelpRefnum = -1;
  return r;
}

int CopyFile(const plat::FSSpec* source, const plat::FSSpec* destination) {
  if (source == nullptr || destination == nullptr) return plat::paramErr;
  plat::FSSpec from = *source;
  int16_t in = -1, out = -1;
  int err = MyOpen(&from, plat::fsRdPerm, &in);
  if (err != 0) return err;
  // The copy replaces the destination only once it is whole.
  err = plat::BeginReplace(*destination, &out, nullptr);
  if (err != 0) {
    plat::FSClose(in);
    return err;
  }
  char block[1024];
  for (;;) {
    int32_t count = sizeof block;
    const int rerr = plat::FSRead(in, &count, block);
    // End of file is no failure here, since the last block may arrive with it. A file of 1500
    // bytes gives 1024, then 476 with eofErr; those are written before the loop ends.
    if (rerr != 0 && rerr != plat::eofErr) {
      err = rerr;
      break;
    }
    int32_t written = count;
    if (count > 0 && (err = plat::FSWrite(out, &written, block)) != 0) break;
    if (rerr == plat::eofErr) break;
  }
  plat::FSClose(in);
  if (err != 0) {
    plat::AbandonReplace(out);
    return err;
  }
  err = plat::FSClose(out);
  const int ferr = plat::FlushVol(destination->vRefNum);
  return err != 0 ? err : ferr;
}
