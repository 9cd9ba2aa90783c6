#pragma once
// The command handlers of the Action menu and item 1 of the Script menu. Each takes
// the window it acts on (normally the front window) and returns a ReturnCode. A
// command whose task this version can't do yet says so in the Message window and
// returns ABORT.

#include "core/return_code.h"

ReturnCode mCompile(int w);            // compiles what is out of date, then activates w (a beep when it failed); OK
ReturnCode mProduce(int w);            // produces items from the start string; NO when refused
ReturnCode mCheckDeterminism(int w);   // lists the rules that make a subgrammar non-deterministic; NO when refused
ReturnCode mTemplates(int w);          // makes the templates of the grammar; RESUME while busy
int mAnalyze(int w);            // analyses the selection of the last edited window; RESUME while busy
ReturnCode mPlaySelectionOrPrototype(int w);   // the prototype of the editor in front, else mPlaySelect(w)
ReturnCode mPlaySelect(int w);         // plays the selection of w (or of the last edited window); NO while busy
int mExpandSelection(int w);    // the polymetric expansion of the last edited window's selection; NO while playing
int mCaptureSelection(int w);   // plays the selection into the capture stream; NO outside the text windows
ReturnCode mShowPeriods(int w);        // spaces the periods of the Data window's selection
int mExecuteScript(int w);      // runs the Script window's script; ABORT while playing or running a script
ReturnCode mTransliterateFile(int w);  // transliterates a text file through the grammar; NO when refused
ReturnCode mResume(int w);             // ends a pause: RESUME
ReturnCode mResetSessionTime(int w);   // the session's clock starts again; OK
ReturnCode mTellSessionTime(int w);    // "Elapsed time in this session: %.0f seconds"; OK
ReturnCode mCheckScript(int w);        // checks the syntax of the Script window's script file; OK
