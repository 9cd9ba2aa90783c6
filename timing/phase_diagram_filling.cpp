/*
 * Turns an expanded item, read as pairs of words (code, value), into the phase diagram: instances,
 * line cells, last columns, and a zeroed date table that is sized here but not dated.
 * FillPhaseDiagram builds one Filling, whose Run calls SetUp, then Token for each pair, then End,
 * and finally cuts the tables to what was used. Position and column reached are kept per line in
 * im_ and linecol_, in step with the controls in fc_; handlers for objects, braces, commas and
 * ties move all three together. The diagram's tables must already exist, sized by Maxevent,
 * Maxconc and Minconc, and Maxevent itself is lowered at the end.
 */
#include "timing/phase_diagram_filling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/app_hooks.h"
#include "core/channel_controls.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_errors.h"
#include "grammar/time_patterns.h"
#include "midi/midi_driver.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "timing/constraint_solver.h"
#include "timing/filling_controls.h"
#include "timing/instance_parameters.h"
#include "timing/item_timing.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/polymetric_expansion.h"
#include "timing/time_setting.h"

// Expected length of the item over the length laid in columns, worked out by End; 1 when the item
// is too short to compare.
double CorrectionFactor;

void InitPhaseDiagramFillingGlobals() {
  CorrectionFactor = 1.;
  ToldAboutPianoRoll = 0;
}

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

constexpr int kPollEvery = 20;   // tokens between two looks at the mouse button

const char* const kCantFill = "Unexpectedly, cannot fill phase diagram. You should send this project to the authors";
const char* const kCantCreate =
    "Unexpectedly the phase diagram can't be created. You should send this project to the designers";

// These three codes take a place in time on the current line. Out-time objects (T7) are left out
// because Token sends them to OutTime, which does not move the position.
bool IsTimed(int32_t c) { return c == T3 || c == T9 || c == T25; }

// A terminal that has something to play: a MIDI code or a Csound score.
bool HasCode(int32_t j) {
  // The slot test comes first because it guards the two table reads.
  return IsPrototypeSlot(j) && ((*p_MIDIsize)[j] > 0 || (*p_CsoundSize)[j] > 0);
}

// The defaults of an instance that nothing has set yet.
SoundObjectInstance DefaultInstance() {
  // Zero filling comes first; the fields set below are those where 0 would already mean something,
  // such as key 0, K parameter 0 or a seed of 0.
  SoundObjectInstance in{};
  in.seed = -1;
  in.velocity = static_cast<uint8_t>(std::clamp(DeftVelocity, 0, 127));
  in.velcontrol = -1;
  in.xpandkey = -1;
  in.transposefirst = 1;
  in.contparameters = {0, nullptr};
  return in;
}

// Null when the memory cannot be had; SetUp makes its tables one after the other and tests them
// together.
template <class T>
Hdl<T> Table(int64_t n, T value) {
  Hdl<T> h = GiveSpaceFor<T>(n);
  if (h != nullptr)
    for (int64_t i = 0; i < n; ++i) (*h)[i] = value;
  return h;
}

// Frees what instances from k on hold (they are cut off by the shrinking).
void FreeInstancesFrom(int32_t k) {
  // The loops run to the real size of the tables, not to Maxevent, which Run has already lowered
  // when it calls this.
  if (p_Instance != nullptr) {
    for (int32_t i = k; i < HandleCount(p_Instance); ++i) {
      InstanceParameters& values = (*p_Instance)[i].contparameters;
      if (values.values == nullptr) continue;
      for (int32_t v = 0; v < HandleCount(values.values); ++v) MyDisposeHandle(&(*values.values)[v].coords);
      MyDisposeHandle(&values.values);
      values.number = 0;
    }
  }
  if (p_ObjectSpecs != nullptr) {
    for (int32_t i = k; i < HandleCount(p_ObjectSpecs); ++i) {
      Hdl<ObjectSpecs>& specs = (*p_ObjectSpecs)[i];
      if (specs == nullptr) continue;
      for (Hdl<SpecNode> list : {(*specs)->waitlist, (*specs)->scriptlist}) {
        // The link is read before its node is disposed, since it lies inside that node.
        while (list != nullptr) {
          Hdl<SpecNode> next = (*list)->next;
          MyDisposeHandle(&list);
          list = next;
        }
      }
      MyDisposeHandle(&(*specs)->switches);
      MyDisposeHandle(&specs);
    }
  }
}

// A table cut (or grown) to n entries; new entries take fill.
template <class T>
ReturnCode Resize(Hdl<T>* p_h, int32_t n, T fill) {
  // A missing table counts as done. At least one record is kept, so the size asked for is never 0,
  // and when the table shrinks the fill loop does not run because old is already past n.
  if (*p_h == nullptr) return OK;
  const int32_t old = HandleCount(*p_h);
  if (MySetHandleSize(p_h, static_cast<Size>(std::max(n, 1)) * sizeof(T)) != OK) return ABORT;
  for (int32_t i = old; i < n; ++i) (**p_h)[i] = fill;
  return OK;
}

