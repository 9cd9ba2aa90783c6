/*
 * Keeps the run switches and their check boxes in step in both directions. GetValues takes over
 * the boxes that differ from Shown, the record of what was last written or read, acts on the
 * change and ends in SetButtons. SetButtons settles conflicts between the switches and writes the
 * outcome back through ShowSwitch, which updates Shown. InitButtons sets the defaults and fills
 * Shown before the first forced refresh.
 */
#include "core/run_switches.h"

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"

int Improvize, CyclicPlay, UseEachSub, AllItems, DisplayProduce, StepProduce, StepGrammars,
    TraceProduce, PlanProduce, DisplayItems, ShowGraphic, AllowRandomize, DisplayTimeSet,
    StepTimeSet, TraceTimeSet, CsoundTrace, OutMIDI, SynchronizeStart, ComputeWhilePlay,
    Interactive, ResetWeights, ResetFlags, ResetControllers, NoConstraint, WriteMIDIfile,
    ShowMessages, OutCsound, Oms;
int NeverResetWeights, WillRandomize;

// The position in this table is the box index. The constants below, kShowOrder and the switch
// order of the settings document rest on it, so a moved entry would pair boxes with other
// switches.
int* const RunSwitch[NRunSwitches] = {
    &Improvize,      &CyclicPlay,    &UseEachSub,     &AllItems,         &DisplayProduce,
    &StepProduce,    &StepGrammars,  &TraceProduce,   &PlanProduce,      &DisplayItems,
    &ShowGraphic,    &AllowRandomize, &DisplayTimeSet, &StepTimeSet,     &TraceTimeSet,
    &CsoundTrace,    &OutMIDI,       &SynchronizeStart, &ComputeWhilePlay, &Interactive,
    &ResetWeights,   &ResetFlags,    &ResetControllers, &NoConstraint,   &WriteMIDIfile,
    &ShowMessages,   &OutCsound,     &Oms};

namespace {

constexpr int kResetWeights = 20, kWriteMIDIfile = 24, kOutCsound = 26, kOms = 27;

// The order in which the boxes are refreshed.
constexpr int kShowOrder[NRunSwitches] = {16, 0,  5,  6,  8,  4,  2,  3,  7,  12, 13, 14, 11, 1,
                                          17, 9,  20, 21, 22, 23, 10, 18, 24, 19, 25, 26, 15, 27};

// What SetButtons last wrote into each box: a box that shows something else was
// clicked by the user.
int Shown[NRunSwitches];

bool PanelInFront() { return Nw == wComputationSettings || Nw == wSettings; }

// The box of switch index, or null when the panels don't have it.
plat::Control* BoxOf(int index) {
  if (index < 0 || index >= NRunSwitches || index >= Jbutt || index >= MAXBUTT) return nullptr;
  return plat::IsLiveControl(Hbutt[index]) ? Hbutt[index] : nullptr;
}

// The switch index of a box, or -1.
int IndexOf(const plat::Control* box) {
  for (int j = 0; j < NRunSwitches && j < Jbutt && j < MAXBUTT; ++j)
    if (Hbutt[j] == box) return j;
  return -1;
}

}  // namespace

namespace {

// Box index of the switches shows value.
void ShowSwitch(int force, int index, plat::Control* box, int value) {
  // Recorded even when the box already shows value; with an old entry left here, GetValues would
  // take an untouched box for a click.
  if (index >= 0) Shown[index] = value;
  if (plat::GetControlValue(box) == value) return;
  plat::SetControlValue(box, static_cast<int16_t>(value));
  if (force == 0 && index >= 0 && MustBeSaved(index)) UpdateDirty(1, wSettings);
}

}  // namespace

int ChangeControlValue(int force, plat::Control* box, int value) {
  if (box == nullptr || !plat::IsLiveControl(box)) return 1;
  ShowSwitch(force, IndexOf(box), box, value);
  return 1;
}

int SetButtons(int force) {
  // The order matters, since later rules read what earlier ones set: with only PlanProduce on,
  // StepProduce and TraceProduce come on first and DisplayProduce after them.
  if (AllItems || Improvize) {
    CyclicPlay = 0;
    if (AllItems) Improvize = 0;
  }
  if (CyclicPlay || AllItems || OutCsound || WriteMIDIfile) ComputeWhilePlay = 0;
  if (!InitOn && !Hooks.IsMidiDriverOn()) OutMIDI = 0;
  if ((AllItems || Improvize) && !OutMIDI && !OutCsound && !WriteMIDIfile) DisplayItems = 1;
  if (StepTimeSet) TraceTimeSet = 1;
  if (TraceTimeSet) DisplayTimeSet = 1;
  if (PlanProduce) StepProduce = TraceProduce = 1;
  if (TraceProduce || StepProduce || StepGrammars) DisplayProduce = 1;
  // The rules have already acted on the globals by now; only the boxes wait for a panel in front.
  if (force == 0 && !PanelInFront()) return 1;
  for (const int index : kShowOrder) {
    plat::Control* box = BoxOf(index);
    if (box != nullptr) ShowSwitch(force, index, box, *RunSwitch[index]);
  }
  return 1;
}

int GetValues(int force) {
  if (force != 0 || PanelInFront()) {
    for (int index = 0; index < NRunSwitches; ++index) {
      plat::Control* box = BoxOf(index);
      if (box == nullptr) continue;
      const int value = plat::GetControlValue(box) > 0 ? 1 : 0;
      if (value == Shown[index]) continue;
      Shown[index] = value;
      // The switch itself is not assigned: SetButtons at the end writes its value back, which
      // clears the tick while Oms is 0.
      if (index == kOms) {
        // The external driver does not exist: its box can't be switched on.
        if (value != Oms) Hooks.mOMS(Nw);
        continue;
      }
      const int was = *RunSwitch[index];
      *RunSwitch[index] = value;
      if (index == kResetWeights && value) NeverResetWeights = 0;
      if (index == kWriteMIDIfile && was && !value) Hooks.CloseMIDIFile();
      if (index == kOutCsound && was && !value) Hooks.CloseCsScore();
    }
  }
  return SetButtons(force);
}

ReturnCode InitButtons() {
  for (int* s : RunSwitch) *s = 0;
  OutMIDI = AllowRandomize = ShowMessages = DisplayItems = ResetControllers = ResetFlags = ResetWeights = 1;
  NeverResetWeights = WillRandomize = 0;
  for (int index = 0; index < NRunSwitches; ++index) {
    plat::Control* box = BoxOf(index);
    // A box that is not there is recorded as 0, so one that appears later without a tick is not
    // taken for a click.
    Shown[index] = box != nullptr ? plat::GetControlValue(box) : 0;
  }
  // OutMIDI keeps its default of 1 during start-up, because SetButtons asks for the driver only
  // once InitOn is 0.
  SetButtons(1);
  return DoSystem();
}
