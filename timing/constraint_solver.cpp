/*
 * Sets the sound-objects of one line in time by a backtracking search. Run moves from object to
 * object: Column computes the dates, Situation_ok tests them against the objects before,
 * Possible_choices lists the remedies, Choose applies one, and Revise takes the trouble back to
 * earlier objects. Advance hands the running bounds to the next object, and Solution writes the
 * dates at the end cell. To enumerate solutions, decisions are stacked by Store and replayed by
 * Get_choice, which alters the last one. The work tables in Space pass from one solver to the
 * next, so two solvers must not run at once.
 */
#include "timing/constraint_solver.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/time_setting.h"

// When set, an object may overlap earlier ones without limit: the cover tests of Situation_ok are
// skipped and Alternate_correction1 asks nothing for an overlap.
int CoverOK;
// When set, gaps before an object are accepted whatever their length, in Situation_ok as in
// Alternate_correction1.
int DiscontinuityOK;
// Decisions are stacked only while this is set. Without it a replay finds an empty stack in Start
// and the enumeration ends there.
int StackFlag;
// Makes a dead end restart the search with the next combination of decisions instead of giving up,
// and makes Solution_is_accepted ask whether a displayed solution is wanted.
int AllSolTimeSet;

namespace {

// Set by the first date refused, so that a time-setting with many such dates shows one alert until
// ResetDateCheck or the initialisation clears it.
int ToldDateOutOfRange = 0;

// The solver's work tables, kept from one line to the next of a time-setting: one
// entry per column, and one per instance for delta. Every entry a pass reads was
// written by that pass first, so that they are never cleared.
struct LocateSpace {
  // t1 and t2 are an object's dates before any remedy, ts1 and ts2 the dates being tried. Ts is
  // the latest end among the objects before, prevcover the date before which a start covers too
  // much of them, and maxstart the latest start that leaves no excessive gap. Remedies applied to
  // the object in trouble go to shift1 and break1; those applied while revising add up in shift2
  // and break2.
  Hdl<int32_t> t1, t2, ts1, ts2, Ts, prevcover, maxstart, DELTA, shift1, shift2, break1, break2, savedTrBeg,
      savedTrEnd;
  // solset holds kRemedies flags for each column, the remedies not yet tried there, and choice1
  // their count. breakable tells whether the object that set Ts allows a tempo break after it.
  Hdl<char> breakable, solset, choice1;
  Hdl<int32_t> delta;
  // The sizes for which the tables have room, not those of the current line: GrowSpace reallocates
  // only when a line needs more.
  int32_t columns, instances;
};
LocateSpace Space{};

// GrowSpace and ReleaseLocateSpace both work from this list, so a new 32-bit column table must be
// entered here as well as in LocateSpace, or it is neither allocated nor freed.
std::array<Hdl<int32_t>*, 14> ColumnTables() {
  return {&Space.t1,     &Space.t2,     &Space.ts1,    &Space.ts2,        &Space.Ts,
          &Space.prevcover, &Space.maxstart, &Space.DELTA, &Space.shift1,  &Space.shift2,
          &Space.break1, &Space.break2, &Space.savedTrBeg, &Space.savedTrEnd};
}
std::array<Hdl<char>*, 3> ByteTables() { return {&Space.breakable, &Space.solset, &Space.choice1}; }

// The alert depends on Beta, the failure does not: callers must still return their own error.
void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

// A bound (earliest or latest start) into 32 bits: beyond the range it is unlimited.
int32_t Saturate(int64_t x) {
  // Infpos and Infneg double as marks for "no limit", so a bound may be clipped to them. A date
  // that must be exact goes through StoreDate, which refuses instead of clipping.
  if (x >= Infpos) return Infpos;
  if (x <= Infneg) return Infneg;
  return static_cast<int32_t>(x);
}

// A missing table or an index outside it reads as 0. For truncbeg and truncend this means that
// nothing may be cut.
int32_t At(Hdl<int32_t> table, int32_t i) {
  return (table != nullptr && i >= 0 && i < HandleCount(table)) ? (*table)[i] : 0;
}

bool DatedAt(Hdl<char> dated, int32_t i) {
  return dated != nullptr && i >= 0 && i < HandleCount(dated) && (*dated)[i] != 0;
}

// A prototype of the store below the simple notes (a terminal, "-", a time pattern).
bool IsSlotObject(int32_t j) { return j >= 0 && j < SIMPLENOTE && IsPrototypeSlot(j); }

// A sound-object whose limits hold: every object code below the simple notes.
bool IsSoundObject(int32_t j) { return j < SIMPLENOTE; }

// The object may break the tempo when it extends the line.
int BreakTempoOf(int32_t j) { return IsSlotObject(j) ? (*p_BreakTempo)[j] : 0; }

// The prototype's largest delay and forward move, in ms.
double MaxDelayMs(int32_t j, int32_t k) {
  // In the other mode the limit is a percentage of the duration scaled by beta: 50 with a duration
  // of 1000 and beta 0.5 gives 50 * 1000 * 0.5 / 100 = 250 ms. An instance out of range gives beta
  // 0 and so no freedom. The prototype tables are read unchecked, so j must have passed
  // IsSlotObject.
  if ((*p_DelayMode)[j] == kModeMs) return (*p_MaxDelay)[j];
  const double beta = (p_Instance != nullptr && k >= 0 && k < HandleCount(p_Instance)) ? (*p_Instance)[k].beta : 0.;
  return static_cast<double>((*p_MaxDelay)[j]) * (*p_Dur)[j] * beta / 100.;
}
double MaxForwardMs(int32_t j, int32_t k) {
  if ((*p_ForwardMode)[j] == kModeMs) return (*p_MaxForward)[j];
  const double beta = (p_Instance != nullptr && k >= 0 && k < HandleCount(p_Instance)) ? (*p_Instance)[k].beta : 0.;
  return static_cast<double>((*p_MaxForward)[j]) * (*p_Dur)[j] * beta / 100.;
}

// The object's name as the listings give it: a terminal, a time pattern, a note.
std::string ObjectName(int32_t j) {
  if (j >= SIMPLENOTE) {
    char note[kNoteTextSize];
    PrintNote(j - SIMPLENOTE, 0, -1, note);
    return note;
  }
  // Time patterns are numbered after the terminals: with Jvok = 50, object 53 is entry 3 of
  // p_Patt. An object without a name gives an empty string, which the traces can still print.
  if (j >= Jvok && j - Jvok < Jpatt && p_Patt != nullptr && j - Jvok < HandleCount(p_Patt) &&
      (*p_Patt)[j - Jvok] != nullptr)
    return *(*p_Patt)[j - Jvok];
  if (j >= 0 && j < Jvok && p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr) return *(*p_Vok)[j];
  return "";
}

void TracePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TracePrint(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut, which bounds the effect of long object names.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Print(wTrace, line);
}

void SelectTraceEnd() {
  if (TEH[wTrace] == nullptr) return;
  const int32_t end = GetTextHandleLength(TEH[wTrace]);
  SetSelect(end, end, TEH[wTrace]);
  ShowSelect(1, wTrace);
}

// The line that names the object in the traces.
void TraceColumn(int32_t i, int side, int32_t Ts, int32_t t1, int32_t t2, int32_t j) {
  TracePrint("\rCol#%ld side %ld Ts=%ld  t1 =%ld  t2=%ld  “%s” "_mr, static_cast<long>(i), static_cast<long>(side),
             static_cast<long>(Ts), static_cast<long>(t1), static_cast<long>(t2), ObjectName(j).c_str());
}

void PrintFlags(const char* sol_set) {
  for (int r = 0; r < kRemedies; ++r) TracePrint("%ld ", static_cast<long>(sol_set[r]));
}

}  // namespace

// The handles are forgotten, not disposed of. If their memory is still alive, ReleaseLocateSpace
// has to come first, or the tables are lost.
void InitConstraintSolverGlobals() {
  // What a former session held is gone with its memory.
  Space = LocateSpace{};
  CoverOK = DiscontinuityOK = 0;
  StackFlag = AllSolTimeSet = 0;
  ToldDateOutOfRange = 0;
}

void ResetDateCheck() { ToldDateOutOfRange = 0; }