// The state of one filling, used for a single Run. It owns its work tables and fc_, while the
// item, the last columns and the legato table belong to the caller.
class Filling {
 public:
  Filling(TokenArray item, Hdl<int32_t> lastcolumn, double maxseqapprox, Hdl<int16_t>* p_legato)
      : item_(item), lastcolumn_(lastcolumn), legato_(p_legato) {
    // Tokens are pairs, so an odd last word is left unread: 7 words give 6.
    words_ = item == nullptr ? 0 : HandleCount(item) - HandleCount(item) % 2;
    // Highest column allowed, with a margin. For 100 positions, Kpress 1 gives (100 + 6) * 1.01 =
    // 107.06 and Kpress 4 gives (25 + 6) * 1.01 = 31.31; columns are compared with this value and
    // tables stop at its whole part.
    maxcol_ = (std::ceil(maxseqapprox) / Kpress + 6.) * 1.01;
    showing_ = ShowMessages || Maxevent > 500;
  }
  ~Filling() {
    // However the filling ends, its work tables go and the Info window with them.
    if (showing_ && Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
    ReleaseFillControls(&fc_);
    MyDisposeHandle(&im_);
    MyDisposeHandle(&linecol_);
    MyDisposeHandle(&levelStart_);
    MyDisposeHandle(&levelLine_);
    MyDisposeHandle(&firstDur_);
    MyDisposeHandle(&fieldDur_);
    MyDisposeHandle(&commas_);
  }
  // A copy would hold the same handles, and both destructors would dispose of them.
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

  int Run(int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax, int* p_bigitem);

 private:
  ReturnCode SetUp();
  ReturnCode Token(int32_t k, int32_t* p_next);
  void Tempo(int32_t k, int32_t sign, double n);
  ReturnCode Open(int32_t k);
  ReturnCode Comma(int32_t k);
  ReturnCode Close();
  ReturnCode Tie();
  ReturnCode Object(int32_t k, int32_t m, int32_t p);
  ReturnCode Continue(int32_t m, int32_t p, double start, bool absorbedProlongation);
  ReturnCode HoldOver(int32_t k, double start, double length);
  ReturnCode OutTime(int32_t p);
  // mode is handed to Plot: 0 writes on line nseq, 1 on an overflow line for out-time objects, 2
  // on the first line with room, 3 on line Minconc. force is 1 for the carriers made by End and 0
  // elsewhere.
  ReturnCode NewInstance(int32_t nseq, int mode, int force, uint32_t col, int32_t* p_k, int32_t* p_line);
  ReturnCode End(int32_t* p_maxseq);
  ReturnCode Carrier(int32_t line, int mode, uint32_t col);
  ReturnCode FindLine(int32_t from, uint32_t col, int32_t* p_line);
  ReturnCode Params(int32_t k, int32_t nseq, int32_t j, int withtables, int level);
  void Thin(int32_t line, int32_t last);
  PhaseCell* Cell(int32_t line, int64_t col) const;

  int32_t Level() const { return fc_.level; }
  double& FieldDur() { return (*fieldDur_)[fc_.level]; }

  TokenArray item_;
  int32_t words_ = 0;
  Hdl<int32_t> lastcolumn_;
  // A pointer to the handle, because Run resizes the table at the end and the caller must see the
  // result.
  Hdl<int16_t>* legato_;
  FillControls fc_{};
  Hdl<double> im_ = nullptr;          // per line: the position reached
  Hdl<int32_t> linecol_ = nullptr;    // per line: the column reached
  Hdl<double> levelStart_ = nullptr;  // per level: the position at its open brace
  Hdl<int32_t> levelLine_ = nullptr;  // per level: the line at its open brace
  Hdl<double> firstDur_ = nullptr;    // per level: positions of its first field
  Hdl<double> fieldDur_ = nullptr;    // per level: positions of its current field
  Hdl<int32_t> commas_ = nullptr;     // per level: commas met
  double maxcol_ = 0.;
  bool showing_ = false;
  // Current line, highest line made, last instance used. kobj_ starts at 1 because cells 0 and 1
  // mean "goes on" and "silence", so the first instance made is number 2.
  int32_t nseq_ = 0, nmax_ = -1, kobj_ = 1;
  // Cursor of the overflow lines, moved by Plot; it starts just below line Minconc.
  int32_t nextline_ = 0, nextcol_ = 0;
  // dur_ is the number of positions one symbol takes at the current tempo.
  double tempo_ = 1., dur_ = 1.;
  // Set when a symbol is shorter than a column, so that several may fall in the same one.
  bool toofast_ = false;
  int32_t prevCode_ = -1, prevValue_ = -1, prevAt_ = -1;   // the previous object, value -1 none
  double prevStart_ = 0.;                                  // and the position where it started
  double prevLength_ = -1.;                                // and its length with its ties, -1 not measured
  std::vector<std::pair<int32_t, int32_t>> openTies_;      // objects tied by "&", awaiting their "&" continuation
  // concatenation_ is raised by a tie end and consumed by the next timed symbol. absorbed_ says
  // that the last object was laid together with its prolongations. soundObjects_ records that a
  // prototype was placed, which rules out the piano roll question.
  bool concatenation_ = false, absorbed_ = false, soundObjects_ = false;
  uint32_t t0_ = 0;
};

// Null for a place outside the table or on a line not made yet, so callers must test it. col has
// 64 bits so that an unsigned column converts without turning negative.
PhaseCell* Filling::Cell(int32_t line, int64_t col) const {
  if (p_Seq == nullptr || line < 0 || line >= HandleCount(p_Seq) || (*p_Seq)[line] == nullptr || col < 0 ||
      col >= HandleCount((*p_Seq)[line]))
    return nullptr;
  return &(*(*p_Seq)[line])[col];
}

ReturnCode Filling::SetUp() {
  if (CheckEmergency() != 1) return ABORT;
  ToldSkipped = 0;
  StackFlag = 0;
  AllSolTimeSet = 0;
  if (IsMidiDriverOn()) t0_ = GetDriverTime();
  if (showing_) {
    char line[kMessageSize];
    if (Kpress <= 1.) {
      std::snprintf(line, sizeof line, "Creating phase diagram.  (No compression)");
    } else {
      ShowWindowBehind(wTimeAccuracy);
      // From 2 to the power 32 on, the rate no longer fits an unsigned integer, and the conversion
      // would be undefined; it is then printed as a double.
      if (Kpress < 4294967296.)
        std::snprintf(line, sizeof line, "Creating phase diagram.  (Compression rate = %u)",
                      static_cast<unsigned>(Kpress));
      else
        std::snprintf(line, sizeof line, "Creating phase diagram.  (Compression rate = %.0f)", Kpress);
    }
    ShowMessage(0, wMessage, line);
  }
  // The loops below write Maxevent instances and legato entries, and line Minconc must exist for
  // the end carrier; tables smaller than that would be overrun.
  if (item_ == nullptr || p_Seq == nullptr || p_Instance == nullptr || p_ObjectSpecs == nullptr ||
      lastcolumn_ == nullptr || legato_ == nullptr || *legato_ == nullptr || Minconc >= Maxconc ||
      HandleCount(p_Instance) < Maxevent || HandleCount(*legato_) < Maxevent) {
    Diagnose("Err. FillPhaseDiagram(). No diagram");
    return ABORT;
  }
  const double columns = std::floor(maxcol_) + 1.;
  // Columns are 32-bit numbers. Written as a negation, the test also refuses a size that is not a
  // number.
  if (!(columns < 2147483647.)) {
    Alert1(kCantFill);
    return ABORT;
  }
  if (MakeFillControls(&fc_) != OK) return ABORT;
  MyDisposeHandle(&p_T);
  p_T = Table<int32_t>(static_cast<int64_t>(columns), 0);
  // Level 0 serves the fields written outside braces, so at least one level is needed even when
  // Maxlevel is 0.
  const int32_t lines = Maxconc, levels = std::max<int32_t>(Maxlevel, 1);
  im_ = Table<double>(lines, 0.);
  linecol_ = Table<int32_t>(lines, 0);
  levelStart_ = Table<double>(levels, 0.);
  levelLine_ = Table<int32_t>(levels, 0);
  firstDur_ = Table<double>(levels, 0.);
  fieldDur_ = Table<double>(levels, 0.);
  commas_ = Table<int32_t>(levels, 0);
  if (p_T == nullptr || im_ == nullptr || linecol_ == nullptr || levelStart_ == nullptr || levelLine_ == nullptr ||
      firstDur_ == nullptr || fieldDur_ == nullptr || commas_ == nullptr)
    return ABORT;
  // Line Minconc is included: End puts the final carrier there. Later lines are made when they are
  // needed.
  for (int32_t line = 0; line <= Minconc; ++line) {
    const int r = MakeNewLineInPhaseTable(line, &nmax_, im_, maxcol_, linecol_);
    if (r == ABORT) return ABORT;
    if (r != 1) {
      Alert1(kCantFill);
      return ABORT;
    }
  }
  // The item itself is an expression when its fields are written without braces.
  (*levelStart_)[0] = (*im_)[0];
  (*levelLine_)[0] = 0;
  // Slots 0 and 1 are set too, as End looks up the object code behind whatever cell it meets, and
  // those cells may hold 0 or 1.
  for (int32_t k = 0; k < Maxevent; ++k) {
    (*p_Instance)[k] = DefaultInstance();
    (**legato_)[k] = 0;
  }
  (*p_Instance)[1].object = 1;
  nextline_ = Minconc + 1;
  nextcol_ = 0;
  if (DisplayTimeSet && !ScriptExecOn && !Improvize) {
    const int answer = Answer("Display all canonic solutions", 'Y');
    if (answer == ABORT) return ABORT;
    AllSolTimeSet = answer == YES;
    StackFlag = 1;
  }
  tempo_ = 1.;
  // Until a tempo marker comes, speed and scale count as 1 and a symbol takes Prod positions.
  dur_ = Prod;
  toofast_ = dur_ < Kpress;
  return OK;
}

void Filling::Tempo(int32_t k, int32_t sign, double n) {
  (void)k;
  // Speed and scale are kept apart, and a marker replaces its own half: speed 3 met under scale 2
  // gives a tempo of 3 / 2. An inverse scale whose result would fall below InvMaxTempo becomes 0.
  switch (sign) {
    case kSignSpeed: fc_.speed = n; break;
    case kSignInverseSpeed: fc_.speed = 1. / n; break;
    case kSignScale: fc_.scale = n; break;
    default: fc_.scale = 1. / n >= InvMaxTempo ? 1. / n : 0.; break;
  }
  // A scale of 0 cannot divide. Tempo and duration become 0 and toofast_ true, so that
  // prolongations and short silences then take no time.
  if (fc_.scale != 0.) {
    tempo_ = fc_.speed / fc_.scale;
    dur_ = SymbolPositions(fc_.speed, fc_.scale);
  } else {
    tempo_ = dur_ = 0.;
  }
  // Faster than a column: compared in positions, which are exact.
  toofast_ = tempo_ == 0. || dur_ < Kpress;
}

// First line from "from" on whose reached column is not past col, made on the way if need be. With
// col 8, a line that reached 12 is passed over and one that reached 5 or 8 is taken.
ReturnCode Filling::FindLine(int32_t from, uint32_t col, int32_t* p_line) {
  for (int32_t line = std::max(from, 0); line < Minconc; ++line) {
    if (line > nmax_) {
      const int r = MakeNewLineInPhaseTable(line, &nmax_, im_, maxcol_, linecol_);
      if (r != 1) return r == ABORT ? ABORT : 0;
    }
    // A negative column is raised to 0 first, as it would turn into a huge unsigned number and the
    // line would look full.
    if (static_cast<uint32_t>(std::max((*linecol_)[line], 0)) <= col) {
      *p_line = line;
      return OK;
    }
  }
  // The expansion lays every field, continuation or tie on a line of its own below
  // Minconc: reaching it means the item was not expanded as the filling expects.
  Diagnose("Err. FillPhaseDiagram(). nseq >= Minconc");
  Alert1(kCantCreate);
  return ABORT;
}

ReturnCode Filling::Open(int32_t k) {
  if (OpenLevelControls(&fc_, item_, k) != 1) return ABORT;
  // Read after the controls have entered the new level, so that the four records below belong to
  // this brace.
  const int32_t l = fc_.level;
  (*levelStart_)[l] = (*im_)[nseq_];
  (*levelLine_)[l] = nseq_;
  (*firstDur_)[l] = (*fieldDur_)[l] = 0.;
  (*commas_)[l] = 0;
  return OK;
}

// Fields sound together: the next one restarts at the position of the open brace, on a line below
// the one just written. If the brace opened at position 10 and the first field went to 14, the
// second begins again from 10.
ReturnCode Filling::Comma(int32_t k) {
  const int32_t l = fc_.level;
  int32_t line = nseq_;
  if (FindLine(nseq_ + 1, Class((*levelStart_)[l]), &line) != OK) return ABORT;
  nseq_ = line;
  (*im_)[nseq_] = (*levelStart_)[l];
  if (NextFieldControls(&fc_, item_, k) != 1) return ABORT;
  // The first comma alone saves a length, because the first field gives the length of the whole
  // expression.
  if ((*commas_)[l]++ == 0) (*firstDur_)[l] = (*fieldDur_)[l];
  (*fieldDur_)[l] = 0.;
  return OK;
}

ReturnCode Filling::Close() {
  const int32_t l = fc_.level;
  // A closing brace with nothing open is passed over; level 0 has no enclosing field to add to.
  if (l <= 0) return OK;
  int32_t line = nseq_;
  // What follows the brace goes back to the line of the open brace, or to the next one below that
  // is not written past the end of the last field, as a tied object may have run on there.
  if (FindLine((*levelLine_)[l], Class((*im_)[nseq_]), &line) != OK) return ABORT;
  (*im_)[line] = (*im_)[nseq_];
  nseq_ = line;
  // Without a comma the only field is still the current one. Two fields of 8 positions add 8 to
  // the enclosing field, not 16.
  const double d = (*commas_)[l] > 0 ? (*firstDur_)[l] : (*fieldDur_)[l];
  (*fieldDur_)[l - 1] += d;
  return CloseLevelControls(&fc_, d) == 1 ? OK : ABORT;
}

// Extends the tied object on its own line and moves the rest of the field to another one. Braces,
// commas, tempo markers and out-time objects clear prevAt_, so a tie cannot reach back over them;
// performance controls leave it alone.
ReturnCode Filling::Tie() {
  const bool objectBefore = prevAt_ >= 0 && prevValue_ > 0 && (prevCode_ == T3 || prevCode_ == T25);
  if (!objectBefore) {
    const char* text = "Concatenation ‘&’ should follow a sound-object or simple note. One of them is misplaced"_mr;
    if (ScriptExecOn) Println(wTrace, text);
    else Alert1(text);
    return ABORT;
  }
  // Measured once: a tie left open is told once.
  const double x = prevLength_ >= 0.
                       ? prevLength_
                       : GetSymbolicDuration(0, 1, item_, prevCode_, prevValue_, prevAt_, fc_.speed, fc_.scale);
  // A duration of -4 is a request to stop, here and in Object.
  if (x == -4.) return ABORT;
  // Only a tie with a measured length waits for its continuation; Object looks the pair up again.
  if (x > 0.) openTies_.push_back({prevCode_, prevValue_});
  // Kept because the field goes on from here, not from the end of the tied object.
  const double before = (*im_)[nseq_];
  // The first symbol is laid already, hence x - dur_: a tied length of 12 with symbols of 4 leaves
  // 8 to fill.
  if (PutZeros(toofast_, im_, linecol_, nseq_, maxcol_, x - dur_, &nmax_) == ABORT) return ABORT;
  // The line of the tied object is taken up to the end of what it is tied to, and
  // no further: what comes next on it starts there.
  (*im_)[nseq_] = std::max((*im_)[nseq_], prevStart_ + x - Kpress);
  (*linecol_)[nseq_] = static_cast<int32_t>(std::min<uint32_t>(Class((*im_)[nseq_]), INT32_MAX));
  int32_t line = nseq_;
  // With Kpress 1, an object of 4 positions started at 5 has reached 8. Its line is held up to its
  // tied end, while the new line takes over at 8, so the next symbol starts at 9.
  if (FindLine(nseq_ + 1, Class(before), &line) != OK) return ABORT;
  nseq_ = line;
  (*im_)[nseq_] = before;
  return OK;
}

ReturnCode Filling::Params(int32_t k, int32_t nseq, int32_t j, int withtables, int level) {
  const int r =
      SetObjectParams(withtables, level, nseq, *legato_, k, j, &fc_.current, fc_.contparameters, fc_.paramvalues);
  return r == 1 ? OK : ABORT;
}

// A new instance: the next index, the line's waiting lists attached, written by
// Plot. *p_k: the instance, 0 when it was skipped.
ReturnCode Filling::NewInstance(int32_t nseq, int mode, int force, uint32_t col, int32_t* p_k, int32_t* p_line) {
  *p_k = 0;
  // The highest index is Maxevent - 1: with Maxevent 10, instance 9 is still made and the next
  // request stops the filling.
  if (kobj_ + 1 >= Maxevent) {
    Diagnose("Err. FillPhaseDiagram(). kobj >= Maxevent");
    Alert1(kCantCreate);
    return ABORT;
  }
  const int32_t k = ++kobj_;
  ShowProgress(k);
  if (AttachObjectLists(k, nseq, fc_.waitlists, fc_.scriptlists, &fc_.switchchanged, fc_.switches) != 1)
    return ABORT;
  char skipped = 0;
  int32_t line = nseq;
  if (Plot(mode, &nextline_, &nextcol_, &skipped, force, &nmax_, linecol_, im_, p_Seq, &line, maxcol_, col, k) ==
      ABORT)
    return ABORT;
  // The index is given back for the next object and *p_k stays 0, which tells the caller to set no
  // fields.
  if (skipped) {
    --kobj_;
    return OK;
  }
  // An out-time object takes the overflow line before the cursor; mode 2 tells the line it used.
  if (mode == 1) line = nextline_ - 1;
  if (p_line != nullptr) *p_line = line;
  *p_k = k;
  return OK;
}

// Places one timed symbol. Continuations of ties, objects laid at once and absorbed prolongations
// take their own paths; each path that succeeds leaves im_ one Kpress before the place where the
// next symbol starts.
ReturnCode Filling::Object(int32_t k, int32_t m, int32_t p) {
  int32_t value = p;
  // value changes but p does not: durations and ties are matched on the symbol as written.
  if (m == T3 && value > 1 && !HasCode(value)) value = 1;   // nothing to play: a silence
  const double start = (*im_)[nseq_] + Kpress;
  (*im_)[nseq_] = start;
  const uint32_t c = Class(start);
  // Nothing may be written past the last column the tables were sized for.
  if (c > maxcol_) {
    if (Beta) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "\rnseq=%ld Class((*p_im)[nseq])=%ul maxseqapprox=%ld",
                    static_cast<long>(nseq_), static_cast<unsigned>(c), static_cast<long>(maxcol_));
      Print(wTrace, line);
    }
    ShowError(34, 0, 0);
    return ABORT;
  }
  const bool prolongation = m == T3 && value == 0;
  const bool silence = m == T3 && value == 1;
  char skipped = 0;
  if (concatenation_) {
    // A continuation "&" that no tied object awaits is ignored, and the object played.
    const auto tie = std::find(openTies_.begin(), openTies_.end(), std::pair<int32_t, int32_t>{m, p});
    if (tie == openTies_.end()) {
      TellUnboundTie();
      concatenation_ = false;
    } else {
      // One continuation uses up one tie. In a chain of ties, the next "&" measures and opens a
      // new one, since prevLength_ is reset below.
      openTies_.erase(tie);
    }
  }
  if (concatenation_) {
    // The continuation of a tie: the tied object is laid on its own line already.
    int32_t line = nseq_;
    // The cell gets a silence, not 0, which would mean that whatever stood before on this line
    // goes on.
    if (Plot(0, &nextline_, &nextcol_, &skipped, 0, &nmax_, linecol_, im_, p_Seq, &line, maxcol_, c, 1) == ABORT)
      return ABORT;
    (*linecol_)[nseq_] = static_cast<int32_t>(c);
    prevCode_ = m;
    prevValue_ = p;
    prevAt_ = k;
    prevStart_ = start;
    prevLength_ = -1.;
    return Continue(m, p, start, false);
  }
  double x = 0.;
  bool forced = false;
  if (!prolongation) {
    x = GetSymbolicDuration(0, 1, item_, m, p, k, fc_.speed, fc_.scale);
    if (x == -4.) return ABORT;
    const int first = FirstActiveStreak(&fc_);
    // Running parameter streaks advance by whole positions. One in a standard slot also forces an
    // instance on a silence, so that there is something to carry its values.
    if (first >= 0) {
      UpdateStreaks(&fc_, std::trunc(x));
      forced = first < kStandardSlots;
    }
  }
  prevCode_ = m;
  prevValue_ = p;
  prevAt_ = k;
  prevStart_ = start;
  prevLength_ = prolongation ? -1. : x;
  // A silence of one position with no such streak gets no instance, just a cell of 1; a longer one
  // becomes an instance.
  const bool instance = m == T25 || m == T9 || (m == T3 && value > 1) || (silence && (x > 1. || forced));
  if (instance) {
    int32_t obj = 0, line = nseq_;
    if (NewInstance(nseq_, 0, 0, c, &obj, &line) != OK) return ABORT;
    (*linecol_)[nseq_] = static_cast<int32_t>(c);
    TakeReachedValues(&fc_, x);
    if (obj > 0) {
      int32_t code = value;
      // Time patterns follow the terminals and simple notes start at SIMPLENOTE: pattern 3 with
      // Jvok 20 gives 23, and key 60 gives 16384 + 60 = 16444.
      if (m == T9) code = value + Jvok;
      if (m == T25) code = SIMPLENOTE + value;
      if (m == T3 && value > 1) soundObjects_ = true;
      (*p_Instance)[obj].object = static_cast<int16_t>(code);
      if (Params(obj, nseq_, code, 1, Level()) != OK) return ABORT;
      EndSteadyStreaks(&fc_);
      if (toofast_) {
        // Laid at once with its prolongations, which are then passed over; the next
        // token starts where this object ends.
        const double y = GetSymbolicDuration(1, 1, item_, m, p, k, fc_.speed, fc_.scale);
        if (y == -4.) return ABORT;
        if (HoldOver(obj, start, y) != OK) return ABORT;
        AdvanceControls(&fc_, y);
        FieldDur() += y;
        (*im_)[nseq_] = start + y - Kpress;
        (*linecol_)[nseq_] = static_cast<int32_t>(std::min<uint32_t>(Class((*im_)[nseq_]), INT32_MAX));
        absorbed_ = true;
        concatenation_ = false;
        return OK;
      }
    }
    absorbed_ = false;
    // An object that Plot skipped comes here as well, so it still takes its time and its
    // prolongations are laid on their own.
    return Continue(m, p, start, false);
  }
  // A prolongation or a short silence.
  const bool absorbedProlongation = prolongation && absorbed_;
  if (!absorbedProlongation) {
    int32_t line = nseq_;
    if (Plot(0, &nextline_, &nextcol_, &skipped, 0, &nmax_, linecol_, im_, p_Seq, &line, maxcol_, c,
             silence ? 1 : 0) == ABORT)
      return ABORT;
    (*linecol_)[nseq_] = static_cast<int32_t>(c);
  }
  if (silence) {
    absorbed_ = false;
    // A short silence is given an instance after all when something still waits on its line, as a
    // bare cell can carry no list.
    if (HasPending(&fc_, nseq_)) {
      int32_t obj = 0, line = nseq_;
      if (NewInstance(nseq_, 0, 0, c, &obj, &line) != OK) return ABORT;
      if (obj > 0) {
        (*p_Instance)[obj].object = 1;
        if (Params(obj, nseq_, 1, 1, Level()) != OK) return ABORT;
        EndSteadyStreaks(&fc_);
      }
    }
  }
  return Continue(m, p, start, absorbedProlongation);
}

