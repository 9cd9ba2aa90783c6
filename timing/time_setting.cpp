#include "timing/time_setting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/derivation.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "timing/constraint_solver.h"
#include "timing/item_timing.h"
#include "timing/object_sizing.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"

// Read by InterruptTimeSet only when its caller also passes checklimit and the MIDI driver is on.
int LimTimeSet;

void InitTimeSettingGlobals() { LimTimeSet = 0; }

namespace {

constexpr double kDateSlack = 1e-12;   // relative: far above the rounding, far below a ms

// The text shows only with Beta on. Callers must still return a code or skip the item themselves,
// since nothing stops here.
void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

void Hide(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// 0 stands in when the driver is off. InterruptTimeSet tests the driver again before it counts
// from this date, so that 0 is not taken for a start time.
uint32_t DriverDate() { return IsMidiDriverOn() ? GetDriverTime() : 0; }

// The pause that a click asks for, or the stop that the poll reported (answer), and
// what must be checked after it. withCompileCheck: the time-setting's own pause,
// which compiles the project again and tells an edited alphabet whatever the
// grammar's state. OK to go on, AGAIN when the time accuracy changed, or the code
// the time-setting ends with.
ReturnCode PauseAndCheck(int answer, bool withCompileCheck, uint32_t* p_t0) {
  StopCount(0);
  SetButtons(1);
  Interrupted = 1;
  // An edit of the alphabet during the pause shows in its dirty flag.
  const int alphabetDirty = Dirty[wAlphabet];
  // Cleared so that a flag found set after the pause can only come from the pause itself. The
  // earlier value waits in alphabetDirty and is merged back on the paths that go on.
  Dirty[wAlphabet] = 0;
  const int compiled = CompiledGr;
  int r = answer;
  if (answer == 1) {
    r = WaitForResume();
    PauseOn = 0;
    // A resume also clears the pending event. Otherwise the EventState test that follows this call
    // in SetLine and InterruptTimeSet would end the work just resumed.
    if (r == RESUME) EventState = NO;
  }
  if (r == QUIT) {
    // The flag is the only record of unsaved changes: it must survive a quit.
    Dirty[wAlphabet] = Dirty[wAlphabet] || alphabetDirty;
    return QUIT;
  }
  // The flag stays set on this way out, so the edit is still recorded as unsaved. From
  // InterruptTimeSet, an edit counts only if the grammar was compiled before the pause.
  if (Dirty[wAlphabet] && (withCompileCheck || compiled)) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return ABORT;
  }
  Dirty[wAlphabet] = Dirty[wAlphabet] || alphabetDirty;
  if (r == STOP || r == ABORT) return ABORT;
  // Tests the state from before the pause: a grammar that was not compiled then is not compiled
  // here.
  if (withCompileCheck && compiled && CompileCheck() != OK) return ABORT;
  if (LoadedIn && !CompiledIn) {
    const int c = CompileInteraction();
    if (c != OK) return withCompileCheck ? ABORT : c;
  }
  // New time accuracy makes the dates computed so far useless, hence AGAIN instead of OK. The flag
  // is cleared first, or the next pause would ask for another restart with nothing changed.
  if (Dirty[wTimeAccuracy]) {
    const int m = ResetMIDI(0);
    if (m == ABORT || m == QUIT) return m;
    CheckSettings();
    Dirty[wTimeAccuracy] = 0;
    return AGAIN;
  }
  // The time limit starts again from the resume, so the length of the pause is not charged to the
  // computation.
  if (p_t0 != nullptr) *p_t0 = DriverDate();
  PleaseWait();
  return OK;
}

// One pass of setting a filled diagram in time. The work tables live as long as it.
class TimeSetting {
 public:
  TimeSetting(int bigitem, Hdl<int32_t> p_lastcolumn, int32_t maxseq, int32_t nmax, int32_t kmax,
              Hdl<int16_t> legato)
      : big_(bigitem != 0), lastcolumn_(p_lastcolumn), maxseq_(maxseq), nmax_(nmax), kmax_(kmax), legato_(legato) {}
  ~TimeSetting();
  TimeSetting(const TimeSetting&) = delete;
  TimeSetting& operator=(const TimeSetting&) = delete;

  int Run(int32_t* p_tmin, int32_t* p_tmax);

