#pragma once
// The command handlers of the Settings menu. Each takes the window it acts on
// (normally the front window) and returns OK.

#include "core/return_code.h"

ReturnCode mMetronom(int w);                  // the Metronom window in front
ReturnCode mComputationSettings(int w);       // the Computation settings window (run switches 0 to 15)
ReturnCode mInputOutputSettings(int w);       // the General settings window (run switches 16 to 27)
ReturnCode mRandomSequence(int w);            // the random-sequence window, showing the seed
ReturnCode mTimeAccuracy(int w);              // the Time accuracy window
ReturnCode mBufferSize(int w);                // the Buffer window
ReturnCode mGraphicSettings(int w);           // the Graphic settings window
ReturnCode mDefaultPerformanceValues(int w);  // the floating dialogs, filled from their settings
ReturnCode mDefaultStrikeMode(int w);
ReturnCode mFileSavePreferences(int w);
ReturnCode mTuning(int w);
// The note-name conventions: a new one makes the grammar and the alphabet uncompiled,
// marks the settings changed and reprints the interaction; the French, English and
// Indian ones then show the note-name choice, the key numbers hide it.
ReturnCode mFrenchConvention(int w);
ReturnCode mEnglishConvention(int w);
ReturnCode mIndianConvention(int w);
ReturnCode mKeyConvention(int w);
ReturnCode mPianoRoll(int w);                 // items are drawn as a piano roll, or not