// An object laid at once that lasts past its column (prolongations at a slower tempo
// go with it): its line holds it, up to the column of its last position.
ReturnCode Filling::HoldOver(int32_t k, double start, double length) {
  const uint32_t first = Class(start);
  // The positions held run from start to start + length - 1: start 21 and length 25 end at 45. If
  // both ends share a column there is nothing to add.
  const double lastPosition = start + length - 1.;
  const uint32_t last = lastPosition > start ? Class(lastPosition) : first;
  if (last <= first) return OK;
  // The line it was written on: its own, or the overflow line it was stacked on.
  int32_t line = -1;
  // Plot may have stacked the object elsewhere, so its line is found by looking for its number in
  // the starting column.
  for (int32_t l = 0; l <= nmax_ && line < 0; ++l) {
    const PhaseCell* cell = Cell(l, first);
    if (cell != nullptr && *cell == k) line = l;
  }
  if (line < 0) return OK;
  // Objects already in the way are left; only this local cursor moves for them.
  int32_t nextline = Minconc + 1, nextcol = 0;
  uint32_t col = first + 1;
  for (; col <= last && col <= maxcol_; ++col) {
    char skipped = 0;
    int32_t l = line;
    if (Plot(0, &nextline, &nextcol, &skipped, 0, &nmax_, linecol_, im_, p_Seq, &l, maxcol_, col, 0) == ABORT)
      return ABORT;
  }
  // The loop stops one column past the last one laid, hence col - 1. The maximum keeps the line
  // from moving back.
  if (line < HandleCount(linecol_)) {
    const int32_t held = static_cast<int32_t>(std::min<uint32_t>(col - 1, INT32_MAX));
    (*linecol_)[line] = std::max((*linecol_)[line], held);
  }
  return OK;
}

