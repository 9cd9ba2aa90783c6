#pragma once
// The sound-object prototype store: one prototype per object index j, held as a
// family of parallel arrays that always have the same number of slots.
//   j = 0, 1            the built-in "_" (prolongation) and "-" (silence)
//   j = 2 .. Jvok-1     the terminals of the alphabet, in the order of p_Vok
//   j = Jvok ..         the time patterns (pattern k in slot Jvok + k)
// The store holds 2 slots until prototypes are in use for a compiled alphabet,
// then Jvok + Jpatt. Modes of the limits: -1 the value is in ms, 0 in percent of
// p_Dur; p_PeriodMode also -2, no period. Dates of the MIDI code and of the score
// lines are kept as delays from the record before (delta form); edits turn them
// into dates from the object's start (point form) and back.

#include <cstdint>

#include "core/engine_state.h"  // ObjectTry, ObjectMode, NeedAlphabet, iProto, CompiledCsObjects
#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "platform/geometry.h"

// One MIDI byte with its date: a NoteOn is three records (status, key, velocity).
struct MIDIcode {
  int32_t time;       // ms: delay from the record before (the first: from the start), or a date in point form
  int32_t byte;       // status or data, 0..255
  int32_t sequence;   // track or voice number, 0 when the source has none
};
static_assert(sizeof(MIDIcode) == 12, "a MIDI code record is three 32-bit fields");

// One compiled "i" statement of a prototype's Csound score; its start date is the
// matching element of pp_CsoundTime[j].
struct CsoundScoreLine {
  int32_t instr;          // instrument number (p1)
  double duration;        // ms
  int32_t nbparameters;   // arguments after p3
  Hdl<double> h_param;    // their values from p4 on, in the MIDI scale; owned by the line
};

// Kind flags of p_Type.
inline constexpr int8_t kMIDISequenceKind = 1;   // the object plays its MIDI code
inline constexpr int8_t kOtherKind = 2;          // a kind the editor never sets
inline constexpr int8_t kCsoundScoreKind = 4;    // the object has a Csound score

// Unit modes of the limits.
inline constexpr int8_t kModeMs = -1;
inline constexpr int8_t kModePercent = 0;
inline constexpr int8_t kNoPeriod = -2;

inline constexpr int32_t kBuiltInSlots = 2;   // "_" and "-"

// The arrays of the store, indexed by object j (see the table of their initial
// values in prototype_store.cpp).
extern Hdl<int8_t> p_Type;                 // kind flags
extern Hdl<int8_t> p_FixScale;             // the dilation ratio may not change
extern Hdl<int8_t> p_OkExpand;             // may be expanded (ratio above 1)
extern Hdl<int8_t> p_OkCompress;           // may be compressed (ratio below 1)
extern Hdl<double> p_AlphaMin;             // smallest dilation ratio allowed
extern Hdl<double> p_AlphaMax;             // largest dilation ratio allowed
extern Hdl<int8_t> p_OkRelocate;           // may be moved within p_MaxDelay and p_MaxForward
extern Hdl<int8_t> p_BreakTempo;           // may break the tempo
extern Hdl<int8_t> p_BreakTempoMode;       // stored and reset only
extern Hdl<int8_t> p_OkTransp;             // transposition applies
extern Hdl<int8_t> p_OkArticul;            // articulation applies
extern Hdl<int8_t> p_OkVolume;             // volume control applies
extern Hdl<int8_t> p_OkPan;                // panoramic control applies
extern Hdl<int8_t> p_OkMap;                // key mapping applies
extern Hdl<int8_t> p_OkVelocity;           // velocity control applies
extern Hdl<int8_t> p_ContBeg;              // needs continuity at its beginning
extern Hdl<int8_t> p_ContEnd;              // needs continuity at its end
extern Hdl<int32_t> p_MaxBegGap;           // largest gap before (Infpos: unlimited)
extern Hdl<int32_t> p_MaxEndGap;           // largest gap after
extern Hdl<int8_t> p_ContBegMode;          // unit of p_MaxBegGap
extern Hdl<int8_t> p_ContEndMode;          // unit of p_MaxEndGap
extern Hdl<int8_t> p_CoverBeg;             // the beginning may be covered without limit
extern Hdl<int8_t> p_CoverEnd;             // the end may be covered without limit
extern Hdl<int32_t> p_MaxCoverBeg;         // largest covering of the beginning otherwise
extern Hdl<int32_t> p_MaxCoverEnd;         // largest covering of the end otherwise
extern Hdl<int8_t> p_CoverBegMode;         // unit of p_MaxCoverBeg
extern Hdl<int8_t> p_CoverEndMode;         // unit of p_MaxCoverEnd
extern Hdl<int8_t> p_TruncBeg;             // the beginning may be truncated without limit
extern Hdl<int8_t> p_TruncEnd;             // the end may be truncated without limit
extern Hdl<int32_t> p_MaxTruncBeg;         // largest truncation of the beginning otherwise
extern Hdl<int32_t> p_MaxTruncEnd;         // largest truncation of the end otherwise
extern Hdl<int8_t> p_TruncBegMode;         // unit of p_MaxTruncBeg
extern Hdl<int8_t> p_TruncEndMode;         // unit of p_MaxTruncEnd
extern Hdl<int8_t> p_PivType;              // pivot: 1 beginning, 2 end, 3 first NoteOn, 4 last NoteOff,
                                           // 5 middle, 6 middle of the notes, 7 at p_PivPos