// The result is ABORT whether or not the alert is shown, so a caller can return it directly. A
// signed 32-bit count of milliseconds ends after about 24.8 days.
ReturnCode DateOutOfRange(int64_t date) {
  if (!ToldDateOutOfRange) {
    ToldDateOutOfRange = 1;
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  "Can't set this item in time: a date of %" PRId64 " ms lies beyond the 24 days that dates can hold",
                  date);
    Alert1(line);
  }
  return ABORT;
}

// Infpos and Infneg themselves are accepted. On refusal *p_out keeps its old value, and the caller
// must stop, since the alert has already been given.
bool StoreDate(int64_t date, int32_t* p_out) {
  if (date > Infpos || date < Infneg) {
    DateOutOfRange(date);
    return false;
  }
  *p_out = static_cast<int32_t>(date);
  return true;
}

char GetAnswerKey(const char* accepted) {
  for (int refused = 0; refused < kMaxRefusedKeys; ++refused) {
    const int c = GetCap();
    // The test for 0 is needed because strchr also finds the terminating null of the string and
    // would accept a null key.
    if (c != 0 && c != ' ' && std::strchr(accepted, c) != nullptr) return static_cast<char>(c);
    plat::SysBeep(10);
  }
  // After kMaxRefusedKeys wrong keys the answer is 'Q' even if it is not in accepted, so that the
  // loop cannot hold the program for good. Callers must be ready for it.
  return 'Q';
}

// ---------------------------------------------------------------------------

int Situation_ok(int32_t nseq, int32_t i, int32_t i0, int32_t j, int32_t d, Hdl<int32_t> t1, Hdl<int32_t> /*t2*/,
                 Hdl<int32_t> Ts, Hdl<int32_t> prevcover, Hdl<int32_t> maxstart, Hdl<int32_t> beggap,
                 Hdl<int32_t> coverbeg, Hdl<char> dated, int nature) {
  // The result 1 means that the dates can stay. d is Ts - t1: positive when the object starts
  // before the line is free, negative when it leaves a gap. The first object has nothing before it
  // to clash with.
  if (nseq >= Maxconc || i == i0) return 1;
  const bool smooth = nature == 0;
  // The first line defines the dates: every object starts where the line is free.
  if (smooth && nseq == 0) return 0;
  if (d == 0 || (!smooth && j == 1)) return 1;
  const int64_t start = At(t1, i);
  if (d < 0) {
    // The gap is -d long. With beggap = 50 and d = -80 the gap of 80 is too long and a correction
    // is needed; with d = -40 it may stay, provided the start is not later than maxstart. Simple
    // notes are not held to these limits.
    const int32_t gapLimit = At(beggap, i);
    if (IsSoundObject(j) && !DiscontinuityOK &&
        (static_cast<int64_t>(At(maxstart, i)) < start || static_cast<int64_t>(gapLimit) < -static_cast<int64_t>(d)))
      return 0;
    return 1;
  }
  // In smooth time an object that overlaps keeps its date only if an earlier line has dated it;
  // otherwise it has to be moved to where the line is free.
  if (smooth && !DatedAt(dated, i)) return 0;
  if (smooth && (j == 1 || j >= SIMPLENOTE)) return 0;
  if (!CoverOK) {
    if (start < At(prevcover, i)) return 0;
    // coverbeg is how much of the object's beginning may be overlapped. A start at 100 with
    // coverbeg = 50 tolerates Ts = 140 but not Ts = 180, since 150 < 180. Infpos means that the
    // whole object may be covered.
    const int32_t cover = At(coverbeg, i);
    if (cover != Infpos && start + cover < At(Ts, i)) return 0;
  }
  return 1;
}

int Possible_choices(char* sol_set, Hdl<char> breakable, int32_t i, int32_t i0, int32_t j, int32_t k, int32_t nseq,
                     Hdl<char> dated, int nature, Hdl<int32_t> /*ts1*/, Hdl<int32_t> /*ts2*/, int32_t d,
                     Hdl<int32_t> /*Ts*/, Hdl<int32_t> truncbeg, Hdl<int32_t> truncend, int side) {
  std::memset(sol_set, 0, kRemedies);
  int count = 0;
  const bool smooth = nature == 0;
  // On side 1 revising needs an object further left. On side 2 it is offered even for the first
  // object, and Solver::Revise then decides whether going back is of any use.
  if (i > i0 || side == 2) {
    sol_set[kRevise] = 1;
    ++count;
  }
  // With no change to make, revising is the one remedy left. Column relies on this: an object that
  // fits gets a count of at most 1, so Revise does not send the search back to Choose for it.
  if (d == 0) return count;
  if (side == 1 && smooth && d > 0) {
    sol_set[kBreakTempo] = 1;
    ++count;
    // On the first smooth line, or for an object not dated yet, the date is still free, so
    // breaking the tempo is enough and shifts or truncations are not offered.
    if (nseq == 0 || !DatedAt(dated, i)) return count;
  }
  // A prototype that may not be relocated keeps within its delay and forward limits;
  // on side 2 the change asked is seen from the object in trouble.
  const int64_t shift = side == 1 ? static_cast<int64_t>(d) : -static_cast<int64_t>(d);
  bool shiftable = true;
  // On side 1, d = -30 asks the object to start 30 ms earlier, which passes if its forward limit
  // is at least 30; d = 30 is held to the delay limit in the same way. Simple notes and
  // relocatable prototypes skip the test.
  if (j >= 1 && IsSlotObject(j) && (*p_OkRelocate)[j] == 0) {
    if (shift < 1) shiftable = static_cast<double>(shift) >= -MaxForwardMs(j, k);
    else shiftable = static_cast<double>(shift) <= MaxDelayMs(j, k);
  }
  if (shiftable) {
    sol_set[kShift] = 1;
    ++count;
  }
  if (side == 1) {
    if (d >= 1 && i >= 2 && ((breakable != nullptr && i < HandleCount(breakable) && (*breakable)[i]) || smooth)) {
      sol_set[kBreakTempo] = 1;
      ++count;
    }
    // The part cut from the beginning is exactly d, so it must fit in truncbeg: d = 40 passes with
    // truncbeg = 50 and fails with 30. Likewise an end can be cut only when d is negative, by up
    // to truncend.
    if (d >= 1 && d <= At(truncbeg, i)) {
      sol_set[kTruncateBeginning] = 1;
      ++count;
    }
  } else if (d < 0 && -static_cast<int64_t>(d) <= At(truncend, i)) {
    sol_set[kTruncateEnd] = 1;
    ++count;
  }
  return count;
}

int Next_choice(const char* sol_set, int32_t nseq, int32_t i, int32_t i0, int32_t j, Hdl<int32_t> Ts,
                Hdl<int32_t> t1, Hdl<int32_t> t2, int32_t d, int side) {
  (void)nseq;
  if (TraceTimeSet) {
    TraceColumn(i, side, At(Ts, i), At(t1, i), At(t2, i), j);
    if (d > 0) TracePrint("must spend %ld milliseconds\r", static_cast<long>(d));
    else TracePrint("must save %ld milliseconds\r", -static_cast<long>(d));
  }
  // Without step mode the lowest-numbered remedy wins, so the order of the remedy constants is the
  // order of preference. Get_choice depends on it too, as it looks only at higher numbers
  // afterwards. An empty set gives -8, which ChooseRemedy turns into a restart in step mode.
  if (!StepTimeSet) {
    for (int r = 0; r < kRemedies; ++r)
      if (sol_set[r]) return r;
    Diagnose("Error Next_choice()");
    Print(wTrace, "\rsol_set[n]=\r");
    PrintFlags(sol_set);
    Pause();
    return -8;
  }
  const bool anyBut4 = sol_set[kShift] || sol_set[kBreakTempo] || sol_set[kTruncateBeginning] || sol_set[kTruncateEnd];
  // When all solutions are enumerated and revising is the sole way on, there is nothing to ask the
  // user.
  if (AllSolTimeSet && i > i0 && !anyBut4) {
    Print(wTrace, "Revising previous object(s)...\r");
    return kRevise;
  }
  std::string accepted = "Q";
  if (sol_set[kShift]) {
    Print(wTrace, "S)hift sound-object\r");
    accepted += 'S';
  }
  if (sol_set[kBreakTempo]) {
    Print(wTrace, "B)reak tempo\r");
    accepted += 'B';
  }
  if (sol_set[kTruncateBeginning]) Print(wTrace, "T)runcate beginning\r");
  if (sol_set[kTruncateEnd]) Print(wTrace, "T)runcate end\r");
  // One key serves both truncations. Possible_choices offers the beginning on side 1 and the end
  // on side 2, so the two do not compete in one question.
  if (sol_set[kTruncateBeginning] || sol_set[kTruncateEnd]) accepted += 'T';
  const bool revise = i > i0 && !AllSolTimeSet;
  if (revise) Print(wTrace, "R)evise previous sound-object(s)\r");
  if (revise && sol_set[kRevise]) accepted += 'R';
  Print(wTrace, "Q)uit\r");
  const char key = GetAnswerKey(accepted.c_str());
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  // This stays the result for 'Q', including the 'Q' that GetAnswerKey gives after too many wrong
  // keys.
  int r = ABORT;
  switch (key) {
    case 'R':
      Print(wTrace, "Revising previous object(s)...\r");
      r = kRevise;
      break;
    case 'S':
      Print(wTrace, "Shifting sound-object...\r");
      r = kShift;
      break;
    case 'B':
      Print(wTrace, "Breaking tempo...\r");
      r = kBreakTempo;
      break;
    case 'T':
      if (sol_set[kTruncateBeginning]) {
        Print(wTrace, "Truncating beginning...\r");
        r = kTruncateBeginning;
      } else {
        Print(wTrace, "Truncating end...\r");
        r = kTruncateEnd;
      }
      break;
    default:
      Print(wTrace, "\rAborted...\r");
      break;
  }
  SelectTraceEnd();
  return r;
}