// What follows the first position of a symbol that started at position start: its
// continuation laid, the streaks and the field advanced.
ReturnCode Filling::Continue(int32_t m, int32_t p, double start, bool absorbedProlongation) {
  (void)m;
  (void)p;
  concatenation_ = false;
  if (absorbedProlongation) {
    // Laid already with the object it prolongs: it takes no position of its own.
    (*im_)[nseq_] = start - Kpress;
    (*linecol_)[nseq_] = static_cast<int32_t>(std::min<uint32_t>(Class((*im_)[nseq_]), INT32_MAX));
    return OK;
  }
  if (toofast_) {
    // The next token starts where this one ends.
    const double length = absorbedProlongation ? 0. : dur_;
    (*im_)[nseq_] = start + length - Kpress;
    (*linecol_)[nseq_] = static_cast<int32_t>(std::min<uint32_t>(Class((*im_)[nseq_]), INT32_MAX));
    // Controls and field advance together or not at all; a length of 0 comes from a scale of 0.
    if (length > 0.) {
      AdvanceControls(&fc_, length);
      FieldDur() += length;
    }
    return OK;
  }
  // Object has already taken the first position, so dur_ - 1 remain. A symbol below one position
  // gives back the column taken and adds no time.
  const double d = dur_ - 1.;
  if (PutZeros(0, im_, linecol_, nseq_, maxcol_, d, &nmax_) == ABORT) return ABORT;
  if (d + 1. >= 1.) {
    AdvanceControls(&fc_, d + 1.);
    FieldDur() += d + 1.;
  } else {
    (*im_)[nseq_] -= Kpress;
    (*linecol_)[nseq_] = static_cast<int32_t>(std::min<uint32_t>(Class((*im_)[nseq_]), INT32_MAX));
  }
  return OK;
}