 private:
  // Either condition is enough here, while Say and Progress need both: a small item with messages
  // on gets the general messages but not the step-by-step ones.
  bool Verbose() const { return ShowMessages || big_; }
  void Say(const char* text) const {
    if (ShowMessages && big_) ShowMessage(0, wMessage, text);
  }
  ReturnCode Check();
  ReturnCode DateColumns();
  ReturnCode Allocate();
  ReturnCode SetLine(int32_t nseq, bool* p_restart);
  ReturnCode Solve(int32_t nseq);
  ReturnCode StepRelease(int* p_refused);
  ReturnCode AfterAllSolutions(bool* p_accepted);
  ReturnCode DriftStriated(int32_t nseq, bool* p_broken);
  ReturnCode InterpolateSmooth(int32_t nseq);
  ReturnCode Extent(int32_t nseq);
  void DropLastLegato(int32_t nseq);
  ReturnCode Articulate();
  void Progress(int32_t nseq) const;

  // A missing line comes back as null and, below, a missing end column as 0, so loops bounded by
  // them do no work instead of reading outside the tables.
  PhaseLine Line(int32_t nseq) const {
    return (p_Seq != nullptr && nseq >= 0 && nseq < HandleCount(p_Seq)) ? (*p_Seq)[nseq] : nullptr;
  }
  int32_t LastColumn(int32_t nseq) const {
    return (lastcolumn_ != nullptr && nseq >= 0 && nseq < HandleCount(lastcolumn_)) ? (*lastcolumn_)[nseq] : 0;
  }

  const bool big_;
  Hdl<int32_t> lastcolumn_;
  const int32_t maxseq_, nmax_, kmax_;
  Hdl<int16_t> legato_;

