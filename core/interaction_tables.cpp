/*
 * Holds the bindings of keys, controllers and channels to actions, with the instruction lines of a
 * script. InteractionActions ties an instruction number to the variables it sets, and the clearing
 * and snapshot code walks the same table, so an action added there is covered by both.
 * InitInteractionTables must run first, as it sets the size AddINscript uses for its first
 * allocation. SaveInteractionTables copies the bindings out and RestoreInteractionTables writes
 * them back in the same order.
 */
#include "core/interaction_tables.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/macroman.h"

int32_t DeriveFurtherKey, DeriveFurtherChan, ResetWeightKey, ResetWeightChan, PlayKey, PlayChan, RepeatKey, RepeatChan,
    EndRepeatKey, EndRepeatChan, EverKey, EverChan, QuitKey, QuitChan, UseEachSubKey, UseEachSubChan,
    SynchronizeStartKey, SynchronizeStartChan, SetTimeKey, SetTimeChan, StriatedKey, StriatedChan, NoConstraintKey,
    NoConstraintChan, SkipKey, SkipChan, AgainKey, AgainChan, MuteOnKey, MuteOnChan, MuteOffKey, MuteOffChan;
int32_t SpeedCtrl, SpeedChan;
double SpeedRange;
int32_t MinTclockKey, MaxTclockKey, TclockChan;
double MinQclock, MinPclock, MaxQclock, MaxPclock;
int32_t WaitKey[MAXWAIT + 1];
int32_t WaitChan[MAXWAIT + 1];
int32_t ParamChan[kKParameterSlots];
int32_t ParamControlChan;
Hdl<INscriptEntry> p_INscript;
int32_t Maxinscript, Jinscript;

const InteractionAction InteractionActions[kInteractionActions] = {
    {97, &SynchronizeStartKey, &SynchronizeStartChan, "Use/ignore ‘Start play’ is already controlled by "_mr},
    {91, &PlayKey, &PlayChan, "‘Start play’ is already controlled by "_mr},
    {188, &MuteOnKey, &MuteOnChan, "‘Mute ON’ is already controlled by "_mr},
    {189, &MuteOffKey, &MuteOffChan, "‘Mute OFF’ is already controlled by "_mr},
    {92, &RepeatKey, &RepeatChan, "‘Repeat v times’ is already controlled by "_mr},
    {93, &EndRepeatKey, &EndRepeatChan, "‘End repeat’ is already controlled by "_mr},
    {94, &EverKey, &EverChan, "‘Repeat forever’ is already controlled by "_mr},
    {95, &QuitKey, &QuitChan, "‘Quit’ is already controlled by "_mr},
    {89, &DeriveFurtherKey, &DeriveFurtherChan, "‘Derive further’ is already controlled by "_mr},
    {90, &ResetWeightKey, &ResetWeightChan, "‘Reset weights’ is already controlled by "_mr},
    {96, &UseEachSubKey, &UseEachSubChan, "‘Use each substitution’ is already controlled by "_mr},
    {99, &SetTimeKey, &SetTimeChan, "‘Set computation time’ is already controlled by "_mr},
    {100, &StriatedKey, &StriatedChan, "‘Smooth/striated time’ is already controlled by "_mr},
    {101, &NoConstraintKey, &NoConstraintChan, "‘Use/ignore object constraints’ is already controlled by "_mr},
    {102, &SkipKey, &SkipChan, "‘Skip next item’ is already controlled by "_mr},
    {103, &AgainKey, &AgainChan, "‘Play again item’ is already controlled by "_mr},
};

// A linear search by instruction number; the result points into the constant table. A number not
// listed, such as 98, gives nullptr, which the caller must test.
const InteractionAction* ActionOfInstruction(int n) {
  for (const InteractionAction& a : InteractionActions)
    if (a.instruction == n) return &a;
  return nullptr;
}

namespace {

void FreeINscriptLines() {
  if (p_INscript == nullptr) return;
  // The walk covers the whole allocation, not just the Jinscript entries in use, and keeps the
  // array itself for later lines.
  const int32_t n = HandleCount(p_INscript);
  for (int32_t i = 0; i < n; ++i) {
    MyDisposeHandle(&(*p_INscript)[i].line);
    (*p_INscript)[i].chan = -1;
  }
}

}  // namespace

void ClearInteractionTables() {
  // A channel of -1 marks an action as unbound; its key keeps its value.
  for (const InteractionAction& a : InteractionActions) *a.chan = -1;
  SpeedChan = TclockChan = -1;
  for (int i = 0; i <= MAXWAIT; ++i) WaitKey[i] = WaitChan[i] = -1;
  for (int k = 0; k < kKParameterSlots; ++k) ParamKey[k] = ParamControl[k] = ParamChan[k] = -1;
  FreeINscriptLines();
  Jinscript = 0;
  ParamControlChan = -1;
}

