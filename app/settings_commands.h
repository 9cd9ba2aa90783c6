#pragma once
// The command handlers of the Settings menu. Each takes the window it acts on
// (normally the front window) and returns OK.

int mMetronom(int w);                  // the Metronom window in front
int mComputationSettings(int w);       // the Computation settings window (run switches 0 to 15)
int mInputOutputSettings(int w);       // the General settings window (run switches 16 to 27)
int mRandomSequence(int w);            // the random-sequence window, showing the seed
int mTimeAccuracy(int w);              // the Time accuracy window
int mBufferSize(int w);                // the Buffer window
int mGraphicSettings(int w);           // the Graphic settings window
int mDefaultPerformanceValues(int w);  // the floating dialogs, filled from their settings
int mDefaultStrikeMode(int w);
int mFileSavePreferences(int w);
int mTuning(int w);
// The note-name conventions: a new one makes the grammar and the alphabet uncompiled,
// marks the settings changed and reprints the interaction; the French, English and
// Indian ones then show the note-name choice, the key numbers hide it.
int mFrenchConvention(int w);
int mEnglishConvention(int w);
int mIndianConvention(int w);
int mKeyConvention(int w);
int mPianoRoll(int w);                 // items are drawn as a piano roll, or not
