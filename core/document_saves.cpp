#include "core/document_saves.h"

#include <cstdio>
#include <string>

#include "core/document_io.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/macroman.h"

namespace {

void AlertWithName(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
}

// Writes w's whole document: header, text and end, in the form it was read in, the
// file cut after them and flushed. OK, or the failing step's result.
ReturnCode WriteDocument(int w, int16_t refnum, const plat::FSSpec& spec) {
  // A document keeps the form it was read in; a page is written as the system writes pages.
  const FormWriting form(refnum, IsHTML[w] ? DocumentForm{} : ReadForm[w]);
  int r = WriteHeader(w, refnum, spec);
  if (r == OK) r = WriteFile(1, 0, refnum, w, GetTextLength(w));
  if (r == OK) r = WriteEnd(w, refnum);
  if (r != OK) return r == NO ? ABORT : r;
  return EndWrittenFile(refnum);
}

// Saves w's document over the existing file spec names, through a new file beside it.
// OK; NO when it could not be opened ("Error opening" shown); ABORT when writing
// failed (the document left as it was).
ReturnCode SaveInPlace(const char* name, const plat::FSSpec& spec, int w) {
  int16_t refnum = -1;
  ++SaveOn;
  const int err = OpenForSafeSave(w, &spec, &refnum);
  if (err != 0) {
    TellError(76, err);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error opening ‘%s’"_mr, NameInMessage(name).c_str());
    ShowMessage(1, wMessage, line);
    TellSaveFailure(spec, name, err);
    --SaveOn;
    return NO;
  }
  LastOSError = 0;
  int r = WriteDocument(w, refnum, spec);
  int closeErr = 0;
  if (r != OK) AbandonSave(w, &refnum);
  else if ((closeErr = MyFSClose(w, refnum, &spec)) != 0) r = ABORT;
  --SaveOn;
  if (r != OK) {
    TellSaveFailure(spec, name, closeErr != 0 ? closeErr : LastOSError);
    return ABORT;
  }
  Dirty[w] = 0;
  ShowLengthType(w);
  return OK;
}

}  // namespace

ReturnCode SaveFile(FileNameBuffer& name, plat::FSSpec* spec, int w) {
  if (!IsWindowIndex(w) || !Editable[w] || spec == nullptr) return NO;
  const int r = SaveInPlace(name, *spec, w);
  if (r == ABORT) AlertWithName("Error saving ‘%s’"_mr, name);
  if (r != OK) return NO;
  if (w != wGrammar) return OK;
  std::snprintf(name, sizeof name, "%s", FileName[wAlphabet]);
  if (!Dirty[wAlphabet] || !(GetAlphaName(wGrammar) || GetAlphaName(wData))) return OK;
  std::snprintf(name, sizeof name, "%s", FileName[wAlphabet]);
  if (AnswerSave("Also save alphabet", 'Y') != YES) return OK;   // the alphabet stays changed
  // The name comes from a header line: it may only name a file in the grammar's folder.
  plat::FSSpec alphabet;
  const int err = MakeNamedFileSpec(spec->vRefNum, spec->parID, name, &alphabet);
  if (err == plat::bdNamErr) {
    TellSaveFailure(alphabet, name, err);
    return OK;
  }
  if (err != 0 && err != plat::fnfErr) {
    TellSaveFailure(alphabet, name, err);
    AlertWithName("Error saving ‘%s’"_mr, name);
  } else if (SaveInPlace(name, alphabet, wAlphabet) == OK) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Also saved ‘%s’"_mr, NameInMessage(name).c_str());
    ShowMessage(1, wMessage, line);
  } else {
    AlertWithName("Error saving ‘%s’"_mr, name);
  }
  return OK;
}

ReturnCode SaveAs(FileNameBuffer& name, plat::FSSpec* spec, int w) {
  if (!IsWindowIndex(w) || !Editable[w] || spec == nullptr) return NO;
  if (name[0] == '\0') GetDefaultFileName(w, name);
  FileDialogReply reply;
  if (NewFile(w, gFileType[w], name, &reply) != 1) return NO;
  int16_t refnum = -1;
  LastOSError = 0;
  const int r = CreateFile(w, w, gFileType[w], name, &reply, &refnum);
  *spec = reply.spec;
  if (r != OK) {
    if (r != ABORT) AlertWithName("Can't create file ‘%s’"_mr, name);
    TellSaveFailure(*spec, name, LastOSError);
    NSWCleanupReply(&reply);
    return NO;
  }
  ++SaveOn;
  int result = WriteDocument(w, refnum, *spec);
  int closeErr = 0;
  if (result != OK) AbandonSave(w, &refnum);
  else if ((closeErr = MyFSClose(w, refnum, spec)) != 0) result = ABORT;
  --SaveOn;
  if (result != OK) {
    AlertWithName("Error saving ‘%s’"_mr, name);
    TellSaveFailure(*spec, name, closeErr != 0 ? closeErr : LastOSError);
    NSWCleanupReply(&reply);
    return NO;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  Dirty[w] = 0;
  return OK;
}
