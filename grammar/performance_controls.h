#pragma once
// Performance controls: the words beginning with "_" that set channels, velocities,
// controllers, transpositions, key maps, tempo ratios and the like inside items and
// right arguments. Their names come from string list 305 (p_PerformanceControl, 65
// names); the position of a name is the control index, which fixes its argument
// and its token.

#include <cstdint>

inline constexpr int kPerformanceControls = 65;   // indexes 0..64

// The control indexes that the code singles out.
enum PerformanceControlIndex : int {
  kCtrlChan = 0,
  kCtrlVel = 1,
  kCtrlScript = 4,
  kCtrlMod = 5,
  kCtrlPitchbend = 8,
  kCtrlPress = 11,
  kCtrlSwitchOn = 14,
  kCtrlSwitchOff = 15,
  kCtrlVolume = 16,
  kCtrlLegato = 19,
  kCtrlStaccato = 20,
  kCtrlPitchrange = 29,
  kCtrlPitchrate = 30,
  kCtrlModrate = 31,
  kCtrlPressrate = 32,
  kCtrlTranspose = 33,
  kCtrlVolumerate = 34,
  kCtrlVolumecontrol = 35,
  kCtrlPan = 36,
  kCtrlPanrate = 40,
  kCtrlPancontrol = 41,
  kCtrlRest = 42,
  kCtrlIns = 43,
  kCtrlValue = 44,
  kCtrlValueFirst = 45,   // 45, 46, 47: a named parameter
  kCtrlValueLast = 47,
  kCtrlRetro = 48,
  kCtrlRndseq = 49,
  kCtrlClockSeed = 50,
  kCtrlKeymap = 52,
  kCtrlRndvel = 56,
  kCtrlRotate = 57,
  kCtrlKeyxpand = 58,
  kCtrlRndtime = 59,
  kCtrlSrand = 60,
  kCtrlTempo = 61,
};

// Where a control is read, as the encoder's kinds: 0 an item, 1 a left argument, 2 a
// right argument, 4 a glossary variable, 8 a glossary definition; 1 and 4 refuse it.
//
// After separators, the longest control name at the cursor (any case) and its
// argument. Returns the control index with the cursor after it and *p_value the
// encoded argument (128 + k for a K parameter; for 14 and 15 switch + 128 * channel;
// for 33 hundredths of a semitone; for 44 and 58 256 * number constant + name or
// key); *p_num / *p_den the ratio of 61; keymap the four keys p1, p2, q1, q2 of 52.
// newscript is handed to CreateEventScript for control 4. -8 when no control name is
// at the cursor; ABORT after a printed refusal, or the negative result of the table
// that refused a script line, an instrument or a parameter name.
int GetPerformanceControl(const char** p, int where, int32_t* p_value, int newscript, int32_t* p_num,
                          int32_t* p_den, int32_t* keymap);
