// The run switches: their consistency rules, their check boxes, and what reading the
// boxes back does.

#include <algorithm>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "platform/controls.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "soundobjects/csound_score_file.h"
#include "tests/support/virtual_driver_test.h"

namespace {

class RunSwitches : public VirtualDriverTest {
 protected:
  static int Box(int index) { return plat::GetControlValue(Hbutt[index]); }
  // The user's click on a box: its value toggled, as the event loop does.
  static void Click(int index) { plat::SetControlValue(Hbutt[index], Box(index) ? 0 : 1); }
  static void AllOff() {
    for (int* s : RunSwitch) *s = 0;
  }
};

TEST_F(RunSwitches, TheDefaultsAreShownInTheBoxes) {
  const std::vector<int> on = {9, 11, 16, 20, 21, 22, 25};
  for (int i = 0; i < NRunSwitches; ++i) {
    const bool expected = std::find(on.begin(), on.end(), i) != on.end();
    EXPECT_EQ(*RunSwitch[i], expected ? 1 : 0) << i;
    EXPECT_EQ(Box(i), expected ? 1 : 0) << i;
  }
}

TEST_F(RunSwitches, ConsistencyRules) {
  StartDriver();   // real-time MIDI stays as set
  struct Case {
    const char* what;
    std::vector<int*> set;
    std::vector<int*> on;    // on afterwards
    std::vector<int*> off;   // off afterwards
  };
  const Case cases[] = {
      {"produce-all and improvise exclude each other, and both exclude cyclic play",
       {&AllItems, &Improvize, &CyclicPlay, &ComputeWhilePlay},
       {&AllItems},
       {&Improvize, &CyclicPlay, &ComputeWhilePlay}},
      {"improvise alone keeps computing while playing", {&Improvize, &CyclicPlay, &ComputeWhilePlay},
       {&Improvize, &ComputeWhilePlay}, {&CyclicPlay}},
      {"cyclic play excludes computing while playing", {&CyclicPlay, &ComputeWhilePlay}, {&CyclicPlay},
       {&ComputeWhilePlay}},
      {"a score excludes computing while playing", {&OutCsound, &ComputeWhilePlay}, {&OutCsound},
       {&ComputeWhilePlay}},
      {"a MIDI file excludes computing while playing", {&WriteMIDIfile, &ComputeWhilePlay}, {&WriteMIDIfile},
       {&ComputeWhilePlay}},
      {"producing all items without an output displays them", {&AllItems}, {&AllItems, &DisplayItems}, {}},
      {"improvising without an output displays the items", {&Improvize}, {&Improvize, &DisplayItems}, {}},
      {"improvising into a score leaves the display as it is", {&Improvize, &OutCsound}, {&Improvize, &OutCsound},
       {&DisplayItems}},
      {"improvising in real time leaves the display as it is", {&Improvize, &OutMIDI}, {&Improvize, &OutMIDI},
       {&DisplayItems}},
      {"stepping the time-setting traces and displays it", {&StepTimeSet},
       {&StepTimeSet, &TraceTimeSet, &DisplayTimeSet}, {}},
      {"tracing the time-setting displays it", {&TraceTimeSet}, {&TraceTimeSet, &DisplayTimeSet}, {&StepTimeSet}},
      {"choosing the rules steps, traces and displays the production", {&PlanProduce},
       {&PlanProduce, &StepProduce, &TraceProduce, &DisplayProduce}, {}},
      {"stepping the subgrammars displays the production", {&StepGrammars}, {&StepGrammars, &DisplayProduce},
       {&StepProduce, &TraceProduce}},
      {"tracing the production displays it", {&TraceProduce}, {&TraceProduce, &DisplayProduce}, {&StepProduce}},
  };
  for (const Case& c : cases) {
    AllOff();
    for (int* s : c.set) *s = 1;
    EXPECT_EQ(SetButtons(1), 1);
    for (int* s : c.on) EXPECT_EQ(*s, 1) << c.what;
    for (int* s : c.off) EXPECT_EQ(*s, 0) << c.what;
    for (int i = 0; i < NRunSwitches; ++i) EXPECT_EQ(Box(i), *RunSwitch[i]) << c.what << ", box " << i;
  }
}

TEST_F(RunSwitches, RealTimeMIDIStaysOffWithoutADriver) {
  ASSERT_EQ(OutMIDI, 1);   // the default, set while the program starts
  InitOn = 1;
  SetButtons(1);
  EXPECT_EQ(OutMIDI, 1);
  InitOn = 0;
  SetButtons(0);
  EXPECT_EQ(OutMIDI, 0);
  StartDriver();
  OutMIDI = 1;
  SetButtons(1);
  EXPECT_EQ(OutMIDI, 1);
  EXPECT_EQ(Box(16), 1);
}

TEST_F(RunSwitches, OnlyAUserRefreshOfAStoredSwitchMarksTheSettingsChanged) {
  SetButtons(1);   // without a driver, real-time MIDI goes off, its box too
  // Without a settings panel in front, SetButtons(0) leaves the boxes as they are.
  Nw = wData;
  StepProduce = 1;
  SetButtons(0);
  EXPECT_EQ(Box(5), 0);
  // A panel in front: a switch the settings document does not store...
  Nw = wComputationSettings;
  Dirty[wSettings] = 0;
  SetButtons(0);
  EXPECT_EQ(Box(5), 1);
  EXPECT_EQ(Dirty[wSettings], 0);
  // ...and one it stores.
  AllowRandomize = 0;
  SetButtons(0);
  EXPECT_EQ(Box(11), 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  Dirty[wSettings] = 0;
  StartDriver();
  OutMIDI = 1;
  SetButtons(0);
  EXPECT_EQ(Box(16), 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  // A forced refresh never marks them.
  Dirty[wSettings] = 0;
  AllowRandomize = 1;
  SetButtons(1);
  EXPECT_EQ(Box(11), 1);
  EXPECT_EQ(Dirty[wSettings], 0);
}

TEST_F(RunSwitches, TheBoxesTheUserClickedAreReadBack) {
  // A switch the program set stays, though its box still shows the old value.
  Improvize = 1;
  GetValues(1);
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(Box(0), 1);
  // A click on "Produce all items": read back, and the rules applied.
  Click(3);
  Nw = wData;
  GetValues(0);   // not read: no panel in front
  EXPECT_EQ(AllItems, 0);
  Nw = wComputationSettings;
  GetValues(0);
  EXPECT_EQ(AllItems, 1);
  EXPECT_EQ(Improvize, 0);
  EXPECT_EQ(Box(0), 0);
  // Switching the weights' reset on forgets that the user declined it.
  ResetWeights = 0;
  NeverResetWeights = 1;
  SetButtons(1);
  Click(20);
  GetValues(1);
  EXPECT_EQ(ResetWeights, 1);
  EXPECT_EQ(NeverResetWeights, 0);
}

TEST_F(RunSwitches, TheExternalDriverIsRefused) {
  Click(27);
  responder.ExpectAlert("The OMS driver is not available in this version of Quelmor.");
  GetValues(1);
  EXPECT_EQ(Oms, 0);
  EXPECT_EQ(Box(27), 0);
}

TEST_F(RunSwitches, SwitchingTheScoreOffInItsBoxEndsTheScore) {
  OutCsound = 1;
  SetButtons(1);
  plat::Reply r;
  r.path = sandbox + "/work/out.sco";
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  ASSERT_EQ(PrepareCsFile(), OK);
  ASSERT_EQ(CsScoreOpened, 1);
  Click(26);
  GetValues(1);
  EXPECT_EQ(OutCsound, 0);
  EXPECT_EQ(CsScoreOpened, 0);
}

}  // namespace
