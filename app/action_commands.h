#pragma once
// The command handlers of the Action menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode.

int mProduce(int w);     // produces items from the start string; NO when refused
int mTemplates(int w);   // makes the templates of the grammar; RESUME while busy
int mAnalyze(int w);     // analyses the selection of the last edited window; RESUME while busy
int mPlaySelectionOrPrototype(int w);   // plays the selection (or, in the prototype editor, the prototype)
int mPlaySelect(int w);                 // plays the selection of w or the last edited window; NO when refused
int mExpandSelection(int w);            // prints the expansion of the selected items; NO while playing
int mCaptureSelection(int w);           // plays the selection into the capture stream; NO when refused
int mShowPeriods(int w);                // replaces the selected items of the Data window by their periods
int mResume(int w);    // ends a pause: RESUME
