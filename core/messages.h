#pragma once
// Messages, alerts and questions: every communication with the user that is not
// a dialog of its own. Under scripts and unattended remote events questions take
// their defaults without asking.

#include <cstdint>

#include "core/strings.h"

inline constexpr int kMessageSize = 200;   // the shared message buffer
inline constexpr int kLineBuffSize = 207;
inline constexpr int kMessageHistory = 70; // entries of the message history

extern char Message[kMessageSize];   // shared buffer into which callers format messages
extern char LineBuff[kLineBuffSize];
extern CStringTable p_MessageMem;    // the history ring
extern int Jmessage;                 // index of the newest history entry
extern int Beta;                     // diagnostics: "Err." consistency alerts
extern int TraceMemory;

int InitMessageGlobals();            // makes the history ring; OK or ABORT

int ShowMessage(int store, int w, const char* text);
int ClearMessage();
int FlashInfo(const char* text);
int Alert1(const char* text);
int Answer(const char* question, char d);   // YES, NO or ABORT (cancel)
int TellError(int32_t caseNumber, int32_t code);
int ShowLengthType(int w);                  // the length and file format of w's document
const char* TellErrorText(int32_t code);    // the text of a known platform code, or null
const char* ShownText(int w);               // the text last shown in the Message or Info window