  // dated_ is per column and is kept from line to line: once a line has dated a column in smooth
  // time, later lines treat it as dated. sized_ is per line and survives a restart, so a line is
  // sized only once in a pass.
  Hdl<char> dated_ = nullptr, sized_ = nullptr;
  Hdl<int32_t> drift_ = nullptr, fixstart_ = nullptr, fixend_ = nullptr, coverbeg_ = nullptr, coverend_ = nullptr,
               beggap_ = nullptr, endgap_ = nullptr, truncbeg_ = nullptr, truncend_ = nullptr;
  uint32_t t0_ = 0;
  int firsttime_ = 1;
  // Kept in 64 bits and started at the opposite extremes, so the first object found replaces both,
  // and subtracting TrBeg or adding TrEnd can't overflow before StoreDate gets the result.
  int64_t tmin_ = Infpos, tmax_ = Infneg;
};

TimeSetting::~TimeSetting() {
  for (Hdl<int32_t>* h :
       {&drift_, &fixstart_, &fixend_, &coverbeg_, &coverend_, &beggap_, &endgap_, &truncbeg_, &truncend_})
    MyDisposeHandle(h);
  MyDisposeHandle(&dated_);
  MyDisposeHandle(&sized_);
}

// The diagram is what the filling makes: lines 0 to nmax, dates up to maxseq + 1.
ReturnCode TimeSetting::Check() {
  // The indexes used later rest on these tests: lines up to nmax_, instances up to kmax_. The
  // margin of 8 under Infpos leaves room for the table sizes maxseq_ + 2 and maxseq_ + 4.
  if (p_Seq == nullptr || p_Instance == nullptr || p_T == nullptr || lastcolumn_ == nullptr || maxseq_ < 1 ||
      nmax_ < 0 || nmax_ >= HandleCount(p_Seq) || nmax_ >= HandleCount(lastcolumn_) || maxseq_ > Infpos - 8 ||
      kmax_ >= HandleCount(p_Instance)) {
    Diagnose("Err. SetTimeObjects(). The phase diagram is not filled");
    return ABORT;
  }
  // The table is indexed by instance number, from 0 to kmax_, so it needs at least kmax_ + 1
  // entries.
  if (legato_ != nullptr && HandleCount(legato_) <= kmax_) {
    Diagnose("Err. SetTimeObjects(). The legato table is too short");
    return ABORT;
  }
  return OK;
}

// Walks the positions 1, 1 + step, 1 + 2 * step and so on, asks Class for the column of each, and
// stops at the first one beyond maxseq_. In smooth time the columns reached get 0, to be dated
// later by InterpolateSmooth.
ReturnCode TimeSetting::DateColumns() {
  if (HandleCount(p_T) < maxseq_ + 2) {
    const int32_t old = HandleCount(p_T);
    if (MySetHandleSize(&p_T, static_cast<Size>(maxseq_ + 2) * static_cast<Size>(sizeof(int32_t))) != OK) return ABORT;
    std::fill(*p_T + old, *p_T + maxseq_ + 2, 0);
  }
  const bool striated = Nature_of_time == 1;
  if (Ratio <= 0. || (striated && Qclock <= 0.)) {
    Diagnose("Err. SetTimeObjects(). No metronome to date the columns");
    return ABORT;
  }
  // Milliseconds per undivided position. With Pclock, Qclock and CorrectionFactor at 1 this is
  // 1000; with a Ratio of 4, position 3 is then dated (3 - 1) * 1000 / 4 = 500 ms.
  const double perPosition = striated ? 1000. * Pclock * CorrectionFactor / Qclock : 0.;
  const double step = Kpress >= 1. ? Kpress : 1.;
  uint32_t previous = 0;
  bool first = true;
  int32_t shown = 0;
  for (int64_t n = 0;; ++n) {
    const double x = 1. + static_cast<double>(n) * step;
    const uint32_t c = Class(x);
    if (c > static_cast<uint32_t>(maxseq_)) break;
    // Successive positions can fall in the same column; the first one gives the date and the
    // others are passed over.
    if (!first && c == previous) continue;
    first = false;
    previous = c;
    // Truncated to the ms; a date that stands for a whole ms is not a hair below it
    // for the rounding of the correction factor.
    const double exact = (x - 1.) * perPosition / Ratio;
    const double date = striated ? std::trunc(exact + std::fabs(exact) * kDateSlack) : 0.;
    // The first test catches a NaN, the others a value too large for 64 bits. Both must come
    // before the cast below, which is undefined for such values.
    if (!(date == date) || date > 9.2e18 || date < -9.2e18) return DateOutOfRange(Infpos + 1LL);
    if (!StoreDate(static_cast<int64_t>(date), &(*p_T)[c])) return ABORT;
    if (++shown % 51 == 0) PleaseWait();
  }
  return OK;
}

// Each table goes into its member as soon as it is obtained, so if a later one fails the
// destructor still releases those already made.
ReturnCode TimeSetting::Allocate() {
  const int64_t n = static_cast<int64_t>(maxseq_) + 4;
  dated_ = GiveSpaceFor<char>(n);
  sized_ = GiveSpaceFor<char>(static_cast<int64_t>(nmax_) + 1);
  if (dated_ == nullptr || sized_ == nullptr) return ABORT;
  std::fill(*dated_, *dated_ + n, 0);
  std::fill(*sized_, *sized_ + nmax_ + 1, 0);
  // The dates and limits are written for every column a line reads; the drift is
  // read beyond the line's end and starts at 0.
  for (Hdl<int32_t>* h :
       {&drift_, &fixstart_, &fixend_, &coverbeg_, &coverend_, &beggap_, &endgap_, &truncbeg_, &truncend_}) {
    *h = GiveSpaceFor<int32_t>(n);
    if (*h == nullptr) return ABORT;
  }
  std::fill(*drift_, *drift_ + n, 0);
  return OK;
}

void TimeSetting::Progress(int32_t nseq) const {
  if (!(ShowMessages && big_)) return;
  char line[kMessageSize];
  // The rate is printed as an unsigned integer only below 2^32, because converting a larger double
  // to unsigned is undefined; beyond that it is printed as a double.
  if (Kpress <= 1.)
    std::snprintf(line, sizeof line, "%ld objects. No compression.  Sequence %ld/%ld", static_cast<long>(kmax_),
                  static_cast<long>(nseq) + 1, static_cast<long>(nmax_) + 1);
  else if (Kpress < 4294967296.)
    std::snprintf(line, sizeof line, "%ld objects. Compression rate = %u  Sequence %ld/%ld", static_cast<long>(kmax_),
                  static_cast<unsigned>(Kpress), static_cast<long>(nseq) + 1, static_cast<long>(nmax_) + 1);
  else
    std::snprintf(line, sizeof line, "%ld objects. Compression rate = %.0f  Sequence %ld/%ld",
                  static_cast<long>(kmax_), Kpress, static_cast<long>(nseq) + 1, static_cast<long>(nmax_) + 1);
  FlashInfo(line);
}

// In step mode, after a line found no solution: which constraint to release. OK to
// solve again; ABORT.
ReturnCode TimeSetting::StepRelease(int* p_refused) {
  Print(wTrace, "\rRelease:\r\r");
  if (!DiscontinuityOK) Print(wTrace, "C)ontinuity\r");
  if (!CoverOK) Print(wTrace, "O)verlapping\r");
  if (!DiscontinuityOK || !CoverOK) Print(wTrace, "B)oth continuity and overlapping\r");
  Print(wTrace, "Q)uit\r");
  switch (GetCap()) {
    case 'Q':
      return ABORT;
    // Releasing one constraint puts the other back in force, so the user tries them one at a time;
    // B is the key that releases both.
    case 'C':
      DiscontinuityOK = 1;
      CoverOK = 0;
      break;
    case 'O':
      CoverOK = 1;
      DiscontinuityOK = 0;
      break;
    case 'B':
      CoverOK = DiscontinuityOK = 1;
      break;
    case 'S':
      CoverOK = DiscontinuityOK = 0;
      break;
    // An unknown key leaves the constraints as they are and still returns OK: Solve tries the line
    // again, fails the same way and shows the menu again. The count goes back to 0 at the first
    // key that is taken.
    default:
      plat::SysBeep(10);
      // The same question again and again with no answer it takes is a quit.
      if (++*p_refused >= kMaxRefusedKeys) return ABORT;
      return OK;
  }
  *p_refused = 0;
  return OK;
}

// After every canonic solution of a line was shown. OK with *p_accepted, or ABORT.
ReturnCode TimeSetting::AfterAllSolutions(bool* p_accepted) {
  Print(wTrace, "\rS)how again solution\r");
  Print(wTrace, "A)ccept solution\r");
  Print(wTrace, "Q)uit\r");
  const char key = GetAnswerKey("SAQ");
  Print(wTrace, "\r");
  if (key == 'Q') return ABORT;
  *p_accepted = key == 'A';
  // For S, *p_accepted is false and Solve goes round again, which shows the solutions anew.
  return OK;
}

// Sizes nothing, solves line nseq until it has a solution or none is left. 1, 0 or
// the code to end with.
ReturnCode TimeSetting::Solve(int32_t nseq) {
  // Each round runs Fix and then Locate with the constraints now in force. On failure the flags
  // are loosened and the loop goes on, so it ends with a solution, a stop code, or 0 when nothing
  // is left to release.
  int refused = 0;
  for (;;) {
    Say("Placing objects");
    int r = Fix(nseq, fixstart_, fixend_, Nature_of_time);
    if (r != OK) return r;
    Say("Solving constraints");
    r = Locate(nseq, lastcolumn_, kmax_, drift_, &t0_, fixstart_, fixend_, coverbeg_, coverend_, beggap_,
               endgap_, truncbeg_, truncend_, Nature_of_time, firsttime_, dated_);
    if (r == 1) return 1;
    if (r == ABORT || r == ENDREPEAT || r == AGAIN || r == QUIT) return r;
    if (r == 0 || r == QUICK) {
      if (ShowGraphic || !Improvize) FlashInfo("Must release constraints…"_mr);
      // A quick request skips the gradual release: both constraints go at once and the line gets
      // one more try. If that also answers QUICK, the code is passed up.
      if (r == QUICK) {
        // With nothing left to release, a quick request ends the time-setting.
        if (CoverOK && DiscontinuityOK) return QUICK;
        if (ShowMessages) ShowMessage(1, wMessage, "Quick!");
        CoverOK = DiscontinuityOK = 1;
        continue;
      }
      if (StepTimeSet) {
        if (StepRelease(&refused) != OK) return ABORT;
        continue;
      }
      const char* released = nullptr;
      // From (CoverOK, DiscontinuityOK) = (0, 0) the order is (1, 0), (0, 1), (1, 1), then 0 is
      // returned: four attempts at most. With NoConstraint the line starts at (1, 1), so a first
      // failure is final.
      if (!CoverOK && !DiscontinuityOK) {
        released = "Releasing overlapping";
        CoverOK = 1;
      } else if (CoverOK && !DiscontinuityOK) {
        released = "Releasing continuity";
        CoverOK = 0;
        DiscontinuityOK = 1;
      } else if (!CoverOK && DiscontinuityOK) {
        released = "Releasing continuity and overlapping";
        CoverOK = 1;
      } else {
        return 0;
      }
      if (ShowGraphic || PlaySelectionOn || !Improvize) ShowMessage(1, wMessage, released);
      continue;
    }
    // The solutions have been shown one after the other; the user now accepts or sees them again.
    if (r == -1) {
      bool accepted = false;
      if (AfterAllSolutions(&accepted) != OK) return ABORT;
      if (accepted) return 1;
      continue;
    }
    return r;
  }
}

// Striated time: the tempo breaks of the line move the column dates. *p_broken: a
// break of 4 ms or more, which is carried to the columns after it.
ReturnCode TimeSetting::DriftStriated(int32_t nseq, bool* p_broken) {
  Say("Calculating global drift");
  bool broken = false;
  int32_t previous = 0;
  // Beyond the line's end the drifts are 0: only a break carried there moves dates.
  const int32_t last = LastColumn(nseq);
  for (int32_t c = 1; c <= maxseq_ && (broken || c <= last); ++c) {
    int32_t d = (*drift_)[c];
    // Once broken, a drift under 4 is replaced by the last one carried, and a new drift of 4 or
    // more takes over without being added to it. Drifts 0, 6, 0, 2 on dates 0, 250, 500, 750 give
    // 0, 256, 506, 756. Before a break, a small drift moves its own column only.
    if (d >= 4) broken = true;
    else if (broken) d = previous;
    if (!StoreDate(static_cast<int64_t>((*p_T)[c]) + d, &(*p_T)[c])) return ABORT;
    previous = d;
    (*drift_)[c] = 0;
  }
  *p_broken = broken;
  return OK;
}

// Smooth time: the columns where this line has an object or its end take their dates.
ReturnCode TimeSetting::InterpolateSmooth(int32_t nseq) {
  Say("Interpolating streaks");
  PhaseLine line = Line(nseq);
  const int32_t cells = line != nullptr ? HandleCount(line) : 0;
  const int32_t last = LastColumn(nseq);
  // Holds the last dated column's date, so dates can't run backwards: 400 followed by 380 becomes
  // 400 and 400.
  int32_t before = Infneg;
  for (int32_t c = 1; c <= maxseq_; ++c) {
    const PhaseCell cell = c < cells ? (*line)[c] : 0;
    // Run fills the cells it adds to a line with -1, the same value as an end. Without this bound
    // that filler would mark columns past the line's end as dated.
    const bool ofLine = c <= last;
    if (ofLine && (cell > 0 || cell == -1)) (*dated_)[c] = 1;
    if ((*dated_)[c]) {
      int32_t& date = (*p_T)[c];
      if (!StoreDate(static_cast<int64_t>(date) + (*drift_)[c], &date)) return ABORT;
      if (before != Infneg && date < before) date = before;
      // A column inside the line with neither an object nor an end, and dated by no line so far,
      // must stay at 0, which LocalPeriod reads as having no date. The reset takes place whether
      // or not Beta shows the alert.
      before = date;
    } else if (ofLine && (*p_T)[c] != 0) {
      if (Beta) {
        char text[kMessageSize];
        std::snprintf(text, sizeof text, "Err. SetTimeObjects() nseq = %ld maxseq = %lu (*p_T)[%ld] = %ld",
                      static_cast<long>(nseq), static_cast<unsigned long>(maxseq_), static_cast<long>(c),
                      static_cast<long>((*p_T)[c]));
        Alert1(text);
      }
      (*p_T)[c] = 0;
    }
    (*drift_)[c] = 0;
  }
  return OK;
}

// Takes the extent from the line's first and last objects in column order, leaving out cells of 1
// or less. A first object starting at 1000 with a TrBeg of 200 brings tmin_ down to 800 unless it
// is already lower. It must follow the solving, which settles the dates read here.
ReturnCode TimeSetting::Extent(int32_t nseq) {
  PhaseLine line = Line(nseq);
  if (line == nullptr) return OK;
  const int32_t last = std::min(LastColumn(nseq), HandleCount(line));
  PhaseCell first = 0, final = 0;
  for (int32_t c = 1; c < last; ++c) {
    const PhaseCell k = (*line)[c];
    if (k <= 1) continue;
    if (k > kmax_) {
      Diagnose("Err. TimeSet(). k > *p_kmx");
      continue;
    }
    if (first == 0) first = k;
    final = k;
  }
  if (first == 0) return OK;
  const SoundObjectInstance& a = (*p_Instance)[first];
  const SoundObjectInstance& z = (*p_Instance)[final];
  tmin_ = std::min<int64_t>(tmin_, static_cast<int64_t>(a.starttime) - a.TrBeg);
  tmax_ = std::max<int64_t>(tmax_, static_cast<int64_t>(z.endtime) + z.TrEnd);
  return OK;
}

// Searches back from the line's end for the last real object and clears its legato. A lengthening
// there would move its end past the date Extent has just measured. Values above 127 stand for
// staccato and are kept, and the search stops at that object either way.
void TimeSetting::DropLastLegato(int32_t nseq) {
  PhaseLine line = Line(nseq);
  if (line == nullptr || legato_ == nullptr) return;
  for (int32_t c = std::min(LastColumn(nseq), HandleCount(line)) - 1; c >= 1; --c) {
    const PhaseCell k = (*line)[c];
    if (k <= 1 || k > kmax_ || (*p_Instance)[k].object <= 1) continue;
    int16_t& v = (*legato_)[k];
    if (v > 0 && v <= 127) v = 0;
    return;
  }
}

// Values are percentages, with those above 127 read as negative: 206 means -50. An object from
// 1000 to 1500 ends at 1750 with 50 and at 1250 with 206, its alpha multiplied by 1.5 or 0.5. The
// floor of -99 keeps some duration. Since alpha is scaled in place, this must run once only, after
// the last restart.
ReturnCode TimeSetting::Articulate() {
  if (legato_ == nullptr) return OK;
  Say("Calculating legato/staccato");
  for (int32_t k = 2; k <= kmax_; ++k) {
    int v = (*legato_)[k];
    if (v == 0) continue;
    if (v > 127) v -= 256;
    if (v < -99) v = -99;
    SoundObjectInstance& in = (*p_Instance)[k];
    // A legato can't lengthen what was cut at its end.
    if (v > 0 && in.TrEnd > 0) continue;
    in.alpha += in.alpha * v / 100.;
    const double end =
        static_cast<double>(in.starttime) + static_cast<double>(in.endtime - static_cast<int64_t>(in.starttime)) *
                                                (1. + v / 100.);
    if (!StoreDate(static_cast<int64_t>(std::trunc(end)), &in.endtime)) return ABORT;
    if (in.periods < 2) in.beta = in.alpha;
  }
  return OK;
}

// Takes one line from sizing to final dates. OK with *p_restart set means that the column dates
// have moved and the lines must be set again from the first; other codes than OK end the pass, 0
// being no solution.
ReturnCode TimeSetting::SetLine(int32_t nseq, bool* p_restart) {
  *p_restart = false;
  PleaseWait();
  Progress(nseq);
  // After a restart the line keeps its sizes and limits, and only the solving is done again with
  // the moved dates.
  if (!(*sized_)[nseq]) {
    Say("Sizing objects");
    int r = Calculate_alpha(nseq, nmax_, maxseq_, LastColumn(nseq), Nature_of_time, dated_);
    if (r != OK) return r;
    Say("Setting limits");
    r = SetLimits(nseq, coverbeg_, coverend_, beggap_, endgap_, truncbeg_, truncend_);
    if (r != OK) return r;
    (*sized_)[nseq] = 1;
  }
  const int answer = MyButton(1);
  if (answer != 0) {
    const int r = PauseAndCheck(answer, true, &t0_);
    if (r != OK) return r;
  }
  // Tested after the pause, since a resume clears the event while one that is still pending must
  // end the work.
  if (EventState != NO) return EventState;
  if (DisplayTimeSet) {
    char line[64];
    std::snprintf(line, sizeof line, "\rSequence #%ld\r", static_cast<long>(nseq) + 1);
    Print(wTrace, line);
  }
  // Set afresh here, so a constraint released to solve one line is in force again for the next.
  CoverOK = DiscontinuityOK = NoConstraint ? 1 : 0;
  int r = Solve(nseq);
  if (r != 1) return r;
  if (Nature_of_time == 1) {
    bool broken = false;
    if (DriftStriated(nseq, &broken) != OK) return ABORT;
    if (broken) {
      Say("Starting again algorithm (broke tempo)…"_mr);
      if (DisplayTimeSet) {
        Print(wTrace, "\rBroke tempo. T[i], i = 1,maxseq:\r");
        for (int32_t c = 1; c <= maxseq_; ++c) {
          char date[24];
          std::snprintf(date, sizeof date, "%ld ", static_cast<long>((*p_T)[c]));
          Print(wTrace, date);
        }
      }
      firsttime_ = 0;
      *p_restart = true;
      // Leaves before Extent, because the objects were placed with dates that are now out of step
      // with the columns.
      return OK;
    }
  } else if (InterpolateSmooth(nseq) != OK) {
    return ABORT;
  }
  Extent(nseq);
  DropLastLegato(nseq);
  firsttime_ = 0;
  return OK;
}

int TimeSetting::Run(int32_t* p_tmin, int32_t* p_tmax) {
  int r = Check();
  if (r != OK) return r;
  ResetDateCheck();
  // Every line spans the columns of the item and one more.
  for (int32_t n = 0; n <= nmax_; ++n) {
    PhaseLine& line = (*p_Seq)[n];
    if (line == nullptr) continue;
    const int32_t old = HandleCount(line);
    // Gives cells 0 to maxseq_ + 1. The old count is read before the resize because only the cells
    // added after it need the filler.
    if (MySetHandleSize(&line, static_cast<Size>(maxseq_ + 2) * static_cast<Size>(sizeof(PhaseCell))) != OK)
      return ABORT;
    for (int32_t c = old; c < maxseq_ + 2; ++c) (*line)[c] = -1;
  }
  if (Verbose()) {
    Hide(wInfo);
    ShowMessage(1, wMessage, "Setting time streaks…"_mr);
  }
  r = DateColumns();
  if (r != OK) return r;
  if (Verbose()) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Positioning %ld sound-objects…"_mr, static_cast<long>(kmax_));
    ShowMessage(0, wMessage, line);
  }
  r = DoSystem();
  if (r != OK) return r;
  if (Allocate() != OK) return ABORT;
  t0_ = DriverDate();
  firsttime_ = 1;
  // A tempo break moves the dates of the columns after it, which removes the overlap
  // that caused it: the passes are as many as the objects at most.
  int64_t restarts = 0;
  // The pass ends only when all lines have been solved in a row without a tempo break.
  for (int32_t nseq = 0; nseq <= nmax_; ++nseq) {
    bool restart = false;
    r = SetLine(nseq, &restart);
    if (r != OK) return r;
    if (restart) {
      // With 10 instances, 12 restarts are allowed and the 13th gives up with 0, the answer for no
      // solution, so breaks that keep coming can't loop for ever.
      if (++restarts > static_cast<int64_t>(kmax_) + 2) {
        Diagnose("Err. SetTimeObjects(). The tempo breaks do not end");
        return 0;
      }
      // The loop's own increment brings this to 0, the first line.
      nseq = -1;
    }
  }
  r = Articulate();
  if (r != OK) return r;
  if (!StoreDate(tmin_, p_tmin) || !StoreDate(tmax_, p_tmax)) return ABORT;
  return OK;
}

}  // namespace

