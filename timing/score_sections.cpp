/*
 * Writes the tempo line and the section end of a Csound score. Both go to a window instead of the
 * score file when MIDI is being converted to Csound, and are echoed to the trace on request. Only
 * the tempo line tries to recover from a failed write.
 */
#include "timing/score_sections.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/numbers.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "soundobjects/csound_score_file.h"

namespace {

constexpr double kTempoLimit = 2147483647.;

// The metronome in beats a minute, as a reduced ratio where one can be had.
double Tempo() {
  // Qclock = 3 and Pclock = 2 give 180/2, reduced to 90. The caller must have checked that Pclock
  // is above 0, as the last return divides by it.
  double p = 0., q = 1.;
  if (Simplify(kTempoLimit, 60. * Qclock, Pclock, &p, &q) == 1 && q > 0.) return p / q;
  const double beats = std::floor(Pclock / 60.);
  if (beats > 0. && Simplify(kTempoLimit, Qclock, beats, &p, &q) == 1 && q > 0.) return p / q;
  return 60. * Qclock / Pclock;
}

}  // namespace

ReturnCode WriteCsoundTempo() {
  const std::string line = Pclock > 0. ? "t " + FixedText(0., 3) + " " + FixedText(Tempo(), 3) : "t " + FixedText(0., 3) + " 60";
  if (ConvertMIDItoCsound) {
    Println(wPrototypes7, line.c_str());
    return OK;
  }
  if (CsoundTrace) Println(wTrace, line.c_str());
  if (WriteCsoundScoreLine(line.c_str()) == OK) return OK;
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Couldn't write to file ‘%s’. May be it has been closed by another application"_mr,
                CsFileName);
  Alert1(text);
  // The score is closed and prepared again before a single second attempt; failing that too gives
  // ABORT.
  CloseCsScore();
  const int r = PrepareCsFile();
  if (r != OK) return r;
  return WriteCsoundScoreLine(line.c_str()) == OK ? OK : ABORT;
}

ReturnCode EndCsoundScoreSection() {
  if (ConvertMIDItoCsound) {
    // In Csound "e" ends the whole score, while "s" below ends just a section.
    Println(wPrototypes7, "e");
    return OK;
  }
  if (CsoundTrace) Println(wTrace, "s");
  return WriteCsoundScoreLine("s");
}