extern Hdl<int8_t> p_PivMode;              // unit of p_PivPos (-1 or 0)
extern Hdl<float> p_PivPos;                // pivot position
extern Hdl<int8_t> p_DelayMode;            // unit of p_MaxDelay
extern Hdl<int32_t> p_MaxDelay;            // largest delay when relocating
extern Hdl<int8_t> p_ForwardMode;          // unit of p_MaxForward
extern Hdl<int32_t> p_MaxForward;          // largest forward move when relocating
extern Hdl<int8_t> p_RescaleMode;          // stored and reset only
extern Hdl<int32_t> p_PreRoll;             // ms the stream starts before the time origin
extern Hdl<int32_t> p_PostRoll;            // ms added to the duration
extern Hdl<int8_t> p_PreRollMode;          // how the editor shows the pre-roll (the value is ms)
extern Hdl<int8_t> p_PostRollMode;         // the same for the post-roll
extern Hdl<int8_t> p_PeriodMode;           // -2 no period, -1 p_BeforePeriod in ms, 0 in percent
extern Hdl<float> p_BeforePeriod;          // the initial part that precedes the period
extern Hdl<int8_t> p_ForceIntegerPeriod;   // only whole periods are played
extern Hdl<int8_t> p_StrikeAgain;          // -1 the default StrikeAgainDefault, 0 no, 1 strike again
extern Hdl<int8_t> p_DiscardNoteOffs;      // the performer discards the code's NoteOffs
extern Hdl<int8_t> p_AlphaCtrl;            // the dilation ratio is sent as a controller
extern Hdl<int16_t> p_AlphaCtrlNr;         // that controller's number 0..254, -1 none
extern Hdl<int8_t> p_AlphaCtrlChan;        // its channel 1..16, -1 none
extern Hdl<int8_t> p_DefaultChannel;       // 0 the performance's channel, -1 channel 0, 1..16 forced
extern Hdl<int32_t> p_Dur;                 // duration in ms (SetPrototypeDuration)
extern Hdl<int32_t> p_Tref;                // reference period in ms, 0 none
extern Hdl<int32_t> p_Resolution;          // stored; must be positive
extern Hdl<double> p_Quan;                 // quantization step of the editor in ms, 0 none
extern Hdl<int32_t> p_Tpict;               // insert point in ms, Infneg none
extern Hdl<plat::RGBColor> p_ObjectColor;  // all 65535: the default colour
extern Hdl<int32_t> p_MIDIsize;            // records in the MIDI code
extern Hdl<Hdl<MIDIcode>> pp_MIDIcode;     // the MIDI code, or null
extern Hdl<int32_t> p_Ifrom;               // first record of the last paste
extern Hdl<int8_t> p_PasteDone;            // the last paste can be undone
extern Hdl<int32_t> p_PastedRecords;       // records the last paste added (what its undo removes)
extern Hdl<int32_t> p_PasteShift;          // ms by which it delayed the records after it
extern Hdl<int32_t> p_CsoundSize;          // compiled score lines
extern Hdl<Hdl<CsoundScoreLine>> pp_CsoundScore;   // the compiled score, or null
extern Hdl<Hdl<int32_t>> pp_CsoundTime;    // the score lines' start dates in ms, or null
extern Hdl<CStringHandle> pp_CsoundScoreText;   // the score as text, or null
extern Hdl<float> p_CsoundTempo;           // the score's tempo in beats per minute
extern Hdl<int8_t> p_CompiledCsoundScore;  // the score text is compiled
extern Hdl<int32_t> p_CsoundInstr;         // 0 the performance's instrument, < 0 instrument 0, > 0 forced
extern Hdl<int32_t> p_CsoundAssignedInstr; // instrument a MIDI-only object is converted to, -1 none
extern Hdl<CStringHandle> pp_Comment;      // comment text, or null