ReturnCode Filling::OutTime(int32_t p) {
  // Here p is already an object code, so a simple note comes with SIMPLENOTE added. Anything
  // without a code to play is dropped.
  const bool note = p >= SIMPLENOTE && p < SIMPLENOTE + 128;
  if (!note && !(p >= 2 && p < Jvok && HasCode(p))) {
    prevValue_ = -1;
    return OK;
  }
  prevValue_ = -1;
  int32_t obj = 0, line = nseq_;
  // Placed at the column already reached, with no change to im_, so the next timed symbol starts
  // where it would have started anyway. Streaks are likewise updated by 0.
  if (NewInstance(nseq_, 1, 0, Class((*im_)[nseq_]), &obj, &line) != OK) return ABORT;
  UpdateStreaks(&fc_, 0.);
  TakeReachedValues(&fc_, 0.);
  if (obj == 0) return OK;
  (*p_Instance)[obj].object = static_cast<int16_t>(-p);
  // The line is the overflow line given back by NewInstance, and the code is passed as positive
  // although the instance stores it as negative.
  if (Params(obj, line, p, 1, Level()) != OK) return ABORT;
  EndSteadyStreaks(&fc_);
  return OK;
}

// Handles one token and gives the index of the next: two words on by default, six for a tempo
// marker, and as many as PerformanceControl reports for a control.
ReturnCode Filling::Token(int32_t k, int32_t* p_next) {
  const int32_t m = (*item_)[k], p = (*item_)[k + 1];
  *p_next = k + 2;
  if (m == T0) {
    switch (p) {
      case kSignSpeed:
      case kSignInverseSpeed:
      case kSignScale:
      case kSignInverseScale: {
        const double n = GetScalingValue(item_, k);
        *p_next = k + 6;
        // A plain scale alone may be below 1. The inverse forms divide by n, so this test also
        // keeps 0 away from Tempo.
        if (p != kSignScale && n < 1.) {
          Diagnose("Err. FillPhaseDiagram(). Tempo marker below 1");
          Alert1(kCantCreate);
          return ABORT;
        }
        Tempo(k, p, n);
        // An object laid at once took the prolongations after it with it, over tempo
        // changes: they stay absorbed, or they would be laid twice.
        prevValue_ = -1;
        prevAt_ = -1;
        return OK;
      }
      case kSignOpenBrace:
      case kSignBufferOpen:
        if (Open(k) != OK) return ABORT;
        break;
      case kSignCloseBrace:
      case kSignBufferClose:
        if (Close() != OK) return ABORT;
        break;
      case kSignComma:
        if (Comma(k) != OK) return ABORT;
        break;
      case kSignTie:
        if (Tie() != OK) return ABORT;
        break;
      case kSignTieEnd:
        // Just a flag: the symbol that follows decides whether a tie is really waiting for it.
        concatenation_ = true;
        absorbed_ = false;
        return OK;
      default:
        return OK;
    }
    prevValue_ = -1;
    prevAt_ = -1;
    absorbed_ = false;
    return OK;
  }
  if (IsTimed(m)) {
    // A value outside its table is passed over and takes no time; it would index past the
    // terminals, the patterns or the 128 keys.
    if ((m == T3 && p >= Jvok) || (m == T9 && p >= Jpatt) || (m == T25 && p > 127) || p < 0) {
      prevValue_ = -1;
      prevAt_ = -1;
      return OK;
    }
    return Object(k, m, p);
  }
  if (m == T7) {
    prevAt_ = -1;
    return OutTime(p);
  }
  if (IsPerformanceControl(m)) {
    int32_t used = 2;
    if (PerformanceControl(&fc_, item_, k, nseq_, &used) != 1) return ABORT;
    *p_next = k + used;
    return OK;
  }
  prevValue_ = -1;
  prevAt_ = -1;
  return OK;
}

