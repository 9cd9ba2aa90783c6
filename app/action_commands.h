#pragma once
// The command handlers of the Action menu and item 1 of the Script menu. Each takes
// the window it acts on (normally the front window) and returns a ReturnCode. A
// command whose task this version can't do yet says so in the Message window and
// returns ABORT.

int mCompile(int w);            // compiles what is out of date, then activates w (a beep when it failed); OK
int mProduce(int w);            // produces items from the start string; NO when refused
int mCheckDeterminism(int w);   // lists the rules that make a subgrammar non-deterministic; NO when refused
int mTemplates(int w);          // makes the templates of the grammar; RESUME while busy
int mAnalyze(int w);            // analyses the selection of the last edited window; RESUME while busy
int mPlaySelectionOrPrototype(int w);   // the prototype of the editor in front, else mPlaySelect(w)
int mPlaySelect(int w);         // plays the selection of w (or of the last edited window); NO while busy
int mExpandSelection(int w);    // the polymetric expansion of the last edited window's selection; NO while playing
int mCaptureSelection(int w);   // plays the selection into the capture stream; NO outside the text windows
int mShowPeriods(int w);        // spaces the periods of the Data window's selection
int mExecuteScript(int w);      // runs the Script window's script; ABORT while playing or running a script
int mTransliterateFile(int w);  // transliterates a text file through the grammar; NO when refused
int mResume(int w);             // ends a pause: RESUME
int mResetSessionTime(int w);   // the session's clock starts again; OK
int mTellSessionTime(int w);    // "Elapsed time in this session: %.0f seconds"; OK
int mCheckScript(int w);        // checks the syntax of the Script window's script file; OK
