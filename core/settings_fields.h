#pragma once
// The line table of the settings document, between its header and its start
// string: every value in its place, read into one record and written from one, so
// that a document takes effect only once it was read whole and found sound.
//
// Lines are decimal numbers ended by CR, but for the two device names (read and not
// used) and the blank of line 4. Which fields a document holds depends on its
// version index v (core/versions.h); a field that an older document lacks takes the
// value the table gives for it.

#include <cstdint>

#include "core/colors.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "platform/geometry.h"

inline constexpr int kSettingsNameChoices = 12;

// The values of the table, in its order.
struct SettingsFields {
  int port = 0;
  int32_t quantization = 0, timeRes = 0, setUpTime = 0;
  int quantizeOK = 0;
  int natureOfTime = 0;
  double pclock = 0., qclock = 0.;
  int jmax = NRunSwitches;
  int switches[NRunSwitches] = {};
  int splitTimeObjects = 0, splitVariables = 0, useTextColor = 0;
  int32_t deftBufferSize = 0;
  int useGraphicsColor = 0, useBufferLimit = 0;
  int32_t timeMax = 0;
  int32_t seed = 0;
  int token = 0, noteConvention = 0, startFromOne = 0, smartCursor = 0;
  int graphicScaleP = 1, graphicScaleQ = 1;
  int useBullet = 0, playTicks = 0;
  int fileSaveMode = 0, fileWriteMode = 0, midiFileType = 0, csoundFileFormat = 0, progNrFrom = 1;
  double midiFadeOut = 0.;
  int c4key = 60;
  double a4freq = 440.;
  int strikeAgainDefault = 1;
  int deftVolume = 0, volumeController = 0, deftVelocity = 0, deftPanoramic = 0, panoramicController = 0,
      samplingRate = 0;
  int fontCount = 0;
  int fontSizes[WMAX] = {};
  int32_t midiOutputFilter = 0;
  int nameChoice[kSettingsNameChoices] = {};
  int32_t midiInputFilter = 0;
  int showObjectGraph = 0, showPianoRoll = 0;
  int pianoCount = 0;
  plat::RGBColor piano[kPianoColors] = {};
  int newEnvironment = 0;
  int windowCount = 0;
  int changed[WMAX] = {};
  int top[WMAX] = {}, left[WMAX] = {}, bottom[WMAX] = {}, right[WMAX] = {};
  int colorCount = 0;
  plat::RGBColor colors[kColors] = {};
};

// What reading found besides the values.
struct SettingsReading {
  int version = 0;            // the document's version index
  bool switchesRead = false;  // false: the switch count was above this system's, reading stopped there
  bool startString = false;   // "STARTSTRING:" was found: the rest of the file is the start string
  bool seedClamped = false;   // the stored seed was outside 0..32767
  int32_t storedSeed = 0;     // the seed as the document has it
};

// The values in force (the switches as their boxes show what the user clicked).
void CollectSettings(SettingsFields* f);

// Writes the lines from line 3 up to and including "STARTSTRING:". 1, or the failing write's result.
int WriteSettingsLines(const SettingsFields& f, int16_t refnum);

enum class SettingsRead { Read, Failed, Refused };
// Reads an open settings document from its first line, starting from the values in
// *f: Read (the position is then the start string's), Failed (a line is missing,
// unreadable or out of its range), Refused (a newer version the user did not want
// read). name is the document's, for the version question.
SettingsRead ReadSettingsLines(int16_t refnum, int32_t* p_pos, const char* name, SettingsFields* f,
                               SettingsReading* r);

// Puts the values read into force, with the effects the table gives each line.
// startup: the start-up settings; applysizes: window font sizes and rectangles.
void ApplySettings(const SettingsFields& f, const SettingsReading& r, int startup, int applysizes);
