#include "timing/time_setting.h"

#include <algorithm>
#include <cstdio>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "timing/item_timing.h"
#include "timing/object_sizing.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"

int LimTimeSet;

void InitTimeSettingGlobals() { LimTimeSet = 0; }

namespace {

// A pending stop request, or the time limit passed. 1 to go on.
int Pending(int checklimit, const uint32_t* p_t0) {
  if (EventState != NO) return EventState;
  if (LimTimeSet && checklimit && IsMidiDriverOn() && p_t0 != nullptr && Time_res > 0 &&
      GetDriverTime() > *p_t0 + static_cast<uint32_t>(TimeMax / Time_res)) {
    ShowMessage(1, wMessage, "Max time elapsed!");
    return QUICK;
  }
  return 1;
}

}  // namespace

int InterruptTimeSet(int checklimit, uint32_t* p_t0) {
  if (Improvize && !WriteMIDIfile && !OutCsound) {
    const int r = ListenMIDI(0, 0, 0);
    if (r == ENDREPEAT) return ENDREPEAT;
    if (r == ABORT || SkipFlag) return ABORT;
    if (r == QUICK) return QUICK;
    if (r == QUIT) return QUIT;
  }
  const int answer = MyButton(2);
  if (answer == 0) return Pending(checklimit, p_t0);
  StopCount(0);
  Interrupted = 1;
  const int alphabetDirty = Dirty[wAlphabet];
  Dirty[wAlphabet] = 0;
  const int compiled = CompiledGr;
  int r = answer;
  if (answer == 1) {
    do {
      r = MainEvent();
    } while (r != RESUME && r != STOP && r != QUIT);
    PauseOn = 0;
    if (r == RESUME) EventState = NO;
  }
  const int edited = Dirty[wAlphabet];
  Dirty[wAlphabet] = Dirty[wAlphabet] || alphabetDirty;
  if (r == QUIT) return QUIT;
  if (r == STOP) return ABORT;
  if (edited && compiled) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return ABORT;
  }
  if (LoadedIn && !CompiledIn) {
    const int c = CompileInteraction();
    if (c != OK) return c;
  }
  if (Dirty[wTimeAccuracy]) {
    const int m = ResetMIDI(0);
    if (m == ABORT || m == QUIT) return m;
    CheckSettings();
    Dirty[wTimeAccuracy] = 0;
    return AGAIN;
  }
  if (p_t0 != nullptr && IsMidiDriverOn()) *p_t0 = GetDriverTime();
  PleaseWait();
  return Pending(checklimit, p_t0);
}

namespace {

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// A work table of n zeroed entries, or null after the memory layer's alert.
template <class T>
Hdl<T> WorkTable(int64_t n) {
  Hdl<T> h = GiveSpaceFor<T>(std::max<int64_t>(n, 1));
  if (h != nullptr) std::fill(*h, *h + std::max<int64_t>(n, 1), T{});
  return h;
}

// The work tables of SetTimeObjects, freed on every exit.
struct WorkTables {
  Hdl<char> dated = nullptr, sized = nullptr;
  Hdl<int32_t> drift = nullptr, fixstart = nullptr, fixend = nullptr;
  Hdl<int32_t> coverbeg = nullptr, coverend = nullptr, beggap = nullptr, endgap = nullptr, truncbeg = nullptr,
               truncend = nullptr;

