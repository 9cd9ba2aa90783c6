#pragma once
// State that the engine owns and core reads or clears: the alerts, prompts and
// document windows of core need it without knowing the engine. Each value keeps
// its owner, whose init function (named in brackets) sets it at start-up; the
// owners' headers include this one.

#include <cstdint>

#include "core/control_rates.h"
#include "core/memory.h"

// Scripts, remote control and interaction.
extern int ScriptExecOn;   // nesting depth of script execution, 0: no script runs (InitScriptGlobals)
extern int ScriptRecOn;    // a script is being recorded (InitScriptGlobals)
extern int AEventOn;       // count of remote events being processed; suppresses questions (InitRemoteControlGlobals)
extern int SkipFlag;       // skip the item being produced: the 'skip' event, an interaction key (InitRemoteControlGlobals)
extern int OkWait;         // synchronisation waits (and remote events) may wait for the user (InitInteractionGlobals)

// Whether the documents' compiled forms are up to date; a changed or cleared
// document window clears its flags.
extern int CompiledGr;     // the grammar is compiled (InitCompiledGrammar)
extern int CompiledGl;     // the glossary is compiled (InitCompiledGrammar)
extern int CompiledAl;     // the alphabet is compiled (InitAlphabetGlobals)
extern int NoAlphabet;     // no terminal beyond "_" and "-", or the project names no alphabet (InitAlphabetGlobals)
extern int CompiledPt;     // the time patterns are compiled (InitTimePatternGlobals)
extern int CompiledIn;     // the interaction bindings reflect the Interaction document (InitInteractionGlobals)
extern int LoadedIn;       // an interaction document is loaded (InitInteractionGlobals)
extern int NeedAlphabet;   // prototypes exist without an alphabet, or an item needs them (InitPrototypeStoreGlobals)
extern int ObjectTry;      // prototypes were tried for the current alphabet (InitPrototypeStoreGlobals)
extern int ObjectMode;     // prototypes are loaded and in use (InitPrototypeStoreGlobals)
extern int CompiledCsObjects;     // the prototypes' Csound scores are compiled (InitPrototypeStoreGlobals)
extern int CompiledRegressions;   // the Csound parameter mappings are fitted (InitCsoundInstrumentGlobals)

// What the document windows and the pause dialog look at.
extern int32_t Jvok;       // terminals in use; a count of names during the count pass (InitTerminalGlobals)
extern int iProto;         // the prototype shown in the prototype editor (InitPrototypeStoreGlobals)
extern int ItemNumber;     // items produced (or played) since the production began (InitProductionGlobals)
extern int UndoFlag;       // an undo is possible: the Resume/Undo/Stop dialog is offered (InitDerivationDisplay)

// The values a project reset gives back (ResetProject, core/project_reset.h).
extern int PlayTicks;                  // the metronome ticks are played (InitTickGlobals)
extern int ResetTickFlag;              // the tick cycles restart before the next tick (InitTickGlobals)
extern int NotSaidKpress;              // the compression question may be asked again (InitItemTiming)
extern int ToldAboutPianoRoll;         // the piano-roll advice was given (InitItemTiming)
extern int IgnoreUndefinedVariables;   // the user chose to produce with undefined variables (InitProductionGlobals)
extern Hdl<int32_t> p_Initbuff;        // the grammar's start-up item, a TokenArray; null none (InitPlayRoadGlobals)

// Settings of the engine that the settings document stores (core/settings_document.h).
extern int32_t Quantization;           // ms (InitItemTiming)
extern int QuantizeOK;                 // quantize the dates (InitItemTiming)
extern int32_t SetUpTime;              // ms before a performance starts (InitItemTiming)
extern int32_t Time_res;               // milliseconds per driver-clock unit, default 10 (InitMidiDriverGlobals)
extern int32_t BufferSize;             // capacity of the item buffer, in words (InitTokenGlobals)
extern int32_t DeftBufferSize;         // settings value given to BufferSize by CreateBuffer (InitTokenGlobals)
extern int UseBufferLimit;             // ask before the item outgrows BufferSize (InitRewritingGlobals)
extern int32_t TimeMax;                // the computation time limit, in ms (InitDerivationGlobals)
inline constexpr int kPitchClasses = 12;
inline constexpr int kConventions = 4;   // note conventions: English, French, Indian, key numbers
extern int NoteConvention;             // the note convention in use, 0..3 (InitNoteNameGlobals)
extern int16_t NameChoice[kPitchClasses];   // 1: the second spelling of that pitch class is printed (InitNoteNameGlobals)
// The MIDI filter words (midi/midi_filters.h): a bit set of eighteen message kinds,
// bit 1 NoteOn (InitMidiFilterGlobals).
using MIDIFilterWord = int32_t;
extern MIDIFilterWord MIDIinputFilter;          // accepted from input (-1: all)
extern MIDIFilterWord MIDIoutputFilter;         // passed through to output (0: none)
extern MIDIFilterWord MIDIinputFilterstartup;   // the words in force at start-up
extern MIDIFilterWord MIDIoutputFilterstartup;

// The MIDI key and controller bound to each K parameter 0..127, -1 unbound (InitInteractionGlobals).
inline constexpr int kKParameterSlots = 128;
extern int ParamKey[kKParameterSlots];
extern int ParamControl[kKParameterSlots];

// Per-channel performance tables, slots 0..16 (the channels are 1..16): the
// controllers and the pitch-bend range (InitMidiOutputGlobals).
inline constexpr int kChannelSlots = kRateSlots;
extern int VolumeControl[kChannelSlots];     // the volume controller (7)
extern int PanoramicControl[kChannelSlots];  // the panoramic controller (10)
extern int PitchbendRange[kChannelSlots];    // cents of a full bend; 0: values are raw
// The sampling rates of the continuous controls are in core/control_rates.h.