// ---------------------------------------------------------------------------
// The decision stack.

namespace {

// The record n of the stack (0 the bottom), or null.
Hdl<Decision> RecordAt(Hdl<Decision> bottom, int32_t n) {
  // A walk past the last record gives null, as does an empty stack.
  Hdl<Decision> h = bottom;
  for (int32_t i = 0; h != nullptr && i < n; ++i) h = (*h)->next;
  return h;
}

Hdl<Decision> LastRecord(Hdl<Decision> bottom) {
  Hdl<Decision> h = bottom;
  while (h != nullptr && (*h)->next != nullptr) h = (*h)->next;
  return h;
}

}  // namespace

ReturnCode Store(int remedy, int open, int side, int32_t* p_depth, Hdl<Decision>* p_top, Hdl<Decision>* p_bottom,
          int32_t i) {
  // A decision with a single remedy has no alternative, so it is not recorded. ChooseRemedy
  // applies the same threshold when it replays; if the two differed, the stack would no longer
  // match the line.
  if (open < 2) return OK;
  Hdl<Decision> record = GiveSpaceFor<Decision>(1);
  if (record == nullptr) return ABORT;
  **record = Decision{remedy, side, i, nullptr};
  // The new record must follow the last one. *p_top is that record while the search runs forward;
  // when it is null the end is found by walking from the bottom.
  Hdl<Decision> last = *p_top != nullptr ? *p_top : LastRecord(*p_bottom);
  if (last == nullptr) *p_bottom = record;
  else (*last)->next = record;
  *p_top = record;
  ++*p_depth;
  return OK;
}

// Keeps the n lowest records and frees the rest; n <= 0 empties the stack. The caller's top
// pointer is not touched, so it may point to a freed record and must be set again before use.
ReturnCode Erase_stack(int32_t n, int32_t* p_depth, Hdl<Decision>* p_bottom) {
  if (n < 0) n = 0;
  Hdl<Decision> rest;
  if (n == 0) {
    rest = *p_bottom;
    *p_bottom = nullptr;
  } else {
    // When n exceeds the depth there is no record here and nothing is removed.
    Hdl<Decision> keep = RecordAt(*p_bottom, n - 1);
    rest = keep != nullptr ? (*keep)->next : nullptr;
    if (keep != nullptr) (*keep)->next = nullptr;
  }
  int result = OK;
  while (rest != nullptr) {
    Hdl<Decision> next = (*rest)->next;
    // A failed disposal is reported at the end but does not stop the loop, so the remaining
    // records are still released.
    if (MyDisposeHandle(&rest) != OK) result = ABORT;
    rest = next;
  }
  // The depth is counted again instead of computed from n, so it is right even if n was larger
  // than the stack.
  int32_t depth = 0;
  for (Hdl<Decision> h = *p_bottom; h != nullptr; h = (*h)->next) ++depth;
  *p_depth = depth;
  return result;
}

int Get_choice(const char* sol_set, Hdl<Decision>* p_top, Hdl<Decision>* p_bottom, int* p_replay, int32_t* p_depth,
               int side, int32_t i) {
  Hdl<Decision> top = *p_top;
  // -4 tells that no decision is left to change, hence that the enumeration is over. The other
  // special result, -1, tells that a decision was removed and the line must be replayed from its
  // start.
  if (top == nullptr) return -4;
  if ((*top)->side != side || (*top)->column != i) Diagnose("Err. Get_choice(). The stack does not match the line");
  // Below the last record a decision is repeated unchanged, which brings the line back to the
  // state in which the last decision was taken.
  if ((*top)->next != nullptr) {
    *p_top = (*top)->next;
    return (*top)->remedy;
  }
  // The last decision moves to its next open remedy, like the last digit of a counter: remedies 1,
  // 0, 1 become 1, 0, 3 if 3 is the next one open in sol_set. Clearing *p_replay lets the search
  // go on freely from there. If none is open the record is dropped, and the next replay changes
  // the 0.
  for (int r = (*top)->remedy + 1; r < kRemedies; ++r) {
    if (sol_set[r]) {
      (*top)->remedy = r;
      *p_replay = 0;
      return r;
    }
  }
  // This decision has nothing left: the one below it is changed next.
  Erase_stack(*p_depth - 1, p_depth, p_bottom);
  *p_top = LastRecord(*p_bottom);
  return *p_top == nullptr ? -4 : -1;
}

// ---------------------------------------------------------------------------

int32_t Alternate_correction1(int32_t i, int32_t /*i0*/, int32_t nseq, int32_t d, Hdl<int32_t> ts1,
                              Hdl<int32_t> ts2, Hdl<int32_t> maxstart, Hdl<int32_t> prevcover,
                              Hdl<int32_t> beggap, Hdl<int32_t> coverbeg, Hdl<int32_t> truncbeg) {
  // Tells what is still wrong with object i after Solver::Revise has moved it, where d is Ts minus
  // its new start. The result 0 means that it fits; a positive one is the time that earlier
  // objects must save, a negative one the time they must spend.
  PhaseCell k = 0;
  if (p_Seq != nullptr && nseq >= 0 && nseq < HandleCount(p_Seq) && (*p_Seq)[nseq] != nullptr && i >= 0 &&
      i < HandleCount((*p_Seq)[nseq]))
    k = (*(*p_Seq)[nseq])[i];
  const bool instance = k >= 1 && p_Instance != nullptr && k < HandleCount(p_Instance);
  int64_t dd = d;
  // The date from which the line is free before the object, for the traces.
  const int32_t free = Saturate(static_cast<int64_t>(At(ts1, i)) + d);
  // How far the object covers the end of earlier objects beyond what they allow.
  auto covering = [&]() -> int64_t {
    const int32_t pc = At(prevcover, i);
    return pc == Infneg ? static_cast<int64_t>(Infneg) : static_cast<int64_t>(pc) - At(ts1, i);
  };
  int64_t c = covering();
  // An overlap with the protected part of earlier objects is first absorbed by cutting this
  // object's beginning. With ts1 = 100, prevcover = 130 and truncbeg = 50, c is 30: TrBeg grows by
  // 30, ts1 becomes 130 and c falls to 0. This changes the instance and ts1 in place, so Revise
  // saves both before it calls here.
  if (!CoverOK && c > 0 && c <= At(truncbeg, i) && ts1 != nullptr && i < HandleCount(ts1)) {
    if (instance) (*p_Instance)[k].TrBeg = Saturate(static_cast<int64_t>((*p_Instance)[k].TrBeg) + c);
    (*ts1)[i] = Saturate((*ts1)[i] + c);
    dd -= c;
    c = covering();
  }
  if (dd == 0) return 0;
  const int32_t j = instance ? std::abs(static_cast<int32_t>((*p_Instance)[k].object)) : 0;
  int64_t result;
  if (dd < 0) {
    if (DiscontinuityOK) return 0;
    const int64_t g = static_cast<int64_t>(At(ts1, i)) - At(maxstart, i);
    const int32_t gap = At(beggap, i);
    // cc is the part of the gap beyond what beggap allows and g the lateness after maxstart. With
    // dd = -80 and beggap = 50, cc is -50 + 80 = 30; if g is 10 the result is -30, as the larger
    // excess settles both. An unlimited gap leaves only g to count.
    const int64_t cc = gap == Infpos ? static_cast<int64_t>(Infneg) : -static_cast<int64_t>(gap) - dd;
    if (g < 1 && cc < 1) return 0;
    result = -std::max(cc, g);
    if (TraceTimeSet) {
      TraceColumn(i, 2, free, At(ts1, i), At(ts2, i), j);
      const int64_t e = -result;
      if (e > 0) TracePrint("forces continuity. Previous object(s) must spend %ld milliseconds\r", static_cast<long>(e));
      else TracePrint("forces continuity. Previous object(s) must save %ld milliseconds\r", static_cast<long>(-e));
    }
  } else {
    if (CoverOK) return 0;
    const int32_t cover = At(coverbeg, i);
    // With dd = 80 and coverbeg = 30 the overlap is 50 ms too long. If c is 20, the earlier
    // objects must save 50, the larger of the two, which satisfies both limits.
    const int64_t g = cover == Infpos ? static_cast<int64_t>(Infneg) : dd - cover;
    if (c < 1 && g < 1) return 0;
    result = std::max(c, g);
    if (TraceTimeSet) {
      TraceColumn(i, 2, free, At(ts1, i), At(ts2, i), j);
      TracePrint("can't be covered. Previous object(s) must save %ld milliseconds\r", static_cast<long>(result));
    }
  }
  return Saturate(result);
}

