#pragma once
// The state of the performance of one item: where it goes, the play state of each
// instance, and the tables that carry notes and controls from one object to the next.
// MakeSound (timing/performance_engine.h) makes it at its entry and frees it at its
// exit; the walk (timing/performance_walk.h) reads and updates it.
//
// Words: a channel here is 0..15 (the instance's channel minus one); a line is a line
// of the phase diagram; item dates are ms from the item's start, and a message of
// item date d is sent at origin + d driver ms.

#include <array>
#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "midi/item_ticks.h"
#include "midi/midi_programs.h"
#include "platform/geometry.h"
#include "timing/continuous_control.h"
#include "timing/key_transforms.h"
#include "timing/performance_params.h"
#include "timing/piano_roll.h"

// Where the performance goes, decided at its entry; a "Save to file" answer turns the
// file modes on for the passes that follow it.
struct OutputModes {
  bool pianoroll = false;   // drawn as a piano roll in the Graphic window
  bool csound = false;      // written as Csound score statements
  bool midifile = false;    // written into the MIDI file (MIDIfileOn)
  bool realtime = false;    // sent to the driver, also when captured
  bool capture = false;     // what is sent goes to the capture stream too (ItemCapture)
  // No MIDI message leaves the program: the last-value tables are kept all the same.
  bool Silent() const { return pianoroll || csound; }
  // The real-time modes that play to a device: not captured.
  bool Sounding() const { return realtime && !capture; }
};

// The play state of one instance.
struct InstancePlayState {
  int32_t firstevent;    // index of the first record (MIDI byte or Csound score line) to play
  int32_t curevent;      // index of the next record to play
  int32_t lastevent;     // cyclic objects: the period's last record; otherwise the last record
                         // (-1 for a simple note)
  int32_t periodstart;   // cyclic objects: the period's first record; -1 for any other object
  double periodtail;     // cyclic objects: ms added to the running date when the period starts again
  int32_t periodcount;   // the period being played, from 1
  int32_t offset;        // ms from starttime to the first played record (negative for a pre-roll)
  int32_t nextdate;      // item date of the next record, Infpos when the object is finished
  uint8_t started;       // the object's start was processed in this repetition
};

// One channel's counts of NoteOns sent and not yet released, per key.
using KeyCounts = std::array<int32_t, kKeys>;

struct PerformanceState {
  PerformanceState() = default;
  ~PerformanceState();   // frees every table
  PerformanceState(const PerformanceState&) = delete;
  PerformanceState& operator=(const PerformanceState&) = delete;

  // Makes every table, for instances 0..kmax and lines 0..maxconc - 1. OK, or ABORT
  // after the memory layer's alert (what was made is freed with the state). Reads and
  // sets no global.
  ReturnCode Make(int32_t kmax, int maxconc);

  OutputModes modes;
  int32_t kmax = 0;     // the highest instance index
  int maxconc = 1;      // lines of the phase diagram

  Hdl<InstancePlayState> play = nullptr;             // instances 0..kmax
  Hdl<MappedKey> mappedkeys = nullptr;               // the notes sent through key maps
  int32_t mappedsize = 0;                            // entries of mappedkeys
  Hdl<KeyCounts> keyoncount = nullptr;               // channels 0..15
  std::array<std::array<uint8_t, kKeys>, kMIDIchannels> struck{};   // a NoteOn was sent on that key: after a
                                                     // flush its release may be lost with the queue
  Hdl<ControlFlags> active = nullptr;                // channels 0..15: the control is being performed
  Hdl<ControlInts> controlseq = nullptr;             // channels 0..15: the line performing it
  Hdl<ControlInts> controldate = nullptr;            // channels 0..15: item date of its next message
  int32_t switchmask[kMIDIchannels] = {};            // channels 0..15: the switch mask last sent
                                                     // (bit b: controller 64 + b on)
  Hdl<LineControls> control = nullptr;               // per line: its continuous control streams
  Hdl<Hdl<SequencePerformance>> currentparams = nullptr;   // per line: its parameters and notes

  // What the walk runs with.
  int32_t origin = 0;          // driver ms of item date 0 in this repetition
  int laststatus = 0;          // the running-status memory of the sends
  int32_t firstinstance = 0;   // the instance played first, 0 when there is none
  int32_t firstdate = 0;       // its date: its start less its pre-roll
  int32_t repetition = 0;      // repetitions played in the pass (an AGAIN lowers it)
  int32_t objectsdone = 0;     // objects finished, for the progress line of the file modes
  int32_t maxmidibytes = 0;    // MaxMIDIbytes at the entry
  bool paused = false;         // the user paused the performance
  bool withticks = false;      // the metronome ticks are mixed into this repetition
  ItemTicks ticks{};           // their next events
  int32_t maxseq = 0;          // columns of the phase diagram, on which the ticks are placed

  // The piano roll, while it is drawn.
  PianoRollFrame frame;
  plat::LongRect rect;         // the picture's rectangle
  int drawinginterrupted = 0;  // the user stopped the drawing
  bool drawing = false;        // the picture is open
};