  WorkTables() = default;
  WorkTables(const WorkTables&) = delete;
  WorkTables& operator=(const WorkTables&) = delete;
  ~WorkTables() {
    for (Hdl<char>* h : {&dated, &sized}) MyDisposeHandle(h);
    for (Hdl<int32_t>* h : {&drift, &fixstart, &fixend, &coverbeg, &coverend, &beggap, &endgap, &truncbeg, &truncend})
      MyDisposeHandle(h);
  }
  bool Make(int32_t maxseq, int32_t nmax) {
    const int64_t columns = static_cast<int64_t>(maxseq) + 4;
    dated = WorkTable<char>(columns);
    sized = WorkTable<char>(static_cast<int64_t>(nmax) + 1);
    for (Hdl<int32_t>* h : {&drift, &fixstart, &fixend, &coverbeg, &coverend, &beggap, &endgap, &truncbeg, &truncend})
      *h = WorkTable<int32_t>(columns);
    return dated != nullptr && sized != nullptr && drift != nullptr && fixstart != nullptr && fixend != nullptr &&
           coverbeg != nullptr && coverend != nullptr && beggap != nullptr && endgap != nullptr &&
           truncbeg != nullptr && truncend != nullptr;
  }
};

int32_t At(Hdl<int32_t> table, int32_t c) { return c >= 0 && c < HandleCount(table) ? (*table)[c] : 0; }

// Lines 0..nmax get maxseq + 2 cells; cells added are empty (1).
int ResizeLines(int32_t nmax, int32_t maxseq) {
  if (p_Seq == nullptr) return OK;
  for (int32_t n = 0; n <= nmax && n < HandleCount(p_Seq); ++n) {
    PhaseLine& line = (*p_Seq)[n];
    if (line == nullptr) continue;
    const int32_t old = HandleCount(line);
    if (MySetHandleSize(&line, static_cast<Size>(maxseq + 2) * sizeof(PhaseCell)) != OK) return ABORT;
    for (int32_t c = old; c < maxseq + 2; ++c) (*line)[c] = 1;
  }
  return OK;
}

// Step 3: the column dates, from the metronome in striated time, 0 in smooth time.
void DateColumns(int32_t maxseq) {
  if (p_T == nullptr) return;
  const double period = Qclock > 0. && Ratio > 0. ? 1000. * Pclock * CorrectionFactor / Qclock / Ratio : 0.;
  const double step = Kpress > 1. ? Kpress : 1.;
  uint32_t last = 0;
  int32_t n = 0;
  for (double x = 1.;; x += step) {
    const uint32_t c = Class(x);
    if (c > static_cast<uint32_t>(maxseq)) break;
    if (c != last || x == 1.) {
      if (static_cast<int64_t>(c) < HandleCount(p_T))
        (*p_T)[c] = Nature_of_time == 1 ? static_cast<int32_t>(std::min((x - 1.) * period, 2147483647.)) : 0;
      last = c;
    }
    if (++n % 51 == 0) PleaseWait();
  }
}

// Each object of line nseq at the ideal dates of its sizing.
void PlaceLine(int32_t nseq, int32_t lastcolumn, const WorkTables& w) {
  const PhaseLine line = (*p_Seq)[nseq];
  const int32_t count = std::min(HandleCount(line), lastcolumn + 1);
  for (int32_t c = 1; c < count; ++c) {
    const int32_t k = (*line)[c];
    if (k == -1) break;
    if (k < 2 || k >= HandleCount(p_Instance)) continue;
    SoundObjectInstance& in = (*p_Instance)[k];
    in.TrBeg = in.TrEnd = 0;
    in.starttime = At(w.fixstart, c);
    in.endtime = At(w.fixend, c);
  }
}

// Steps 6.10 and 6.11: the line's extent, and no legato on its last object.
void LineExtent(int32_t nseq, int32_t lastcolumn, int32_t kmax, int32_t* p_tmin, int32_t* p_tmax,
                Hdl<int16_t> legato) {
  const PhaseLine line = (*p_Seq)[nseq];
  const int32_t count = std::min(HandleCount(line), lastcolumn);
  int32_t first = 0, last = 0, lastobject = 0;
  for (int32_t c = 1; c < count; ++c) {
    const int32_t k = (*line)[c];
    if (k == -1) break;
    if (k <= 1) continue;
    if (k > kmax || k >= HandleCount(p_Instance)) {
      if (Beta) Alert1("Err. TimeSet(). k > *p_kmx");
      continue;
    }
    if (first == 0) first = k;
    last = k;
    if ((*p_Instance)[k].object > 1) lastobject = k;
  }
  if (last != 0) {
    const SoundObjectInstance& in = (*p_Instance)[last];
    *p_tmax = std::max(*p_tmax, static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(in.endtime) + in.TrEnd,
                                                                          Infneg, Infpos)));
  }
  if (first != 0) {
    const SoundObjectInstance& in = (*p_Instance)[first];
    *p_tmin = std::min(*p_tmin, static_cast<int32_t>(std::clamp<int64_t>(
                                    static_cast<int64_t>(in.starttime) - in.TrBeg, Infneg, Infpos)));
  }
  if (lastobject != 0 && legato != nullptr && lastobject < HandleCount(legato) && (*legato)[lastobject] > 0 &&
      (*legato)[lastobject] <= 127)
    (*legato)[lastobject] = 0;
}

