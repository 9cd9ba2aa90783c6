#include "grammar/metronome_procedures.h"

#include <cmath>
#include <cstdio>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/window_table.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/windows.h"
#include "grammar/grammar_compiler.h"
#include "platform/macroman.h"

namespace {
constexpr int kMetronomeProcedure = 13;
constexpr int kStriatedProcedure = 14;
constexpr int kSmoothProcedure = 15;
constexpr int kTempoField = 1;
constexpr int kSmoothRadio = 2;
constexpr int kStriatedRadio = 3;
}  // namespace

int ChangeMetronom(int proc, double x) {
  double p = Pclock, q = Qclock;
  int nature = Nature_of_time;
  switch (proc) {
    case kMetronomeProcedure: {
      double a = 0., b = 1.;
      MakeRatio(4294967295., x, &a, &b);
      if (a < 0.) {
        char text[kMessageSize];
        std::snprintf(text, sizeof text, "Metronome cannot be set to negative value. ‘%.4f’ not accepted"_mr, x);
        Alert1(text);
        return ABORT;
      }
      if (a == 0.) {
        p = 0.;
        q = 1.;
        break;
      }
      double qq = 0., pp = 0.;
      if (Simplify(2147483647., a, 60. * b, &qq, &pp) == 1 && pp > 0.) {
        q = qq;
        p = pp;
      } else {
        q = std::floor(a / 60.);
        p = b;
      }
      break;
    }
    case kStriatedProcedure:
      nature = 1;
      if (Pclock < 1. && NotFoundMetronom == 0) {
        Alert1("Setting time to ‘striated’ is inconsistent with having no clock"_mr);
        nature = 0;
      }
      break;
    case kSmoothProcedure:
      nature = 0;
      break;
    default:
      return OK;
  }
  if (p == Pclock && q == Qclock && nature == Nature_of_time) return OK;
  Pclock = p;
  Qclock = q;
  Nature_of_time = nature;
  // The tempo field, the time base and the tick cycles follow once those dialogs exist.
  ShowWindowInFront(wMetronom);
  UpdateDirty(1, wSettings);
  return OK;
}

int SetTempo() {
  // The tempo pedal's share joins here with the MIDI listener.
  char text[64];
  if (Pclock == 0.) {
    std::snprintf(text, sizeof text, "[no clock]");
    Nature_of_time = 0;
  } else {
    double p = 0., q = 1.;
    if (Simplify(2147483647., 60. * Qclock, Pclock, &p, &q) != 1 || !(q >= 1.)) {
      p = Qclock;
      q = std::floor(Pclock / 60.);
      if (!(q >= 1.)) q = 1.;
    }
    std::snprintf(text, sizeof text, "%.4f", p / q);
  }
  SetField(nullptr, wMetronom, kTempoField, text);
  SwitchOnOff(nullptr, wMetronom, kStriatedRadio, Nature_of_time == 1 ? 1 : 0);
  SwitchOnOff(nullptr, wMetronom, kSmoothRadio, Nature_of_time == 1 ? 0 : 1);
  return 1;
}

int SetGrammarTempo() {
  if (!Dirty[wMetronom]) return 1;
  // Taking the tempo line out of the grammar's text comes with the Metronom
  // dialog's reader; until then the grammar keeps its line.
  return 1;
}
