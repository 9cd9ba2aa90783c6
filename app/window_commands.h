#pragma once
// The command handlers of the Windows menu, which bring each document and settings
// window to the front (the prototypes window's is with the file commands), and the
// About box of the application menu. Each takes the front window and returns OK.

#include "core/return_code.h"

// The version, the build date and the text engine's notice; its buttons show the
// "Credits" (or "Credits.txt") and "License.txt" files of the program's folder in the
// Notice window.
ReturnCode mAbout(int w);
// The Grammar window; with the option key the compiled grammar is printed into the
// Trace window instead ("No token created in grammar" when there is none: the window
// then comes forward).
ReturnCode mGrammar(int w);
// The Alphabet window; with the option key the compiled alphabet, as mGrammar.
ReturnCode mAlphabet(int w);
ReturnCode mData(int w);
// The settings dialogs: the strike mode, file-save preferences, default performance
// values and tuning dialogs, then the Computation and General settings and the Time
// accuracy windows; with the option key only the two settings windows.
ReturnCode mMiscSettings(int w);
ReturnCode mTimeBase(int w);      // the Metronom, then the Time base dialog
ReturnCode mInteraction(int w);
ReturnCode mScript(int w);        // the Script dialog, then the Script window
// The Glossary window; with the option key the compiled glossary, when there is one.
ReturnCode mGlossary(int w);
ReturnCode mKeyboard(int w);
ReturnCode mControlPannel(int w);
ReturnCode mGraphic(int w);
ReturnCode mTrace(int w);
ReturnCode mStartString(int w);
ReturnCode mScrap(int w);
ReturnCode mNotice(int w);
ReturnCode mFAQ(int w);           // the questions dialog, in help mode
