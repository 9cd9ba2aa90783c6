#pragma once
// The special files: the temporary file "QM2.temp" and the trace file "QM2.trace"
// in the private temporary folder, the help file "QM2 help" in the application's
// folder, and the copy of a file.

#include <cstdint>

#include "core/return_code.h"
#include "platform/files.h"

extern int16_t TempRefnum;     // "QM2.temp", -1 while closed
extern plat::FSSpec TempSpec;
extern int16_t TraceRefnum;    // "QM2.trace", -1 while closed
extern int16_t HelpRefnum;     // "QM2 help", -1 while closed
extern int16_t RefNumqm2;      // the application's folder
extern int32_t ParIDqm2;
extern int16_t RefNumStartUp;  // the folder the application started in, where a new project's documents go
extern int32_t ParIDstartup;

// Creates a fresh file of this user only in the private temporary folder (never
// through a link); an existing file of that name is refused (ABORT) unless replace
// is set, when it is deleted first. 1; ABORT.
ReturnCode CreateTemporaryFile(plat::FSSpec* spec, int16_t* refnum, const char* name, int replace);
ReturnCode OpenTemp();                // 1 or ABORT
ReturnCode OpenTrace();               // 1 or ABORT
int CloseAndDeleteTemp();      // 0 or the error
ReturnCode OpenHelp();                // 1, or CheckFileName's result
int CopyFile(const plat::FSSpec* source, const plat::FSSpec* destination);   // 0 or the error

void InitSpecialFiles();