// Step 7: legato and staccato.
void Articulate(int32_t kmax, Hdl<int16_t> legato) {
  if (legato == nullptr) return;
  for (int32_t k = 2; k <= kmax && k < HandleCount(legato) && k < HandleCount(p_Instance); ++k) {
    int v = (*legato)[k];
    if (v == 0) continue;
    if (v > 127) v -= 256;
    if (v < -99) v = -99;
    SoundObjectInstance& in = (*p_Instance)[k];
    if (v > 0 && in.TrEnd > 0) continue;
    in.alpha += in.alpha * v / 100.;
    const double length = (static_cast<double>(in.endtime) - in.starttime) * (1. + v / 100.);
    in.endtime = static_cast<int32_t>(std::clamp(in.starttime + length, -2147483648., 2147483647.));
    if (in.periods < 2) in.beta = in.alpha;
  }
}

}  // namespace

int TimeSet(TokenArray item, int32_t* p_kmax, int32_t* p_tmin, int32_t* p_tmax, int32_t* p_maxseq,
            int32_t* p_nmax, Hdl<int32_t> p_lastcolumn, double maxseqapprox) {
  HideWindowOf(wInfo);
  if (CheckEmergency() != 1) return ABORT;
  *p_tmin = Infpos;
  *p_tmax = Infneg;
  Hdl<int16_t> legato = WorkTable<int16_t>(Maxevent);
  if (legato == nullptr) return ABORT;
  int bigitem = 0;
  int r = FillPhaseDiagram(item, p_kmax, p_maxseq, p_nmax, p_lastcolumn, maxseqapprox, &bigitem, &legato);
  if (r == 1) r = SetTimeObjects(bigitem, p_lastcolumn, *p_maxseq, p_nmax, p_kmax, p_tmin, p_tmax, legato);
  MyDisposeHandle(&legato);
  return r;
}

int SetTimeObjects(int bigitem, Hdl<int32_t> p_lastcolumn, int32_t maxseq, int32_t* p_nmax, int32_t* p_kmax,
                   int32_t* p_tmin, int32_t* p_tmax, Hdl<int16_t> legato) {
  const int32_t nmax = *p_nmax;
  if (ResizeLines(nmax, maxseq) != OK) return ABORT;
  const bool tell = ShowMessages || bigitem;
  if (tell) {
    HideWindowOf(wInfo);
    ShowMessage(1, wMessage, "Setting time streaks…"_mr);
  }
  DateColumns(maxseq);
  if (tell) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Positioning %ld sound-objects…"_mr, static_cast<long>(*p_kmax));
    ShowMessage(1, wMessage, line);
  }
  int r = DoSystem();
  if (r != OK) return r;
  WorkTables w;
  if (!w.Make(maxseq, nmax)) return ABORT;
  uint32_t t0 = IsMidiDriverOn() ? GetDriverTime() : 0;
  for (int32_t nseq = 0; nseq <= nmax && r == OK; ++nseq) {
    PleaseWait();
    if (p_Seq == nullptr || nseq >= HandleCount(p_Seq) || (*p_Seq)[nseq] == nullptr) continue;
    const int32_t lastcolumn = p_lastcolumn != nullptr && nseq < HandleCount(p_lastcolumn) ? (*p_lastcolumn)[nseq] : 0;
    if (!(*w.sized)[nseq]) {
      r = Calculate_alpha(nseq, nmax, maxseq, lastcolumn, Nature_of_time, w.dated);
      if (r == OK) r = SetLimits(nseq, w.coverbeg, w.coverend, w.beggap, w.endgap, w.truncbeg, w.truncend);
      if (r != OK) break;
      (*w.sized)[nseq] = 1;
    }
    r = InterruptTimeSet(0, &t0);
    if (r != OK) break;
    if (DisplayTimeSet) {
      char line[64];
      std::snprintf(line, sizeof line, "\rSequence #%ld\r", static_cast<long>(nseq + 1));
      Print(wTrace, line);
    }
    r = Fix(nseq, w.fixstart, w.fixend, Nature_of_time);
    if (r != OK) break;
    PlaceLine(nseq, lastcolumn, w);
    LineExtent(nseq, lastcolumn, *p_kmax, p_tmin, p_tmax, legato);
  }
  if (r == OK) {
    if (tell) ShowMessage(1, wMessage, "Calculating legato/staccato"_mr);
    Articulate(*p_kmax, legato);
  }
  if (EmergencyExit) r = ABORT;
  if (tell) {
    HideWindowOf(wMessage);
    HideWindowOf(wInfo);
  }
  return r;
}