// The inner block ends the life of the TimeSetting, and so of its work tables, before the space of
// Locate is released. An emergency exit turns whatever result was reached into ABORT.
ReturnCode SetTimeObjects(int bigitem, Hdl<int32_t> p_lastcolumn, int32_t maxseq, int32_t* p_nmax, int32_t* p_kmax,
                   int32_t* p_tmin, int32_t* p_tmax, Hdl<int16_t> legato) {
  if (p_nmax == nullptr || p_kmax == nullptr || p_tmin == nullptr || p_tmax == nullptr) return ABORT;
  int r;
  {
    TimeSetting setting(bigitem, p_lastcolumn, maxseq, *p_nmax, *p_kmax, legato);
    r = setting.Run(p_tmin, p_tmax);
  }
  ReleaseLocateSpace();
  if (EmergencyExit) r = ABORT;
  if (ShowMessages || bigitem) {
    Hide(wMessage);
    Hide(wInfo);
  }
  return r;
}

ReturnCode TimeSet(TokenArray item, int32_t* p_kmax, int32_t* p_tmin, int32_t* p_tmax, int32_t* p_maxseq, int32_t* p_nmax,
            Hdl<int32_t> p_lastcolumn, double maxseqapprox) {
  Hide(wInfo);
  if (!CheckEmergency()) return ABORT;
  if (p_kmax == nullptr || p_tmin == nullptr || p_tmax == nullptr || p_maxseq == nullptr || p_nmax == nullptr)
    return ABORT;
  *p_tmin = Infpos;
  *p_tmax = Infneg;
  // Must exist before the filling, which receives its address, while SetTimeObjects gets the
  // handle as the filling left it. It is released here on success and on failure alike.
  Hdl<int16_t> legato = GiveSpaceFor<int16_t>(std::max<int32_t>(Maxevent, 1));
  if (legato == nullptr) return ABORT;
  std::fill(*legato, *legato + HandleCount(legato), static_cast<int16_t>(0));
  int bigitem = 0;
  int r = FillPhaseDiagram(item, p_kmax, p_maxseq, p_nmax, p_lastcolumn, maxseqapprox, &bigitem, &legato);
  if (r == 1) r = SetTimeObjects(bigitem, p_lastcolumn, *p_maxseq, p_nmax, p_kmax, p_tmin, p_tmax, legato);
  MyDisposeHandle(&legato);
  return r;
}