// ---------------------------------------------------------------------------

ReturnCode Solution_is_accepted(int32_t nsol, int32_t nseq, Hdl<int32_t> p_lastcolumn, int32_t kmax, Hdl<int32_t> ts1,
                         Hdl<int32_t> ts2, Hdl<int32_t> delta, Hdl<int32_t> DELTA, Hdl<int32_t> break1,
                         Hdl<int32_t> break2) {
  const int32_t last = At(p_lastcolumn, nseq);
  // Without the display a solution is accepted unseen, so the first one found is kept even when
  // all solutions are asked for. The result is 1 to accept, 0 to look for another, or the code
  // that stops the time-setting.
  if (last < 2 || !DisplayTimeSet) return 1;
  const int drawn = DrawSequence(nseq, p_Instance, ts1, ts2, kmax, last, p_lastcolumn, 0, DELTA, break1, break2);
  if (drawn != OK) return drawn;
  TracePrint("\rsol#%ld ---------- SEQUENCE %ld ---------------------\r", static_cast<long>(nsol),
             static_cast<long>(nseq) + 1);
  PhaseLine line = (p_Seq != nullptr && nseq >= 0 && nseq < HandleCount(p_Seq)) ? (*p_Seq)[nseq] : nullptr;
  const int32_t cells = line != nullptr ? HandleCount(line) : 0;
  for (int32_t c = 1; c < last && c < cells; ++c) {
    const PhaseCell k = (*line)[c];
    if (k < 2 || p_Instance == nullptr || k >= HandleCount(p_Instance)) continue;
    const SoundObjectInstance& in = (*p_Instance)[k];
    const int32_t j = in.object;
    if (j == -1 || j == 1) continue;
    // The three delays are added in 64 bits and clipped for printing, since their sum may exceed
    // 32 bits.
    const int64_t carried = static_cast<int64_t>(At(DELTA, c)) + At(break1, c) + At(break2, c);
    TracePrint(j < 0 ? "#%ld “<<%s>>” [%ld,%ld] TrBeg=%ld TrEnd=%ld alpha=%f delta=%ld DELTA=%ld\r"_mr
                     : "#%ld “%s” [%ld,%ld] TrBeg=%ld TrEnd=%ld alpha=%f delta=%ld DELTA=%ld\r"_mr,
               static_cast<long>(c), ObjectName(std::abs(j)).c_str(), static_cast<long>(At(ts1, c)),
               static_cast<long>(At(ts2, c)), static_cast<long>(in.TrBeg), static_cast<long>(in.TrEnd), in.alpha,
               static_cast<long>(At(delta, k)), static_cast<long>(Saturate(carried)));
  }
  TracePrint("---------- (time resolution = %ld ms) ------------", static_cast<long>(Time_res));
  SelectTraceEnd();
  // With a single solution wanted, the pause only lets the user look: 'Q' stops, 'S' turns on step
  // mode, and other keys go on with the solution. In step mode there is no further pause.
  if (!AllSolTimeSet) {
    if (StepTimeSet) return 1;
    const int key = Pause();
    if (key == 'Q') return ABORT;
    if (key == 'S') StepTimeSet = 1;
    return 1;
  }
  ShowMessage(0, wMessage, "Accept this solution?");
  // 'U' refuses the solution and asks for the next one, 'S' does the same in step mode, 'Q' stops,
  // and other keys accept.
  switch (Pause()) {
    case 'S':
      StepTimeSet = 1;
      return 0;
    case 'U':
      return 0;
    case 'Q':
      return ABORT;
    default:
      return 1;
  }
}

// ---------------------------------------------------------------------------
// Locate

namespace {

// Room for n columns and k instances. OK, or ABORT with nothing kept.
ReturnCode GrowSpace(int32_t n, int32_t k) {
  // The old tables are disposed of before the larger ones are requested, which keeps the peak of
  // memory low. Nothing is copied, because a pass writes its entries before it reads them.
  if (Space.columns < n) {
    for (Hdl<int32_t>* h : ColumnTables()) MyDisposeHandle(h);
    for (Hdl<char>* h : ByteTables()) MyDisposeHandle(h);
    // The size is 0 until the tables are complete, so a failure halfway cannot leave a size that
    // the tables do not have.
    Space.columns = 0;
    for (Hdl<int32_t>* h : ColumnTables()) {
      *h = GiveSpaceFor<int32_t>(n);
      if (*h == nullptr) {
        ReleaseLocateSpace();
        return ABORT;
      }
    }
    Space.breakable = GiveSpaceFor<char>(n);
    // The cast makes the product 64-bit, so that a long line cannot overflow it.
    Space.solset = GiveSpaceFor<char>(static_cast<int64_t>(n) * kRemedies);
    Space.choice1 = GiveSpaceFor<char>(n);
    if (Space.breakable == nullptr || Space.solset == nullptr || Space.choice1 == nullptr) {
      ReleaseLocateSpace();
      return ABORT;
    }
    Space.columns = n;
  }
  if (Space.instances < k) {
    MyDisposeHandle(&Space.delta);
    Space.instances = 0;
    Space.delta = GiveSpaceFor<int32_t>(k);
    if (Space.delta == nullptr) {
      ReleaseLocateSpace();
      return ABORT;
    }
    Space.instances = k;
  }
  return OK;
}

// The work tables of one line, one entry per column up to the line's end (and one
// per instance for delta), freed with the solver.
class Solver {
 public:
  Solver(int32_t nseq, Hdl<int32_t> p_lastcolumn, int32_t kmax, Hdl<int32_t> drift, uint32_t* p_t0,
         Hdl<int32_t> fixedstart, Hdl<int32_t> fixedend, Hdl<int32_t> coverbeg, Hdl<int32_t> coverend,
         Hdl<int32_t> beggap, Hdl<int32_t> endgap, Hdl<int32_t> truncbeg, Hdl<int32_t> truncend, int nature,
         int firsttime, Hdl<char> dated)
      : nseq_(nseq), lastcolumn_(p_lastcolumn), kmax_(kmax), drift_(drift), p_t0_(p_t0),
        fixedstart_(fixedstart), fixedend_(fixedend), coverbeg_(coverbeg), coverend_(coverend), beggap_(beggap),
        endgap_(endgap), truncbeg_(truncbeg), truncend_(truncend), smooth_(nature == 0), nature_(nature),
        firsttime_(firsttime), dated_(dated) {}
  // Only the decision stack is released here. The work tables stay in Space for the next line.
  ~Solver();
  // A copy would hold the same stack and free it a second time.
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  int Run();

