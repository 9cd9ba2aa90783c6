#pragma once
// File access: opening every document that is read (MyOpen), creating and closing
// every document that is written with a safe save (CreateFile, MyFSClose), and
// locating a document through the open dialog (CheckFileName).
//
// A save never writes over a document: the new content goes into a fresh file in
// the document's folder, which MyFSClose flushes and renames over the document.
// A write that fails, or AbandonSave, leaves the document as it was.

#include <cstdint>
#include <string_view>

#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/return_code.h"
#include "platform/files.h"

extern Hdl<plat::FSSpec> p_TempFSspec;   // per window: the new file of a save in progress ("" none)
extern int16_t LastVref;                 // folder of the last file opened by MyOpen
extern int32_t LastDir;

// Opens the data of a file, following a link; 0 or the error (-50 for a folder);
// refnum -1 unless opened. A file this program writes gets a reading path of its own.
int MyOpen(plat::FSSpec* spec, int permission, int16_t* refnum);
// Opens for writing the file chosen in a save dialog (reply), through a new file
// beside it; 1; 0 after the error was reported.
ReturnCode CreateFile(int wtemp, int w, int filetypeindex, FileNameBuffer& name, FileDialogReply* reply,
               int16_t* refnum);
// Closes a written document and completes its safe save; 0 or the error (reported).
int MyFSClose(int w, int16_t refnum, const plat::FSSpec* spec);
int CloseMe(int16_t* refnum);                   // 0 or the close error; refnum -1
int CloseFileAndUpdateVolume(int16_t* refnum);  // the same, and the volume flushed
int FlushFile(int16_t refnum);                  // 1; 0 after the error was reported
// Lets the user locate a document of kind w in the open dialog and opens it:
// 1 opened; 0 cancelled; ABORT failed or refused.
ReturnCode CheckFileName(int w, FileNameBuffer& name, plat::FSSpec* spec, int16_t* refnum, int filetypeindex,
                  int record);

// For the savers that rewrite an existing document in place: opens for writing a new
// file beside the document spec names (which must exist); MyFSClose completes the save.
// 0 or the error.
int OpenForSafeSave(int w, const plat::FSSpec* spec, int16_t* refnum);
int AbandonSave(int w, int16_t* refnum);        // closes and forgets a save that failed; 0
// Cuts the file being written at the current position and flushes it. OK or ABORT
// (an error told).
ReturnCode EndWrittenFile(int16_t refnum);
// Ends a safe save whose writing gave `written`: a complete file goes over the document
// (MyFSClose), an incomplete one is abandoned; a failure is told with the path and the
// system's reason ("Can't save"), and the document stays as it was. OK or ABORT.
int FinishSave(int w, int written, int16_t* refnum, const plat::FSSpec* spec);

// A file name read from a document, a script or a remote event must be a plain leaf
// name: '/', ".." and NUL are refused with an alert. OK or NO.
ReturnCode CheckLeafFileName(std::string_view name);
// The specification of such a name in folder (vref, dir): as plat::FSMakeFSSpec
// (0 or fnfErr), or bdNamErr after the alert.
int MakeNamedFileSpec(int16_t vref, int32_t dir, const char* name, plat::FSSpec* spec);

ReturnCode InitFileGlobals();   // OK, or ABORT when memory fails
