/*
 * Brackets the writing of a document by its own writer. OpenOwnDocumentSave fills an
 * OwnDocumentSave and opens its file, the writer writes to refnum, and CompleteOwnDocumentSave
 * closes the exchange with the same struct. The window's name, folder and flags change only after
 * the save has succeeded.
 */
#include "core/own_document_saves.h"

#include <cstdio>

#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

void AlertNamed(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
}

}  // namespace

ReturnCode OpenOwnDocumentSave(int w, int fileType, bool ask, OwnDocumentSave* save) {
  if (!IsWindowIndex(w) || save == nullptr) return ABORT;
  std::snprintf(save->name, sizeof save->name, "%s", FileName[w]);
  NSWInitReply(&save->reply);
  // The tests run left to right, and the first that fails, even the opening itself, leads on to
  // the save dialog instead of an error.
  if (!ask && Created[w] && save->name[0] != '\0' &&
      MakeNamedFileSpec(TheVRefNum[w], WindowParID[w], save->name, &save->spec) == 0 &&
      OpenForSafeSave(w, &save->spec, &save->refnum) == 0)
    return OK;
  if (save->name[0] == '\0') GetDefaultFileName(w, save->name);
  if (NewFile(w, fileType, save->name, &save->reply) != 1) return 0;
  // Cleared so that the code reported below can't be one left by an earlier failure.
  LastOSError = 0;
  if (CreateFile(w, w, fileType, save->name, &save->reply, &save->refnum) != OK) {
    AlertNamed("Error creating ‘%s’"_mr, save->name);
    TellFileFailure("Can't save", plat::SpecPath(save->reply.spec), LastOSError);
    NSWCleanupReply(&save->reply);
    return ABORT;
  }
  // From here both routes look alike: the completion works from save->spec alone.
  save->spec = save->reply.spec;
  return OK;
}

ReturnCode CompleteOwnDocumentSave(int w, ReturnCode written, OwnDocumentSave* save) {
  if (!IsWindowIndex(w) || save == nullptr) return 0;
  int r = written;
  if (r == OK) r = EndWrittenFile(save->refnum);
  // Called after a failed write too, with the failure passed in r, because the file is still open.
  r = FinishSave(w, r, &save->refnum, &save->spec);
  if (r != OK) {
    // The reason was told with the file's path.
    AlertNamed("Error saving ‘%s’"_mr, save->name);
    NSWCleanupReply(&save->reply);
    return 0;
  }
  save->reply.saveCompleted = 1;
  NSWCleanupReply(&save->reply);
  // The name, volume and folder are what the next save in place builds its file spec from.
  std::snprintf(FileName[w], sizeof FileName[w], "%s", save->name);
  TheVRefNum[w] = save->spec.vRefNum;
  WindowParID[w] = save->spec.parID;
  SetName(w, 1, 1);
  Created[w] = 1;
  Dirty[w] = 0;
  return OK;
}