// A carrier of what remained attached: object -1 at column col, by mode 3 on line
// Minconc or mode 2 on the first line with room.
ReturnCode Filling::Carrier(int32_t line, int mode, uint32_t col) {
  int32_t obj = 0, placed = line;
  if (NewInstance(line, mode, 1, col, &obj, &placed) != OK) return ABORT;
  if (obj == 0) return OK;
  (*p_Instance)[obj].object = -1;
  return Params(obj, mode == 3 ? Minconc : placed, 1, 0, -1);
}

// Clears silence marks that add nothing, in columns 1 to last - 1. On a field line the mark in
// column 1 and the first one after an object stay: 1 5 1 1 0 1 7 1 becomes 1 5 1 0 0 0 7 1. From
// line Minconc on, only the one in column 1 stays.
void Filling::Thin(int32_t line, int32_t last) {
  const bool field = line < Minconc;
  bool afterObject = false;
  // The line is looked up once: only its cells change on the way.
  if (p_Seq == nullptr || line < 0 || line >= HandleCount(p_Seq) || (*p_Seq)[line] == nullptr) return;
  const int32_t cells = HandleCount((*p_Seq)[line]);
  PhaseCell* const first = *(*p_Seq)[line];
  for (int32_t c = 1; c < last; ++c) {
    if (c >= cells) return;
    PhaseCell* cell = first + c;
    if (*cell > 1) {
      afterObject = true;
      continue;
    }
    if (*cell != 1) continue;
    if (c == 1 || (field && afterObject)) {
      afterObject = false;
      continue;
    }
    *cell = 0;
  }
}

