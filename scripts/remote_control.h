#pragma once
// Remote control by high-level events: the standard events that open the
// application, give it documents and quit it, and the application's own class,
// whose events load texts into windows, set the start-up settings, the Csound
// instruments or the note convention, run a script line or the Script window, play
// a text, improvise, and pause, resume, stop, skip, hurry or repeat the running
// performance. AEventOn and SkipFlag are declared with the state core reads
// (core/engine_state.h).
//
// Each handler returns an OS error code, which the sender gets as the event's
// result: 0 for success, and a failure as a failure (a script line that aborted, a
// file not found, a name that names no convention, a text too long, a name that is
// not a plain leaf name).

#include <cstdint>

#include "core/engine_state.h"
#include "platform/events.h"

extern int Maxitems;               // items an improvisation plays before it stops (0: no limit)
extern int ReceivedOpenAppEvent;   // the application was opened plainly, without documents (read by start-up)
extern int LoadedScript;           // the open-documents event brought a script, which start-up runs


// The results a sender sees besides 0.
inline constexpr int kRemoteQuitResult = 20002;   // a script line quit the program
inline constexpr int kRemoteNoData = -1701;       // the event carries no text where one is needed
inline constexpr int kRemoteBadData = -50;             // the data can't be taken (too long, no such name)
inline constexpr int kRemoteFileNotFound = -43;
inline constexpr int kRemoteCanceled = -128;        // the user (or a save question nobody answered) kept the changes
inline constexpr int kRemoteFailed = -10000;       // what the event asked for failed
inline constexpr int kMaxRemoteText = 32767;      // the longest text an event may carry

// Dispatches a high-level event to its installed handler, with AEventOn raised
// meanwhile (and left raised after a quit, until the program ends). 1.
int DoHighLevelEvent(const plat::Event& e);
int GoodEvent();                   // every high-level event is accepted: 1

// Installs the handlers of the standard events and of the application's own class.
void InstallRemoteHandlers(int (*openDocuments)(const plat::HighLevel&));

// The handlers of the standard events.
int MyHandleOAPP(const plat::HighLevel& event);   // ReceivedOpenAppEvent = 1
// EventState = QUIT. A quit sent over the socket first asks the save questions of
// every changed document (a Cancel keeps the program running: kRemoteCanceled); a
// document not saved is told and stays changed.
int MyHandleQUIT(const plat::HighLevel& event);

// The handlers of the application's own class.
int RemoteUseText(const plat::HighLevel& event);   // 'play' 'name' 'gram' 'alph' 'glos' 'inte' 'data' 'scri'
int RemoteDoScriptLine(const plat::HighLevel& event);           // 'scln'
int RemoteLoadSettings(const plat::HighLevel& event);           // 'sett'
int RemoteLoadCsoundInstruments(const plat::HighLevel& event);  // 'csin'
int RemoteSetConvention(const plat::HighLevel& event);          // 'conv'
int RemoteControl(const plat::HighLevel& event);   // 'impr' 'dosc' 'beep' 'over' 'more' 'paus' 'fast' 'skip' 'cont'

// Renames the project's documents after the names of text (each with its kind's
// prefix): 1, or 0 when a name was refused (told in the Trace window).
int ChangeNames(const char* text);

void InitRemoteControlGlobals();
