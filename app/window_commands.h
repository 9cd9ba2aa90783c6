#pragma once
// The command handlers of the Windows menu, which bring each document and settings
// window to the front (the prototypes window's is with the file commands), and the
// About box of the application menu. Each takes the front window and returns OK.

// The version, the build date and the text engine's notice; its buttons show the
// "Credits" (or "Credits.txt") and "License.txt" files of the program's folder in the
// Notice window.
int mAbout(int w);
// The Grammar window; with the option key the compiled grammar is printed into the
// Trace window instead ("No token created in grammar" when there is none: the window
// then comes forward).
int mGrammar(int w);
// The Alphabet window; with the option key the compiled alphabet, as mGrammar.
int mAlphabet(int w);
int mData(int w);
// The settings dialogs: the strike mode, file-save preferences, default performance
// values and tuning dialogs, then the Computation and General settings and the Time
// accuracy windows; with the option key only the two settings windows.
int mMiscSettings(int w);
int mTimeBase(int w);      // the Metronom, then the Time base dialog
int mInteraction(int w);
int mScript(int w);        // the Script dialog, then the Script window
// The Glossary window; with the option key the compiled glossary, when there is one.
int mGlossary(int w);
int mKeyboard(int w);
int mControlPannel(int w);
int mGraphic(int w);
int mTrace(int w);
int mStartString(int w);
int mScrap(int w);
int mNotice(int w);
int mFAQ(int w);           // the questions dialog, in help mode