// Closes the lines in two passes. The first marks a silence after each line and finds the longest;
// the last column, the correction factor and the end carrier follow from it. The second places
// what is still attached and writes the end marks.
ReturnCode Filling::End(int32_t* p_maxseq) {
  if (DoSystem() != 1) return ABORT;
  int32_t longest = 0;
  int32_t M = -1;
  const int32_t lastCell = static_cast<int32_t>(std::floor(maxcol_));
  for (int32_t line = 0; line <= nmax_; ++line) {
    int32_t& col = (*linecol_)[line];
    // One column past the last one reached, unless the line is already at the last cell.
    if (col < lastCell) ++col;
    char skipped = 0;
    int32_t l = line;
    if (Plot(0, &nextline_, &nextcol_, &skipped, 0, &nmax_, linecol_, im_, p_Seq, &l, maxcol_,
             static_cast<uint32_t>(col), 1) == ABORT)
      return ABORT;
    if (col > M) {
      M = col;
      longest = line;
    }
  }
  // The item's last column: its out-time objects take no time.
  int32_t L = std::max(M, 0);
  for (; L > 0; --L) {
    const PhaseCell* cell = Cell(longest, L);
    int32_t k = cell == nullptr ? 0 : *cell;
    // A cell that names no instance is read as 0, whose object code is 0, so the search stops
    // there.
    if (k < 0 || k > kobj_) {
      Diagnose("Err. FillPhaseDiagram(). k < 0 || k > kobj");
      k = 0;
    }
    if ((*p_Instance)[k].object >= 0) break;
    Diagnose("Err. FillPhaseDiagram(). LOOKATEND: j < 0");
  }
  CorrectionFactor = 1.;
  // Expected positions over positions laid. If 100 are expected, L = 26 and Kpress 4 give 25 * 4 =
  // 100 and a factor of 1. With L at 1 the divisor would be 0, so the factor stays 1.
  if (L > 1) CorrectionFactor = Ratio * Pduration / Qduration / ((L - 1) * Kpress);
  if (Beta) {
    char line[kMessageSize];
    if (CorrectionFactor < 0.95 || CorrectionFactor > 1.05) {
      std::snprintf(line, sizeof line, "\rCorrection factor %.3f might be out of range…"_mr, CorrectionFactor);
      Print(wTrace, line);
      ShowMessage(1, wMessage, line);
    }
    if (ShowMessages) {
      std::snprintf(line, sizeof line, "Correction factor = %.3f", CorrectionFactor);
      ShowMessage(1, wMessage, line);
    }
  }
  if (L > 0) {
    if (kobj_ + 1 >= Maxevent) {
      Diagnose("\rErr. FillPhaseDiagram(). kobj >= Maxevent. (1)");
    } else {
      // The end carrier goes in the item's last column, found above. If no instance is left for
      // it, the filling goes on without it.
      if (Carrier(Minconc, 3, static_cast<uint32_t>(L)) != OK) return ABORT;
      if ((*linecol_)[Minconc] < lastCell) ++(*linecol_)[Minconc];
    }
  }
  int32_t maxseq = 0;
  // nmax_ is read again at each turn because a carrier may open a new line, which then gets its
  // end mark too.
  for (int32_t line = 0; line <= nmax_; ++line) {
    int32_t& col = (*linecol_)[line];
    // An end mark is never put in column 0; an untouched line ends at column 1.
    if (col == 0) col = 1;
    if (HasPending(&fc_, line)) {
      if (kobj_ + 1 >= Maxevent) {
        Diagnose("Err. FillPhaseDiagram(). kobj >= Maxevent. (2)");
        Alert1(kCantCreate);
        return ABORT;
      }
      if (Carrier(line, 2, static_cast<uint32_t>(col)) != OK) return ABORT;
      // The switch change has gone with this carrier, and those of later lines must not take it
      // again.
      fc_.switchchanged = 0;
    }
    const PhaseCell* cell = Cell(line, col);
    // The end mark moves one column on when an instance starts here, as it would otherwise
    // overwrite that instance.
    if (cell != nullptr && *cell > 1 && col < lastCell) ++col;
    (*lastcolumn_)[line] = col;
    maxseq = std::max(maxseq, col);
    char skipped = 0;
    int32_t l = line;
    if (Plot(0, &nextline_, &nextcol_, &skipped, 1, &nmax_, linecol_, im_, p_Seq, &l, maxcol_,
             static_cast<uint32_t>(col), -1) == ABORT)
      return ABORT;
    // Done last, when the line's end is known; the end mark at col is outside the range.
    Thin(line, col);
  }
  *p_maxseq = maxseq;
  return OK;
}

