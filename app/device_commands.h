#pragma once
// The command handlers of the Devices menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode. The three output switches
// mark the settings changed and refresh the panels' boxes.

#include "core/return_code.h"

ReturnCode mMIDI(int w);                     // switches the real-time MIDI output on or off; OK
ReturnCode mMIDIfile(int w);                 // switches the standard MIDI file output on or off (off closes the file); OK
ReturnCode mCsound(int w);                   // switches the Csound score output on or off (off closes the score); OK
ReturnCode mMIDIinputcheck(int w);           // shows the devices and types notes played into the Data window; NO when MIDI is off
ReturnCode mMIDIoutputcheck(int w);          // shows the sixteen-channel dialog; NO when MIDI is off
ReturnCode mMIDIfilter(int w);               // the MIDI filter window in front; OK
ReturnCode mMIDIorchestra(int w);            // the General MIDI programs and the MIDI orchestra window; NO when MIDI is off
ReturnCode mCsoundInstrumentsSpecs(int w);   // the Csound instruments window in front; OK
ReturnCode mShowCMSettings(int w);           // the MIDI devices dialog in front; OK
ReturnCode mOpenAudioMidiSetup(int w);       // launches the platform's audio and MIDI set-up utility
ReturnCode mOMS(int w);                      // the external driver is refused: an alert, Oms stays 0; OK
