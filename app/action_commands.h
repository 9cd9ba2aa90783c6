#pragma once
// The command handlers of the Action menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode.

int mProduce(int w);     // produces items from the start string; NO when refused
int mTemplates(int w);   // makes the templates of the grammar; RESUME while busy
int mAnalyze(int w);     // analyses the selection of the last edited window; RESUME while busy
int mResume(int w);    // ends a pause: RESUME