// Appends one line at position Jinscript + 1, so entries run from 1 and slot 0 stays unbound. The
// array is allocated at the first call.
ReturnCode AddINscript(int32_t key, int32_t chan, const char* line) {
  if (p_INscript == nullptr) {
    p_INscript = GiveSpaceFor<INscriptEntry>(Maxinscript + 1);
    if (p_INscript == nullptr) return ABORT;
    for (int32_t i = 0; i <= Maxinscript; ++i) (*p_INscript)[i] = INscriptEntry{-1, -1, nullptr};
  }
  // With Maxinscript 8 the array has 9 entries and takes 8 lines. The ninth line makes it 9 + 4 +
  // 1 = 14 entries, and Maxinscript becomes 13.
  if (Jinscript + 1 >= HandleCount(p_INscript)) {
    // Grown by half, the new entries unbound.
    const int32_t old = HandleCount(p_INscript);
    const int32_t grown = old + old / 2 + 1;
    if (MySetHandleSize(&p_INscript, static_cast<Size>(grown) * static_cast<Size>(sizeof(INscriptEntry))) != OK)
      return ABORT;
    for (int32_t i = old; i < grown; ++i) (*p_INscript)[i] = INscriptEntry{-1, -1, nullptr};
    Maxinscript = grown - 1;
  }
  // The reference is taken after any growth, because resizing may move the array.
  INscriptEntry& e = (*p_INscript)[Jinscript + 1];
  // The text is copied before the count goes up, so a failed copy leaves Jinscript as it was.
  if (MystrcpyStringToHandle(&e.line, line) != OK) return ABORT;
  e.key = key;
  e.chan = chan;
  ++Jinscript;
  return OK;
}

namespace {

// The scalar bindings, in one order for the copy and its return.
std::vector<int32_t*> ScalarBindings() {
  // The list holds addresses, so one function serves both reading and writing. A scalar missing
  // from it would be neither saved nor restored.
  std::vector<int32_t*> v;
  for (const InteractionAction& a : InteractionActions) {
    v.push_back(a.key);
    v.push_back(a.chan);
  }
  for (int32_t* p : {&SpeedCtrl, &SpeedChan, &MinTclockKey, &MaxTclockKey, &TclockChan, &ParamControlChan}) v.push_back(p);
  return v;
}

std::vector<double*> ClockBindings() { return {&SpeedRange, &MinQclock, &MinPclock, &MaxQclock, &MaxPclock}; }

}  // namespace

InteractionSnapshot SaveInteractionTables() {
  InteractionSnapshot s;
  for (int32_t* p : ScalarBindings()) s.values.push_back(*p);
  for (double* p : ClockBindings()) s.clocks.push_back(*p);
  // The tables go into one flat list: key and channel for each tag, then key, controller and
  // channel for each parameter. The restoring loops must take them out in this same order.
  for (int i = 0; i <= MAXWAIT; ++i) {
    s.tables.push_back(WaitKey[i]);
    s.tables.push_back(WaitChan[i]);
  }
  for (int k = 0; k < kKParameterSlots; ++k) {
    s.tables.push_back(ParamKey[k]);
    s.tables.push_back(ParamControl[k]);
    s.tables.push_back(ParamChan[k]);
  }
  for (int32_t j = 1; p_INscript != nullptr && j <= Jinscript && j < HandleCount(p_INscript); ++j) {
    const INscriptEntry& e = (*p_INscript)[j];
    // The text is copied into the snapshot, which therefore survives the release of the lines; an
    // entry without a line is saved as an empty string.
    s.scripts.push_back({e.key, e.chan, e.line != nullptr ? std::string(*e.line) : std::string()});
  }
  return s;
}

// The size tests let a snapshot with too few values restore what it has and leave the remaining
// variables alone.
ReturnCode RestoreInteractionTables(const InteractionSnapshot& s) {
  std::size_t i = 0;
  for (int32_t* p : ScalarBindings())
    if (i < s.values.size()) *p = s.values[i++];
  i = 0;
  for (double* p : ClockBindings())
    if (i < s.clocks.size()) *p = s.clocks[i++];
  i = 0;
  for (int t = 0; t <= MAXWAIT && i + 1 < s.tables.size(); ++t) {
    WaitKey[t] = s.tables[i++];
    WaitChan[t] = s.tables[i++];
  }
  for (int k = 0; k < kKParameterSlots && i + 2 < s.tables.size(); ++k) {
    ParamKey[k] = s.tables[i++];
    ParamControl[k] = s.tables[i++];
    ParamChan[k] = s.tables[i++];
  }
  // The current lines are released and the count set to 0 first, so that AddINscript refills from
  // entry 1. If it fails, the bindings above are already restored but only part of the lines is.
  FreeINscriptLines();
  Jinscript = 0;
  for (const INscriptCopy& c : s.scripts)
    if (AddINscript(c.key, c.chan, c.line.c_str()) != OK) return ABORT;
  return OK;
}

void InitInteractionTables() {
  // Keys are given a value once, so that an action printed before it is bound names a key.
  for (const InteractionAction& a : InteractionActions) *a.key = 0;
  MinTclockKey = MaxTclockKey = -1;
  SpeedCtrl = 0;
  SpeedRange = 6.0;
  MinQclock = MinPclock = MaxQclock = MaxPclock = 1.;
  // The lines are released before the array that holds their handles; the other way round, those
  // handles would be lost.
  FreeINscriptLines();
  MyDisposeHandle(&p_INscript);
  Maxinscript = 8;
  ClearInteractionTables();
}