 private:
  // Each step method returns the step to run next, so backtracking uses a loop in Run and not
  // recursion, whose depth would grow with the line. kDone ends the loop with result_ already set.
  enum class Step { kStart, kColumn, kChoose, kRevise, kAdvance, kSolution, kFail, kDone };

  int Prepare();
  Step Start();
  Step Column();
  Step Choose();
  Step Revise();
  Step Advance();
  Step Solution();
  Step Fail();
  Step Done(int result) {
    result_ = result;
    return Step::kDone;
  }
  // The end of an enumeration: the last solution shown stays, else there was none.
  Step Exhausted();
  // OK, or the result of a poll of the user every 11th visit of a large item.
  ReturnCode Poll();

  // A cell of 0 continues the object before it, -1 ends the line, and a value from 1 on is the
  // number of an instance. A column outside the line reads as its end.
  PhaseCell Cell(int32_t c) const { return (c >= 0 && c < cells_) ? (*line_)[c] : -1; }
  SoundObjectInstance* Instance(PhaseCell k) { return (k >= 1 && k < instances_) ? &(*p_Instance)[k] : nullptr; }
  int32_t ObjectAt(int32_t c) {
    SoundObjectInstance* in = Instance(Cell(c));
    return in != nullptr ? std::abs(static_cast<int32_t>(in->object)) : 0;
  }
  char* SolSet(int32_t c) { return *solset_ + static_cast<std::ptrdiff_t>(c) * kRemedies; }
  // *p_out = x, or the time-setting ends with the date message.
  bool Put(int64_t x, int32_t* p_out) {
    if (StoreDate(x, p_out)) return true;
    result_ = ABORT;
    return false;
  }
  // The index is not checked. Prepare makes the work tables reach beyond last_, and columns used
  // here must stay within that.
  int32_t& T(Hdl<int32_t> h, int32_t c) { return (*h)[c]; }
  int ChooseRemedy(const char* sol_set, int open, int side, int32_t i, int32_t j, int32_t d, int* p_r);
  // The drawing reads every column: the continuations take the values of the object
  // before them, which the search keeps only at the objects.
  void Spread();
  // The line drawn with the dates being tried. OK, or the drawing's stop code.
  ReturnCode Draw();
  void SaveSolution();
  void RestoreSolution();
  bool WriteSolution();

  // Arguments.
  const int32_t nseq_;
  Hdl<int32_t> lastcolumn_;
  const int32_t kmax_;
  Hdl<int32_t> drift_;
  uint32_t* p_t0_;
  Hdl<int32_t> fixedstart_, fixedend_, coverbeg_, coverend_, beggap_, endgap_, truncbeg_, truncend_;
  const bool smooth_;
  const int nature_;
  const int firsttime_;
  Hdl<char> dated_;

  // The line.
  PhaseLine line_ = nullptr;
  int32_t cells_ = 0, last_ = 0, instances_ = 0;

  // Work tables.
  Hdl<int32_t> t1_ = nullptr, t2_ = nullptr, ts1_ = nullptr, ts2_ = nullptr, Ts_ = nullptr, prevcover_ = nullptr,
               maxstart_ = nullptr, DELTA_ = nullptr, shift1_ = nullptr, shift2_ = nullptr, break1_ = nullptr,
               break2_ = nullptr, delta_ = nullptr, savedTrBeg_ = nullptr, savedTrEnd_ = nullptr;
  Hdl<char> breakable_ = nullptr, solset_ = nullptr, choice1_ = nullptr;
  char solset2_[kRemedies] = {};
  // The input tables read at every column, checked to reach the line's end.
  const int32_t *fixedstartAt_ = nullptr, *fixedendAt_ = nullptr, *coverendAt_ = nullptr, *endgapAt_ = nullptr;