// Gives 1 when the diagram is complete, otherwise the result that stopped it. The output counts
// are written just at the end, after the tables have been cut, while *p_bigitem is cleared at
// once.
int Filling::Run(int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax, int* p_bigitem) {
  *p_bigitem = 0;
  int r = SetUp();
  if (r != OK) return r;
  int32_t tokens = 0;
  for (int32_t k = 0; k + 1 < words_;) {
    r = DoSystem();
    if (r != 1) return r;
    // The button is looked at on tokens 0, 20, 40 and so on, which keeps the item interruptible
    // without a system call per token.
    if (tokens++ % kPollEvery == 0 && plat::Button()) {
      r = InterruptTimeSet(0, &t0_);
      if (r != 1) return r;
    }
    if ((*item_)[k] == kEndMark && (*item_)[k + 1] == kEndMark) break;
    int32_t next = k + 2;
    r = Token(k, &next);
    if (r != OK) return r;
    k = next;
  }
  int32_t maxseq = 0;
  r = End(&maxseq);
  if (r != OK) return r;
  if (showing_ && Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  // The tables keep what was made.
  ++maxseq;
  // Index 0 counts, so 11 as the last index makes 12 records.
  Maxevent = kobj_ + 1;
  *p_bigitem = Maxevent > 500;
  // Must come before the cut: the records dropped hold handles that could no longer be reached
  // afterwards.
  FreeInstancesFrom(Maxevent);
  if (Resize(&p_Instance, Maxevent, SoundObjectInstance{}) != OK ||
      Resize<Hdl<ObjectSpecs>>(&p_ObjectSpecs, Maxevent, nullptr) != OK ||
      Resize<int16_t>(legato_, Maxevent, 0) != OK || Resize<int32_t>(&p_T, maxseq + 2, 0) != OK)
    return ABORT;
  *p_kmax = kobj_;
  *p_maxseq = maxseq;
  *p_nmax = nmax_;
  if (DoSystem() != 1) return ABORT;
  // Asked when the item has more than 10 as its last instance index and uses no prototype, in a
  // project with almost no terminals and no time patterns.
  if (!soundObjects_ && ShowGraphic && !ShowPianoRoll && !ScriptExecOn && Jvok < 3 && Jpatt == 0 && kobj_ > 10 &&
      !ToldAboutPianoRoll) {
    // Set before the question, so that a refusal is not followed by the same question next time.
    ToldAboutPianoRoll = 1;
    if (Answer("This project doesn't require sound-objects. Use piano roll display", 'Y') == YES) {
      ShowPianoRoll = 1;
      MaintainMenus();
    }
  }
  return 1;
}

}  // namespace

int FillPhaseDiagram(TokenArray item, int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax,
                     Hdl<int32_t> p_lastcolumn, double maxseqapprox, int* p_bigitem, Hdl<int16_t>* p_legato) {
  // The four outputs are required. A null item or missing tables are refused later by SetUp, and
  // the destructor of filling releases the work tables whichever way Run returns.
  if (p_kmax == nullptr || p_maxseq == nullptr || p_nmax == nullptr || p_bigitem == nullptr) return ABORT;
  Filling filling(item, p_lastcolumn, maxseqapprox, p_legato);
  return filling.Run(p_kmax, p_maxseq, p_nmax, p_bigitem);
}
