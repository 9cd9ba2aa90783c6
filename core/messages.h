#pragma once
// Messages, alerts and questions: every communication with the user that is not
// a dialog of its own. Under scripts and unattended remote events questions take
// their defaults without asking, and the question is logged instead.

#include <cstdint>
#include <string>
#include <vector>

#include "core/return_code.h"
#include "core/strings.h"

namespace plat {
struct FSSpec;
}

inline constexpr int kMessageSize = 200;    // the shared message buffer
inline constexpr int kLineBuffSize = 207;
inline constexpr int kMessageHistory = 70;  // entries of the message history

extern char Message[kMessageSize];   // shared buffer into which callers format messages
extern char LineBuff[kLineBuffSize];
extern CStringTable p_MessageMem;    // the history ring
extern int Jmessage;                 // index of the newest history entry
extern int Beta;                     // diagnostics: "Err." consistency alerts
extern int TraceMemory;

ReturnCode InitMessageGlobals();            // makes the history ring; OK or ABORT

// The Message and Info windows.
int ShowMessage(int store, int w, const char* text);   // replaces w's text; stored in the history when store is 1
int ClearMessage();
int FlashInfo(const char* text);                       // the Info window; never stored
int ShowLengthType(int w);                             // length and file format of w's document
// The history entries stored after the entry mark (a former Jmessage), oldest first;
// at most the history's length.
std::vector<std::string> MessagesSince(int mark);
void HideMessageWindow();                              // hides the Message window; its text stays
std::string NameInMessage(const char* name);           // a document name as messages show it (31 characters at most)

// Modal prompts.
int Alert1(const char* text);                          // note alert; 1
// A value typed into a dialog that its reader refuses: the alert, and the refusal
// kept as a failure of the running command (below), so that a front end nobody
// watches fails the run with the dialog's own message. 0.
int RefuseValue(const char* text);
int Answer(const char* question, char d);              // YES, NO or ABORT (cancel); d is 'Y' or 'N'
int AnswerSave(const char* question, char d);          // the same for a question whose Yes writes a document:
                                                       // a batch run says No unless an answer was queued
ReturnCode AnswerWith(const char* prompt, const char* initial, char* out);  // one-line entry: OK or ABORT; out holds 256 bytes
ReturnCode SaveCheck(int w);                                  // offers to save w's changed document
ReturnCode CheckSettings();                                   // offers to save changed settings

// Platform error codes.
extern int32_t LastOSError;                            // the code TellError reported last (0: none)
ReturnCode TellError(int32_t caseNumber, int32_t code);       // 1 for 0, ABORT for a known code, 0 otherwise
const char* TellErrorText(int32_t code);               // the text of a known code, or null

// Failures of the running command, each with what failed and why ("Can't save
// /home/a/g.qmgr: Permission denied"). The user was told already by an alert or in
// the Message window; a front end that nobody watches (the batch command line)
// takes them to report them and fail the run.
void TellFailure(const char* text);                    // Mac Roman
// The failure of an operation on a file: what, the file's path (UTF-8), the host's reason for err.
void TellFileFailure(const char* what, const std::string& utf8Path, int32_t err);
// A save into the file that spec names (else the file called name) that failed with err.
void TellSaveFailure(const plat::FSSpec& spec, const char* name, int32_t err);
// The report printed into the Trace window from offset `from` on (its lines), or
// `otherwise` when there is none, as the failure of the running command.
void TellTraceFailure(int32_t from, const char* otherwise);
std::vector<std::string> TakeFailures();               // oldest first (Mac Roman); the list is emptied

// Busy cursors.
extern int NoCursor;                                   // the cursors are not loaded yet
extern int Jdisk, Jfeet, Jwheel;                       // the frame last shown of each busy cursor
void InitBusyCursors();
int PleaseWait();
int StopWait();
int MoveDisk();
int MoveFeet();
int TurnWheel();

// The floating Resume/Stop dialog shown while a task runs.
int SetResumeStop(int force);