  // The search.
  Hdl<Decision> bottom_ = nullptr, top_ = nullptr;
  int32_t depth_ = 0;
  int replay_ = 0;
  int32_t nsol_ = 0;
  // i0_ is the column of the first object, i_ the one being set, iprev_ the one Advance last left.
  // ibreak_ is the first column after i0_ whose object is a simple note or may break the tempo,
  // and Infpos while there is none; Revise compares columns with it.
  int32_t i0_ = 0, i_ = 0, iprev_ = 0, ibreak_ = Infpos;
  int64_t e_ = 0;        // the change asked of the objects before i_ while revising
  int64_t steps_ = 0, budget_ = 0;
  int32_t polls_ = 0;
  int result_ = OK;
};

Solver::~Solver() { Erase_stack(0, &depth_, &bottom_); }

int Solver::Prepare() {
  if (p_Seq == nullptr || nseq_ < 0 || nseq_ >= HandleCount(p_Seq) || (*p_Seq)[nseq_] == nullptr ||
      p_Instance == nullptr) {
    Diagnose("Err. Locate(). No such line");
    return ABORT;
  }
  line_ = (*p_Seq)[nseq_];
  cells_ = HandleCount(line_);
  instances_ = std::min(HandleCount(p_Instance), Maxevent);
  last_ = At(lastcolumn_, nseq_);
  // The end cell is where the line says, else the first one found.
  if (last_ < 1 || last_ >= cells_ || Cell(last_) != -1) {
    last_ = -1;
    for (int32_t c = 1; c < cells_; ++c)
      if ((*line_)[c] == -1) {
        last_ = c;
        break;
      }
    if (last_ < 0) {
      Diagnose("Err. Locate(). The line has no end");
      return ABORT;
    }
  }
  // Index last_ must exist in each table, because Advance writes the bounds of the end column too.
  const int32_t n = last_ + 4;
  // These tables are read without checks later on, so each must include index last_. dated is not
  // in the list, since DatedAt copes with a missing or short table.
  for (Hdl<int32_t> h : {fixedstart_, fixedend_, coverbeg_, coverend_, beggap_, endgap_, truncbeg_, truncend_, drift_}) {
    if (h == nullptr || HandleCount(h) <= last_) {
      Diagnose("Err. Locate(). A table is shorter than the line");
      return ABORT;
    }
  }
  // delta is indexed by the instance number itself, from 1 to kmax_, hence one more entry than
  // there are instances.
  if (GrowSpace(n, std::max(kmax_, 1) + 1) != OK) return ABORT;
  t1_ = Space.t1;
  t2_ = Space.t2;
  ts1_ = Space.ts1;
  ts2_ = Space.ts2;
  Ts_ = Space.Ts;
  prevcover_ = Space.prevcover;
  maxstart_ = Space.maxstart;
  DELTA_ = Space.DELTA;
  shift1_ = Space.shift1;
  shift2_ = Space.shift2;
  break1_ = Space.break1;
  break2_ = Space.break2;
  savedTrBeg_ = Space.savedTrBeg;
  savedTrEnd_ = Space.savedTrEnd;
  breakable_ = Space.breakable;
  solset_ = Space.solset;
  choice1_ = Space.choice1;
  delta_ = Space.delta;
  // Plain pointers are kept for the whole search, so the input tables must not be resized or
  // released until Run returns.
  fixedstartAt_ = *fixedstart_;
  fixedendAt_ = *fixedend_;
  coverendAt_ = *coverend_;
  endgapAt_ = *endgap_;
  // Without backtracking a line costs a few steps a column; beyond this bound the
  // search has lost its way and the line has no solution under these constraints.
  budget_ = 1000000 + 100 * static_cast<int64_t>(last_);
  return OK;
}

ReturnCode Solver::Poll() {
  if (kmax_ <= 100) return OK;
  if (++polls_ % 11 != 0) return OK;
  PleaseWait();
  const int r = InterruptTimeSet(1, p_t0_);
  // Once every constraint is released a quick request has nothing more to release:
  // the line is laid at once.
  if (r == QUICK && CoverOK && DiscontinuityOK) return OK;
  return r;
}

Solver::Step Solver::Start() {
  int r = Poll();
  if (r != OK) return Done(r);
  r = DoSystem();
  if (r != OK) return Done(r);
  // A fresh search empties the stack; a replay keeps it and begins again at its bottom. This also
  // covers the restart after an empty set of remedies, which must not meet old decisions.
  if (!replay_) {
    if (Erase_stack(0, &depth_, &bottom_) != OK) return Done(ABORT);
    top_ = nullptr;
  } else {
    // With no recorded decision there is nothing to vary, so a replay could only repeat the same
    // line.
    if (depth_ == 0) return Exhausted();
    top_ = bottom_;
  }
  // The first object. The continuation columns before and after objects keep no
  // values of their own: what they carry is that of the object before them.
  i0_ = last_;
  for (int32_t c = 1; c <= last_; ++c) {
    if (Cell(c) != 0) {
      i0_ = c;
      break;
    }
  }
  // The first object stands at its own fixed dates: no delay is carried to it, and the bounds set
  // next leave it free on both sides. Columns to the right get their values from Advance.
  T(DELTA_, i0_) = T(shift1_, i0_) = T(shift2_, i0_) = T(break1_, i0_) = T(break2_, i0_) = 0;
  (*breakable_)[i0_] = 1;
  T(Ts_, i0_) = T(prevcover_, i0_) = Infneg;
  T(maxstart_, i0_) = Infpos;
  ibreak_ = Infpos;
  iprev_ = i_ = i0_;
  return Step::kColumn;
}

Solver::Step Solver::Column() {
  const int r = Poll();
  if (r != OK) return Done(r);
  const int32_t i = i_;
  const PhaseCell k = Cell(i);
  if (k == -1) return Step::kSolution;
  SoundObjectInstance* in = Instance(k);
  if (in == nullptr) {
    Diagnose("Err. Locate(). k >= Maxevent");
    return Done(ABORT);
  }
  // An earlier pass may have left truncations on the instance, so they are cleared before its
  // dates are tried again.
  in->TrBeg = in->TrEnd = 0;
  (*choice1_)[i] = 0;
  std::memset(SolSet(i), 0, kRemedies);
  // The delay carried from tempo breaks moves the fixed dates: a fixed start of 500 with DELTA =
  // 120 gives t1 = 620.
  if (!Put(static_cast<int64_t>(fixedstartAt_[i]) + T(DELTA_, i), &T(t1_, i))) return Step::kDone;
  if (!Put(static_cast<int64_t>(fixedendAt_[i]) + T(DELTA_, i), &T(t2_, i))) return Step::kDone;
  T(ts1_, i) = T(t1_, i);
  T(ts2_, i) = T(t2_, i);
  if (i == i0_ || (NoAlphabet && !smooth_)) return Step::kAdvance;
  const int32_t j = std::abs(static_cast<int32_t>(in->object));
  if (ibreak_ == Infpos && (j >= SIMPLENOTE || BreakTempoOf(j))) ibreak_ = i;
  int32_t d = 0;
  // A Ts below Veryneg means that nothing bounds the object yet, so no difference is taken from
  // it. With Ts = 700 and t1 = 620, d is 80: the object must start 80 ms later.
  if (T(Ts_, i) >= Veryneg && !Put(static_cast<int64_t>(T(Ts_, i)) - T(t1_, i), &d)) return Step::kDone;
  int32_t correction = 0;
  if (T(Ts_, i) >= Veryneg && d != 0 &&
      !Situation_ok(nseq_, i, i0_, j, d, t1_, t2_, Ts_, prevcover_, maxstart_, beggap_, coverbeg_, dated_, nature_))
    correction = d;
  // correction is passed and not d: an object whose overlap or gap is allowed gets no remedy of
  // its own.
  const int open = Possible_choices(SolSet(i), breakable_, i, i0_, j, k, nseq_, dated_, nature_, ts1_, ts2_,
                                    correction, Ts_, truncbeg_, truncend_, 1);
  (*choice1_)[i] = static_cast<char>(std::min(open, 127));
  if (correction == 0) return Step::kAdvance;
  // After the first object kRevise is always open, so a count of 1 means that this object cannot
  // help itself and the earlier ones must change.
  if (open <= 1) {
    if (TraceTimeSet) {
      TraceColumn(i, 1, T(Ts_, i), T(t1_, i), T(t2_, i), j);
      if (d > 0) TracePrint("should spend %ld milliseconds, but no solution.\r", static_cast<long>(d));
      else TracePrint("should save %ld milliseconds, but no solution.\r", -static_cast<long>(d));
    }
    // The sign turns because the request now goes to the objects before: an overlap of d = 80 asks
    // them to end 80 ms earlier, so e_ is -80.
    e_ = -static_cast<int64_t>(d);
    return Step::kRevise;
  }
  return Step::kChoose;
}

// What ChooseRemedy tells beside a remedy. The stack's own -4 is ABORT's value too.
constexpr int kReplayAgain = -1;
constexpr int kStackExhausted = -100;
constexpr int kNoRemedy = -8;

// The remedy for a decision with `open` remedies of sol_set: replayed, or chosen.
// OK with *p_r; kReplayAgain; kStackExhausted, the enumeration is over; kNoRemedy
// (the search starts again in step mode); ABORT or a stop code of the drawing.
int Solver::ChooseRemedy(const char* sol_set, int open, int side, int32_t i, int32_t j, int32_t d, int* p_r) {
  // The test on open matches the one in Store, so a replay takes one record for each decision that
  // was recorded.
  if (replay_ && open >= 2) {
    const int32_t depth = depth_;
    const int r = Get_choice(sol_set, &top_, &bottom_, &replay_, &depth_, side, i);
    // Only a popped decision frees memory.
    const int err = (r < 0 && depth > 0) ? plat::MemError() : plat::noErr;
    if (err != plat::noErr) {
      Diagnose("MemError in Locate()");
      TellError(37, err);
      return ABORT;
    }
    if (r == -1) return kReplayAgain;
    if (r < 0) return kStackExhausted;
    *p_r = r;
    return OK;
  }
  if (StepTimeSet) {
    const int drawn = Draw();
    // The drawing's stop codes share the number range of the codes above. Those that would be read
    // as a restart are replaced by ABORT.
    if (drawn != OK) return drawn == kReplayAgain || drawn == kNoRemedy ? ABORT : drawn;
  }
  const int r = Next_choice(sol_set, nseq_, i, i0_, j, Ts_, t1_, t2_, d, side);
  if (r == ABORT) return ABORT;
  if (r == -8) {
    TracePrint(side == 1 ? "\rnseq=%ld i=%ld side=1 j=%ld choice1=%ld sol_set=" :
                           "\rnseq=%ld i=%ld side=2 j=%ld choice2=%ld sol_set=",
               static_cast<long>(nseq_), static_cast<long>(i), static_cast<long>(j), static_cast<long>(open));
    PrintFlags(sol_set);
    Pause();
    // The search starts again with step, trace and display on, so that the user can follow how it
    // reaches a decision with no remedy.
    StepTimeSet = TraceTimeSet = DisplayTimeSet = 1;
    return kNoRemedy;
  }
  if (r < 0 || r >= kRemedies) return ABORT;
  // Replayed decisions are on the stack already. In the search that follows, new ones are recorded
  // on top of them.
  if (StackFlag && !replay_ && Store(r, open, side, &depth_, &top_, &bottom_, i) != OK) return ABORT;
  *p_r = r;
  return OK;
}

void Solver::Spread() {
  int32_t carried = 0;
  for (int32_t c = 1; c <= last_; ++c) {
    if (c < i0_ || Cell(c) == 0) {
      T(DELTA_, c) = carried;
      T(shift1_, c) = T(shift2_, c) = T(break1_, c) = T(break2_, c) = 0;
    } else if (!smooth_) {
      // In smooth time carried stays 0, because delays are not handed on from object to object
      // there.
      carried = Saturate(static_cast<int64_t>(T(DELTA_, c)) + T(break1_, c) + T(break2_, c));
    }
  }
}

ReturnCode Solver::Draw() {
  Spread();
  return DrawSequence(nseq_, p_Instance, ts1_, ts2_, kmax_, last_, lastcolumn_, 0, DELTA_, break1_, break2_);
}

Solver::Step Solver::Choose() {
  const int32_t i = i_;
  const PhaseCell k = Cell(i);
  SoundObjectInstance* in = Instance(k);
  if (in == nullptr) return Done(ABORT);
  const int32_t j = std::abs(static_cast<int32_t>(in->object));
  int32_t d = 0;
  if (!Put(static_cast<int64_t>(T(Ts_, i)) - T(t1_, i), &d)) return Step::kDone;
  int r = 0;
  const int chosen = ChooseRemedy(SolSet(i), (*choice1_)[i], 1, i, j, d, &r);
  if (chosen == kReplayAgain || chosen == kNoRemedy) {
    if (chosen == kReplayAgain) replay_ = 1;
    return Step::kStart;
  }
  if (chosen == kStackExhausted) return Exhausted();
  if (chosen != OK) return Done(chosen);
  // The remedy is struck off as soon as it is taken, so that when Revise comes back to this column
  // another one is tried.
  SolSet(i)[r] = 0;
  --(*choice1_)[i];
  if (r == kRevise) {
    e_ = -static_cast<int64_t>(d);
    return Step::kRevise;
  }
  // The object may have been corrected before, here or on side 2, so those changes are cleared and
  // the dates are built again from t1 and t2.
  T(shift1_, i) = T(break1_, i) = T(shift2_, i) = T(break2_, i) = 0;
  in->TrEnd = 0;
  if (!Put(static_cast<int64_t>(T(t1_, i)) + d, &T(ts1_, i))) return Step::kDone;
  T(ts2_, i) = T(t2_, i);
  // With t1 = 620, t2 = 900 and d = 80, truncation gives 700..900 with TrBeg = 80, while a shift
  // or a tempo break moves the whole object to 700..980.
  if (r == kTruncateBeginning) {
    in->TrBeg = d;
  } else {
    in->TrBeg = 0;
    if (!Put(static_cast<int64_t>(T(ts2_, i)) + d, &T(ts2_, i))) return Step::kDone;
    // The two remedies give the same dates here but differ for what follows: Advance adds break1
    // to the delay handed on, and leaves shift1 out, so a shift moves this object alone.
    if (r == kShift) T(shift1_, i) = d;
    else T(break1_, i) = d;
  }
  return Step::kAdvance;
}

Solver::Step Solver::Fail() {
  if (StepTimeSet) {
    const int drawn = Draw();
    if (drawn != OK) return Done(drawn);
    if (Pause() == 'Q') return Done(ABORT);
  }
  // When solutions are enumerated, a dead end only rules out the current combination; the replay
  // then alters the last recorded decision. Otherwise the line has no solution and the result is
  // 0.
  if (AllSolTimeSet) {
    replay_ = 1;
    return Step::kStart;
  }
  return Done(0);
}

Solver::Step Solver::Revise() {
  if (i_ == i0_) return Fail();
  int32_t e = 0;
  if (!Put(e_, &e)) return Step::kDone;
  const int32_t i = i_;
  int32_t iprev = i - 1;
  while (iprev > i0_ && Cell(iprev) == 0) --iprev;
  const PhaseCell kp = Cell(iprev);
  SoundObjectInstance* prev = Instance(kp);
  if (prev == nullptr) return Done(ABORT);
  const int32_t jp = std::abs(static_cast<int32_t>(prev->object));
  // Advance sets Ts to the larger of the old Ts and ts2. If it did not grow across this object,
  // moving the object cannot help, and the search goes one object further left with the same e_.
  if (T(Ts_, i) == T(Ts_, iprev)) {
    // The object before did not set the date from which the line is free.
    if (TraceTimeSet)
      TracePrint(jp >= SIMPLENOTE
                     ? "\rCol %ld NewTs=%ld ts1= %ld ts2=%ld Tsm=%ld ‘%s”  This object is not the one concerned."_mr
                     : "\rCol %ld NewTs=%ld ts1= %ld ts2=%ld Tsm=%ld “%s”  This object is not the one concerned."_mr,
                 static_cast<long>(iprev), static_cast<long>(Saturate(static_cast<int64_t>(T(Ts_, i)) + e)),
                 static_cast<long>(T(ts1_, iprev)), static_cast<long>(T(ts2_, iprev)),
                 static_cast<long>(T(Ts_, iprev)), ObjectName(jp).c_str());
    if (DisplayTimeSet) Print(wTrace, "<");
    i_ = iprev;
    return Step::kRevise;
  }
  // These flags are rebuilt at each visit and used up in the loop below, so they need no place per
  // column, unlike solset.
  int open = Possible_choices(solset2_, breakable_, iprev, i0_, jp, kp, nseq_, dated_, nature_, ts1_, ts2_, e, Ts_,
                              truncbeg_, truncend_, 2);
  for (;;) {
    int r = 0;
    const int chosen = ChooseRemedy(solset2_, open, 2, iprev, jp, e, &r);
    if (chosen == kReplayAgain || chosen == kNoRemedy) {
      if (chosen == kReplayAgain) replay_ = 1;
      return Step::kStart;
    }
    if (chosen == kStackExhausted) return Exhausted();
    if (chosen != OK) return Done(chosen);
    solset2_[r] = 0;
    --open;
    if (r == kRevise) {
      // The object before still has a remedy of its own besides revising, so that is tried first.
      // Choose rebuilds its dates from t1 and t2.
      if ((*choice1_)[iprev] >= 2) {
        i_ = iprev;
        return Step::kChoose;
      }
      bool shiftable = jp >= SIMPLENOTE || !IsSlotObject(jp) || (*p_OkRelocate)[jp] != 0;
      if (!shiftable && IsSlotObject(jp))
        shiftable = e < 0 ? -static_cast<double>(e) <= MaxForwardMs(jp, kp)
                          : static_cast<double>(e) <= MaxDelayMs(jp, kp);
      // Going further back is useful only if the object could follow the change, or if time must
      // be spent and some object left of it may break the tempo. The first object has nothing to
      // its left.
      const bool back = iprev > i0_ && (shiftable || (e > 0 && ibreak_ < iprev));
      if (TraceTimeSet)
        TracePrint(back ? "Backtracking on “%s” col#%ld ibreak=%ld shift2=%ld\r"_mr
                        : "No use to backtrack on “%s” col#%ld ibreak=%ld shift2=%ld\r"_mr,
                   ObjectName(jp).c_str(), static_cast<long>(iprev), static_cast<long>(ibreak_),
                   static_cast<long>(T(shift2_, iprev)));
      if (!back) return Fail();
      i_ = iprev;
      return Step::kRevise;
    }
    // Try the remedy on the object before; what it leaves to correct goes further back.
    const int32_t oldTs1 = T(ts1_, iprev), oldTs2 = T(ts2_, iprev), oldShift2 = T(shift2_, iprev),
                  oldBreak2 = T(break2_, iprev), oldTrBeg = prev->TrBeg, oldTrEnd = prev->TrEnd;
    if (!Put(static_cast<int64_t>(T(ts2_, iprev)) + e, &T(ts2_, iprev))) return Step::kDone;
    // e is negative for this remedy. With e = -80 the end comes 80 ms sooner, TrEnd grows by 80
    // and the start stays, whereas the other remedies move both dates.
    if (r == kTruncateEnd) {
      if (!Put(static_cast<int64_t>(prev->TrEnd) - e, &prev->TrEnd)) return Step::kDone;
    } else {
      if (!Put(static_cast<int64_t>(T(ts1_, iprev)) + e, &T(ts1_, iprev))) return Step::kDone;
      if (r == kShift && !Put(static_cast<int64_t>(T(shift2_, iprev)) + e, &T(shift2_, iprev))) return Step::kDone;
      if (r == kBreakTempo && !Put(static_cast<int64_t>(T(break2_, iprev)) + e, &T(break2_, iprev)))
        return Step::kDone;
    }
    int32_t dd = 0;
    if (T(Ts_, iprev) >= Veryneg && !Put(static_cast<int64_t>(T(Ts_, iprev)) - T(ts1_, iprev), &dd))
      return Step::kDone;
    const int32_t c = Alternate_correction1(iprev, i0_, nseq_, dd, ts1_, ts2_, maxstart_, prevcover_, beggap_,
                                            coverbeg_, truncbeg_);
    // The object before now fits in its own place, so the search goes forward from it. Advance
    // computes the bounds again, and the object in trouble is then tested anew in Column.
    if (c == 0) {
      i_ = iprev;
      return Step::kAdvance;
    }
    // While another remedy is open, this one is undone completely. TrBeg is among the values put
    // back because Alternate_correction1 may have cut the beginning.
    if (open > 0) {
      T(ts1_, iprev) = oldTs1;
      T(ts2_, iprev) = oldTs2;
      T(shift2_, iprev) = oldShift2;
      T(break2_, iprev) = oldBreak2;
      prev->TrBeg = oldTrBeg;
      prev->TrEnd = oldTrEnd;
      continue;
    }
    i_ = iprev;
    // With no alternative left, the last remedy stays applied and only the remainder goes further
    // back: c = 30 asks the objects before iprev to end 30 ms sooner.
    e_ = -static_cast<int64_t>(c);
    return Step::kRevise;
  }
}

Solver::Step Solver::Advance() {
  if (DisplayTimeSet) Print(wTrace, ">");
  const int32_t i = i_;
  int32_t next = i + 1;
  while (next < last_ && Cell(next) == 0) ++next;
  if (next > last_) next = last_;
  int32_t carried = 0;
  // Only tempo breaks are handed on: DELTA = 100 and break1 = 50 give the next object a delay of
  // 150.
  if (!smooth_ && !Put(static_cast<int64_t>(T(DELTA_, i)) + T(break1_, i) + T(break2_, i), &carried))
    return Step::kDone;
  T(DELTA_, next) = carried;
  T(shift1_, next) = T(shift2_, next) = T(break1_, next) = T(break2_, next) = 0;
  const int32_t j = ObjectAt(i);
  int32_t cover = T(prevcover_, i);
  const int32_t coverend = coverendAt_[i];
  // The last coverend ms of an object may be covered. An end at 900 with coverend = 100 protects
  // it up to 800, and the largest such date so far is kept. Infpos protects nothing.
  if (j >= 2 && j < SIMPLENOTE && coverend != Infpos)
    cover = std::max(cover, Saturate(static_cast<int64_t>(T(ts2_, i)) - coverend));
  T(prevcover_, next) = cover;
  const int32_t gap = endgapAt_[i];
  // The latest start depends on the object just set and not on earlier ones: an end at 900 with
  // endgap = 50 gives 950.
  T(maxstart_, next) = gap == Infpos ? Infpos : Saturate(static_cast<int64_t>(T(ts2_, i)) + gap);
  // A long object keeps its hold on the line: after ends at 1500 and then 1200, Ts stays 1500.
  // breakable follows the object that set Ts, which is why it is inherited when this object ends
  // no later.
  T(Ts_, next) = std::max(T(Ts_, i), T(ts2_, i));
  (*breakable_)[next] = T(ts2_, i) > T(Ts_, i) ? static_cast<char>(BreakTempoOf(j)) : (*breakable_)[i];
  iprev_ = i;
  i_ = next;
  return Step::kColumn;
}

void Solver::SaveSolution() {
  // Later passes reset the truncations in Column, while the start and end times change only in
  // WriteSolution. So the truncations are all that must be saved to bring the last solution back.
  for (int32_t c = 1; c < last_; ++c) {
    SoundObjectInstance* in = Instance(Cell(c));
    if (in == nullptr) continue;
    T(savedTrBeg_, c) = in->TrBeg;
    T(savedTrEnd_, c) = in->TrEnd;
  }
}

void Solver::RestoreSolution() {
  for (int32_t c = 1; c < last_; ++c) {
    const PhaseCell k = Cell(c);
    SoundObjectInstance* in = k >= 2 ? Instance(k) : nullptr;
    if (in == nullptr) continue;
    in->TrBeg = T(savedTrBeg_, c);
    in->TrEnd = T(savedTrEnd_, c);
  }
}

// The dates of the solution into the instances, and the tempo delay of each column.
bool Solver::WriteSolution() {
  if (last_ <= 1) return true;
  for (int32_t c = 1; c < last_; ++c) {
    const PhaseCell k = Cell(c);
    if (k < 2) continue;
    SoundObjectInstance* in = Instance(k);
    if (in == nullptr) continue;
    in->starttime = T(ts1_, c);
    in->endtime = T(ts2_, c);
  }
  // A continuation column carries the delay of the object before it (none in
  // smooth time); before the first object there is none.
  int32_t carried = 0;
  for (int32_t c = 1; c <= last_; ++c) {
    if (c < i0_ || Cell(c) == 0) {
      (*drift_)[c] = carried;
      continue;
    }
    if (!Put(static_cast<int64_t>(T(DELTA_, c)) + T(break1_, c) + T(break2_, c), &(*drift_)[c])) return false;
    carried = smooth_ ? 0 : (*drift_)[c];
  }
  return true;
}

Solver::Step Solver::Exhausted() {
  // The result 0 tells that no solution was found. Otherwise the dates of the last one are still
  // in the instances, its truncations are put back, and the result is -1.
  if (nsol_ == 0) return Done(0);
  RestoreSolution();
  return Done(-1);
}

Solver::Step Solver::Solution() {
  // A replay that reaches the end without meeting its last decision has nothing new.
  if (replay_) return Exhausted();
  // On this first smooth line the end column takes the end date of the last object, and
  // WriteSolution passes it on through drift_. iprev_ equals last_ only when the line holds no
  // object, which leaves no end date to take.
  if (smooth_ && nseq_ == 0 && firsttime_ && iprev_ != last_) T(DELTA_, last_) = T(ts2_, iprev_);
  for (int32_t c = i0_; c < last_; ++c) {
    const PhaseCell k = Cell(c);
    if (k >= 2 && k < HandleCount(delta_))
      (*delta_)[k] = Saturate(static_cast<int64_t>(T(shift1_, c)) + T(shift2_, c));
  }
  ++nsol_;
  // The solution is written before it is shown, so that the last one shown is the
  // one kept when the user accepts after every solution was seen.
  if (!WriteSolution()) return Step::kDone;
  SaveSolution();
  // This comes after WriteSolution and fills the continuation columns for the drawing only; Start
  // and Advance set again the values that the next pass needs.
  if (DisplayTimeSet) Spread();
  const int r = Solution_is_accepted(nsol_, nseq_, lastcolumn_, kmax_, ts1_, ts2_, delta_, DELTA_, break1_, break2_);
  if (r < 0) return Done(r);
  // The next pass replays the stack and alters its last decision. Clearing steps_ gives the search
  // for each further solution the full budget.
  if (r == 0) {
    replay_ = 1;
    steps_ = 0;
    return Step::kStart;
  }
  return Done(1);
}

int Solver::Run() {
  const int prepared = Prepare();
  if (prepared != OK) return prepared;
  Step step = Step::kStart;
  while (step != Step::kDone) {
    // Each step counts, backtracking included, so the loop ends even if revisions go round without
    // progress. A solution found earlier is kept, as in Exhausted.
    if (++steps_ > budget_) {
      if (TraceTimeSet)
        TracePrint("\rNo solution found for sequence %ld in %" PRId64 " steps.\r", static_cast<long>(nseq_) + 1,
                   budget_);
      if (nsol_ == 0) return 0;
      RestoreSolution();
      return -1;
    }
    switch (step) {
      case Step::kStart: step = Start(); break;
      case Step::kColumn: step = Column(); break;
      case Step::kChoose: step = Choose(); break;
      case Step::kRevise: step = Revise(); break;
      case Step::kAdvance: step = Advance(); break;
      case Step::kSolution: step = Solution(); break;
      case Step::kFail: step = Fail(); break;
      case Step::kDone: break;
    }
  }
  return result_;
}

}  // namespace

