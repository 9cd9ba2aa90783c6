// Reports of platform error codes, with the case number that tells which call failed.

#include <cstdio>

#include "core/document_io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

// Returns a pointer to static text that the caller must not free, or null for a code the table
// lacks.
const char* TellErrorText(int32_t code) {
  struct Entry {
    int32_t code;
    const char* text;
  };
  static const Entry kTable[] = {
      {-1717, "Unexpected error: ‘no handler in the dispatch tables fits the parameters to AEGetEventHandler or AEGetCoercionHandler’."_mr},
      {-1716, "Unknown Apple Event address type."},
      {-1715, "Unexpected error: ‘a required parameter was not accessed’ in Apple Event handling."_mr},
      {-1712, "Apple Event error timed out."},
      {-1710, "Unknown Apple Event sending mode."},
      {-1709, "Unexpected error: ‘AEResetTimer was passed an invalid reply parameter’."_mr},
      {-1708, "Unexpected error: ‘Event was not handled by an Apple Event handler’."_mr},
      {-1707, "Unexpected error: ‘Event is not Apple Event’."_mr},
      {-1706, "Version of Apple Event Manager is too old. Event couldn't be handled."},
      {-1702, "Unexpected error: ‘Data in an Apple Event could not be read’."_mr},
      {-1701, "Unexpected error: ‘Apple Event descriptor not found’."_mr},
      {-919, "Unexpected error: ‘PPC record is invalid’"_mr},
      {-609, "Apple Event error: invalid connection."},
      {-600, "Process not found"},
      {-117, "Unexpected error: ‘memLockedErr’. Ignored…"_mr},
      {-116, "Unexpected error: ‘memSCErr’. Ignored…"_mr},
      {-115, "Unexpected error: ‘memBCErr’. Ignored…"_mr},
      {-114, "Unexpected error: ‘memPCErr’. Ignored…"_mr},
      {-113, "Unexpected error: ‘memAZErr’. Ignored…"_mr},
      {-112, "Unexpected error: ‘illegal operation on a locked block’"_mr},
      {-111, "Unexpected error: ‘illegal operation on a free block’"_mr},
      {-110, "Unexpected error: ‘memAdrErr’. Ignored…"_mr},
      {-109, "Unexpected error: ‘illegal operation on a NIL handle’"_mr},
      {-108, "Unexpected ‘memory full’ error… You should resize ‘QM2’."_mr},
      {-61, "Write permission denied"},
      {-58, "External file system"},
      {-51, "Bad file reference number"},
      {-50, "paramErr: attempting to open folder instead of file, or ‘inOutCount’ was negative, or no default volume, or process serial number is invalid"_mr},
      {-49, "File already open for writing"},
      {-46, "Volume is locked"},
      {-45, "File is locked"},
      {-44, "Disk is write-protected"},
      {-43, "File was not found"},
      {-42, "Too many files open"},
      {-40, "‘posErr’ error: attempt to position before start of file"_mr},
      {-39, "End of file error"},
      {-38, "File was not open"},
      {-37, "Incorrect file name"},
      {-36, "Input/output error"},
      {-35, "No such volume"},
      {-34, "Disk full"},
      {-28, "‘notOpenErr’ error: driver is closed"_mr},
      {-22, "‘UnitEmptyErr’ error: refNum specifies NIL handle in unit table"_mr},
      {-21, "‘badUnitErr’ error: refNum doesn't match unit table"_mr},
      {-19, "‘readErr’ error: driver can't respond to Read"_mr},
  };
  // A plain scan for an equal code: the order of the entries has no effect, but of two entries
  // with the same code only the first would be found.
  for (const Entry& e : kTable)
    if (e.code == code) return e.text;
  // TellError relies on this null twice: to word the message with the bare number, and to return 0
  // instead of ABORT.
  return nullptr;
}

namespace {

// The trace and temporary files keep a record of every platform error.
void WriteToOpenFiles(const char* text) {
  // A reference number of -1 skips that file, so with both at -1 nothing is written.
  if (TraceRefnum != -1) NoReturnWriteToFile(text, TraceRefnum);
  if (TempRefnum != -1) NoReturnWriteToFile(text, TempRefnum);
}

}  // namespace

// Holds the last nonzero code given to TellError, which never sets it back to 0. A caller that
// wants the code of one particular call has to clear it first, as OpenOwnDocumentSave does.
int32_t LastOSError = 0;

// Returns 1 for code 0, ABORT for a code with a text in the table, and 0 for an unknown one. While
// InitOn is set nothing is written or shown, but LastOSError, EmergencyExit and the result are
// still set, so callers can act on them.
ReturnCode TellError(int32_t caseNumber, int32_t code) {
  if (code == 0) return 1;
  LastOSError = code;
  char text[kMessageSize];
  // The number and the case go to the files alone, not to the user. Code -43 with case 12 writes
  // "Memory error -43 (case 12)" on a new line, followed by "File was not found" from the second
  // write. The first text must be written out before the buffer is filled again below.
  if (!InitOn) {
    std::snprintf(text, sizeof text, "\nMemory error %ld (case %ld)", static_cast<long>(code),
                  static_cast<long>(caseNumber));
    WriteToOpenFiles(text);
  }
  const char* known = TellErrorText(code);
  if (known) std::snprintf(text, sizeof text, "%s", known);
  else std::snprintf(text, sizeof text, "Unknown OS error #%ld. Ignored…"_mr, static_cast<long>(code));
  if (!InitOn) {
    WriteToOpenFiles(text);
    // The Trace window gets the text only when Beta is set; the message is shown in either case.
    if (Beta) Println(wTrace, text);
    ShowMessage(1, wMessage, text);
  }
  // Code -108 is the table's ‘memory full’ entry. The flag is raised outside the InitOn test, so
  // it is set during start-up as well.
  if (code == -108) EmergencyExit = 1;
  return known ? ABORT : 0;
}
