// The compression that the quantization gives an item, and the questions that
// turn quantization on, raise it or set a metronome when the item is too complex
// or too large.

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app_hooks.h"
#include "core/dialog_appearance.h"
#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/metronome_procedures.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "timing/item_sizing.h"
#include "timing/item_timing.h"
#include "timing/time_accuracy_settings.h"

namespace item_timing {

namespace {

constexpr double kMaxRate = 1000000.;
constexpr double kLargestQuantization = 2000.;   // ms
constexpr double kSmallQuantization = 100.;      // ms
constexpr int kReplySize = 256;                  // what AnswerWith writes at most

// Yes, or a cancel: the question after a cancel would otherwise come back for ever.
bool AbortJob(char deflt) { return Answer("Do you really want to abort this job", deflt) != NO; }

// The settings changed: stored, shown, and the sizing starts again.
ReturnCode Changed() {
  UpdateDirty(1, wSettings);
  SetTimeAccuracy();
  QMActivateWindow(-10, wTimeAccuracy);
  return AGAIN;
}

// The metronome a composer gives when quantization needs one. OK, or ABORT.
ReturnCode AskMetronome() {
  QMActivateWindow(-10, wTimeAccuracy);
  QMActivateWindow(-10, wMetronom);
  if (ScriptExecOn) {
    Qclock = Pclock = 1.;   // 60 beats a minute
  } else {
    Alert1("Quantization is required but you must set a metronom value");
    for (;;) {
      char reply[kReplySize] = "";
      if (AnswerWith("Set metronome to…"_mr, "60", reply) != OK) {
        if (AbortJob('N')) return ABORT;
        continue;
      }
      int32_t num = 0, den = 1;
      const double x = Myatof(reply, &num, &den);
      if (x < static_cast<double>(Infneg) || x < 0.) {
        Alert1("Incorrect value");
        continue;
      }
      // A metronome of 0 would leave no beats to divide the time by.
      if (!(x > 0.) || num < 1) {
        Alert1("Incorrect value: the metronome must be more than 0 beats a minute");
        continue;
      }
      double q = 0., p = 1.;
      if (Simplify(2147483647., num, 60. * den, &q, &p) != 1 || q < 1.)
        Simplify(2147483647., std::floor(num / 60.), den, &q, &p);
      if (!(q >= 1.) || !(p >= 1.)) {
        Alert1("Incorrect value: the metronome must be more than 0 beats a minute");
        continue;
      }
      Qclock = q;
      Pclock = p;
      break;
    }
  }
  SetTickParameters(0, 40);
  ResetTickFlag = 1;
  SetTempo();
  SetTimeBase();
  SetGrammarTempo();
  return OK;
}

// "Do you want to abort this job (answer 'no' to get another option)", then the
// offer of additional memory. OK to finish with it, AGAIN to prompt again, ABORT.
ReturnCode AbortOrMemory() {
  if (Answer("Do you want to abort this job (answer ‘no’ to get another option)"_mr, 'Y') != NO) return ABORT;
  const int a = Answer("Allow QM2 to use additional memory", 'Y');
  if (a == YES) {
    AskedTempMemory = 1;
    return OK;
  }
  if (a == ABORT) return ABORT;
  return AGAIN;
}

// The prompt for a new quantization, proposal first. AGAIN after a change, OK to
// finish as things are, ABORT.
ReturnCode PromptQuantization(double proposal, Dialogue* d) {
  for (;;) {
    char initial[32], reply[kReplySize] = "";
    std::snprintf(initial, sizeof initial, "%ld", static_cast<long>(proposal));
    if (AnswerWith("Set quantization to…"_mr, initial, reply) != OK) {
      const int r = AbortOrMemory();
      if (r == AGAIN) continue;
      return r;
    }
    const double x = Myatof(reply, nullptr, nullptr);
    if (x < 1. || x > 2147483647.) {
      Alert1("Incorrect value");
      continue;
    }
    const int32_t q = MyInt(x);
    if (q <= Quantization && Answer("Are you sure you don't want to increase the current quantization", 'N') != YES)
      continue;
    if (q < proposal) FixedMaxQuantization = 1;
    Quantization = q;
    d->corrected = true;
    return Changed();
  }
}

}  // namespace

ReturnCode Compress(Dialogue* /*d*/) {
  for (;;) {
    Kpress = 1.;
    if (!(Pclock > 0.)) return OK;
    double M = std::floor((Quantization * Qclock * Ratio / Pclock / 1000. + 1.) * 1.00001);
    if (QuantizeOK) {
      if (!(M > 1.)) return OK;
      if (M > kMaxRate) {
        Ratio = Ratio * kMaxRate / M;
        TellComplex();
        M = kMaxRate;
      } else {
        int overflow = 0;
        const double L = LCM(Ratio, M, &overflow);
        const double K = L / Ratio;
        if (!overflow && L < kRatioBound && K > 1. && K < 10. && Ratio < kMaxRate) Ratio = Round(Ratio * K);
      }
      const double n = Round(Ratio / M);
      if (n > 10.) Ratio = n * M;
      Prod = Ratio;
      Kpress = M;
      return OK;
    }
    if (!(M >= 100. || (M >= 4. && NotSaidKpress))) return OK;
    NotSaidKpress = 0;
    QMActivateWindow(-10, wTimeAccuracy);
    char question[kMessageSize];
    if (M >= 100.)
      std::snprintf(question, sizeof question, "This item is too complex. Quantization is unavoidable. Set it to %ldms",
                    static_cast<long>(Quantization));
    else
      std::snprintf(question, sizeof question,
                    "This item is quite complex. Quantization is recommended (compression rate > %u). Set it to %ldms",
                    static_cast<unsigned>(M), static_cast<long>(Quantization));
    const int a = Answer(question, 'Y');
    if (a == YES) {
      QuantizeOK = 1;
      UpdateDirty(1, wSettings);
      SetTimeAccuracy();
      QMUpdateDialog(gpDialogs[wTimeAccuracy]);
      continue;
    }
    if (a == ABORT) {
      NotSaidKpress = 1;
      if (AbortJob('N')) return ABORT;
      continue;
    }
    return OK;   // no: the item goes without compression
  }
}

ReturnCode RaiseQuantization(double columns, double affordable, Dialogue* d) {
  if (Pclock < 1.) {
    const int r = AskMetronome();
    if (r != OK) return r;
  }
  if (!QuantizeOK) {
    QMActivateWindow(-10, wTimeAccuracy);
    if (Answer("Set ‘Quantize’ to true (no other way!)"_mr, 'Y') != YES && AbortJob('Y')) return ABORT;
    QuantizeOK = 1;
    return Changed();
  }
  const double needed =
      10. * std::ceil(Quantization * (columns + 100.) / (affordable >= 1. ? affordable : 1.) / 10.);
  if (Quantization > needed) {
    Alert1("Polymetric expansion encountered an unpredicted overflow. Sorry, can't proceed further");
    return ABORT;
  }
  if (needed <= kLargestQuantization) {
    if (ScriptExecOn || d->corrected) {
      Quantization = static_cast<int32_t>(needed);
      d->corrected = true;
      return Changed();
    }
    char text[kMessageSize];
    std::snprintf(text, sizeof text,
                  "Quantization of %ldms may be increased to reduce memory requirement (%ldms will work)",
                  static_cast<long>(Quantization), static_cast<long>(needed));
    Alert1(text);
    return PromptQuantization(needed, d);
  }
  if (Quantization > kSmallQuantization) {
    if (Answer("This item would require a large quantization (greater than 2000ms). Use temporary memory instead",
               'Y') == YES) {
      FixedMaxQuantization = 1;
      AskedTempMemory = 1;
      return OK;
    }
    return PromptQuantization(needed >= 32767. ? kLargestQuantization : needed, d);
  }
  for (;;) {
    const int a = Answer("Increasing quantization may not be sufficient to reduce memory requirement. Try it anyway", 'Y');
    if (a == YES) return PromptQuantization(kLargestQuantization, d);
    if (a == NO) {
      AskedTempMemory = 1;
      FixedMaxQuantization = 1;
      return OK;
    }
    const int r = AbortOrMemory();
    if (r != AGAIN) return r;
  }
}

}  // namespace item_timing