// The sizes go back to 0 with the tables, so the next GrowSpace allocates them afresh. It also
// clears up after an allocation that failed halfway.
void ReleaseLocateSpace() {
  for (Hdl<int32_t>* h : ColumnTables()) MyDisposeHandle(h);
  for (Hdl<char>* h : ByteTables()) MyDisposeHandle(h);
  MyDisposeHandle(&Space.delta);
  Space.columns = Space.instances = 0;
}

// The result is 1 for an accepted solution, 0 when there is none, -1 when the enumeration ended
// and the last solution shown was kept, or the code that stopped the work. The decision stack is
// freed on return in all these cases.
int Locate(int32_t nseq, Hdl<int32_t> p_lastcolumn, int32_t kmax, Hdl<int32_t> drift,
           uint32_t* p_t0, Hdl<int32_t> fixedstart, Hdl<int32_t> fixedend, Hdl<int32_t> coverbeg,
           Hdl<int32_t> coverend, Hdl<int32_t> beggap, Hdl<int32_t> endgap, Hdl<int32_t> truncbeg,
           Hdl<int32_t> truncend, int nature, int firsttime, Hdl<char> dated) {
  Solver solver(nseq, p_lastcolumn, kmax, drift, p_t0, fixedstart, fixedend, coverbeg, coverend, beggap,
                endgap, truncbeg, truncend, nature, firsttime, dated);
  return solver.Run();
}