// The order matters: MIDI input first, then a click, then a pending event, and the time limit
// last. A pause that goes on moves *p_t0 forward before the limit is computed from it.
ReturnCode InterruptTimeSet(int checklimit, uint32_t* p_t0) {
  if (Improvize && !WriteMIDIfile && !OutCsound) {
    const int r = ListenMIDI(0, 0, 0);
    if (r == ENDREPEAT) return ENDREPEAT;
    if (r == ABORT || SkipFlag) return ABORT;
    if (r == QUICK) return QUICK;
    if (r == QUIT) return QUIT;
  }
  const int answer = MyButton(2);
  if (answer != 0) {
    const int r = PauseAndCheck(answer, false, p_t0);
    if (r != OK) return r;
  }
  if (EventState != NO) return EventState;
  if (LimTimeSet && checklimit && IsMidiDriverOn() && p_t0 != nullptr) {
    // The limit is counted in steps of Time_res: a TimeMax of 10000 with a Time_res of 10 allows
    // 1000 steps after *p_t0. The lower bound of 1 prevents a division by zero, and the 64-bit sum
    // can't wrap round.
    const int64_t limit = static_cast<int64_t>(*p_t0) + TimeMax / std::max<int32_t>(Time_res, 1);
    if (static_cast<int64_t>(GetDriverTime()) > limit) {
      ShowMessage(1, wMessage, "Max time elapsed!");
      return QUICK;
    }
  }
  return 1;
}