extern int iProto;              // the prototype shown in the editor, 2..Jvok-1, or 0
extern int ObjectMode;          // prototypes are loaded and in use for the current alphabet
extern int ObjectTry;           // loading them was tried (or they were created empty)
extern int NeedAlphabet;        // the terminals are used as sound-objects
extern int CompiledCsObjects;   // every prototype's score is compiled
extern int PointMIDI;           // the MIDI code being edited is in point form
extern int PointCsound;         // the score dates being edited are in point form
// The metronome click of the editor while a prototype is recorded (page 5), kept with
// the prototypes document: 84, 1 and 64 at start.
extern int PrototypeTickKey;        // 0..127
extern int PrototypeTickChannel;    // 1..16
extern int PrototypeTickVelocity;   // 1..127

// Start-up: every array for the two built-in slots. The result of DoSystem, or
// ABORT when an allocation fails.
ReturnCode MakeSoundObjectSpace();

// Resizes every array to n slots (never below the two built-in ones). With init,
// the terminals' slots are reset; without, the terminals' slots it adds get the
// values of a new slot. Every slot from max(Jvok, 2) on gets the values of a new
// slot, the time patterns' with their ratio. shift (0 or 1): slots between Jvok
// and the first time pattern while a terminal is being inserted. Handles held by
// the slots it replaces or cuts are freed. The result of DoSystem, or ABORT (the
// store is left at its former size when memory is short).
ReturnCode ResizeObjectSpace(int init, int32_t n, int shift);

// Asks to save the prototypes, then releases them down to the two built-in slots
// and resets the editor's front page. 0 when the save question was not answered
// with OK (nothing changed), ABORT when a release fails, else the result of DoSystem.
ReturnCode ReleaseObjectPrototypes();

// Gives terminal slot j its reset values, freeing its MIDI code, score and comment.
// 0 for a j that is not a terminal's slot, ABORT when a free fails, else OK.
ReturnCode ResetPrototype(int32_t j);

// 0 when slot j has neither MIDI code nor score lines (or is no slot), else 1.
int CheckPrototypeSize(int32_t j);

// 1 when window w is one of the eight pages of the prototype editor.
int PrototypeWindow(int w);

// Frees slot j's compiled score lines with their arguments; p_CsoundSize 0. OK,
// 0 for no slot, ABORT when a free fails.
ReturnCode ReleaseCsoundScore(int32_t j);

// Marks prototype j's Csound score uncompiled (nothing outside the store); 1.
int ForgetCompiledCsoundScore(int32_t j);

// The stored form of p_AlphaCtrlNr: documents write none (-1) as 255, and older
// ones may hold -1. Reading gives -1 for either and for anything outside 0..254.
int16_t AlphaCtrlNrFromStored(long stored);
long StoredAlphaCtrlNr(int16_t nr);   // -1 is written 255

void InitPrototypeStoreGlobals();

// ---------------------------------------------------------------------------
// Bounds of the store, which every reader checks before indexing a slot.

// Number of slots of the store (2 before prototypes are in use).
int32_t PrototypeSlots();
// 1 when j is a slot of the store.
inline bool IsPrototypeSlot(int32_t j) { return j >= 0 && j < PrototypeSlots(); }
// 1 when j is a terminal's slot: 2 <= j < Jvok and within the store.
bool IsTerminalPrototype(int32_t j);
// Records of slot j's MIDI code that can be read (p_MIDIsize bounded by the handle).
int32_t UsableMIDIsize(int32_t j);
// Score lines of slot j that can be read (p_CsoundSize bounded by both handles).
int32_t UsableCsoundSize(int32_t j);
// The name of terminal j (its prototype's), "" when it has none.
const char* PrototypeName(int32_t j);