// With dates 1000 in column 4, 0 in columns 5 and 6 and 1600 in column 7, starting from i = 5 and
// j = 6 gives i = 4, j = 7 and (1600 - 1000) / 3 = 200 ms, if maxseq is above 7.
int32_t LocalPeriod(int32_t* p_i, int32_t* p_j, int32_t maxseq) {
  if (p_T == nullptr || p_i == nullptr || p_j == nullptr) return -1;
  const int32_t dates = HandleCount(p_T);
  auto date = [&](int32_t c) { return (c >= 0 && c < dates) ? (*p_T)[c] : 0; };
  int32_t i = *p_i, j = *p_j;
  if (i < 0 || i >= dates || j < 0 || j >= dates) return -1;
  while (date(i) <= 0 && i >= 2) --i;
  const int32_t before = date(j);
  const int32_t from = j;
  while (date(j) < 1 && j < maxseq && j + 1 < dates) ++j;
  // A search that ended on the same date as it began found nothing, so j goes back to where it
  // was.
  if (date(j) == before) j = from;
  *p_i = i;
  *p_j = j;
  const int32_t n = j - i;
  // The caller's i and j have already been moved here, unlike in the two early returns of -1
  // above. The test on n also keeps the division below from dividing by zero.
  if (n < 1 || j >= maxseq) return -1;
  return static_cast<int32_t>((static_cast<int64_t>(date(j)) - date(i)) / n);
}
