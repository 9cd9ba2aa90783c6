/*
 * Checks what a sound-object instance receives when the filling creates it: the parameters in
 * force, a value for each continuous control, and the scripts, waits and switches pending on its
 * line. The fixture makes prototypes, an empty phase diagram and a set of filling controls. A test
 * changes those controls or the prototypes' own settings, creates instance k with SetObjectParams,
 * then reads it back from the instance table. The controls live on between calls, so what one call
 * uses up or leaves pending shows in the next.
 */
#include <string>
#include <vector>

#include "core/channel_controls.h"
#include "core/default_performance_values.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "timing/continuous_control.h"
#include "timing/filling_controls.h"
#include "timing/instance_parameters.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"

namespace {

// Instances of the prototypes a b c (slots 2 to 4) made as the filling makes them.
class Instances : public PrototypeTest {
 protected:
  // The size globals must be set before MakeEventSpace, which makes Maxevent instances: k stays
  // within 0 to 11 here, in the instance table and in legato alike.
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    Maxevent = 12;
    Maxconc = 4;
    Minconc = 1;
    Maxlevel = 2;
    ASSERT_EQ(MakeEventSpace(&lastcolumn), OK);
    ASSERT_EQ(MakeFillControls(&fc), OK);
    legato = GiveSpaceFor<int16_t>(Maxevent);
    ASSERT_NE(legato, nullptr);
    for (int32_t k = 0; k < Maxevent; ++k) (*legato)[k] = 0;
  }
  // ReleasePhaseDiagram also frees the tables and lists attached to the instances, so tests need
  // not dispose of what Make or AttachObjectLists gave them.
  void TearDown() override {
    ReleaseFillControls(&fc);
    ReleasePhaseDiagram(0, &lastcolumn);
    MyDisposeHandle(&legato);
    PrototypeTest::TearDown();
  }

  int Make(int32_t k, int32_t j, int withtables = 1) {
    return SetObjectParams(withtables, fc.level, 0, legato, k, j, &fc.current, fc.contparameters, fc.paramvalues);
  }
  SoundObjectInstance& In(int32_t k) { return (*p_Instance)[k]; }
  // Valid only after a successful Make with k of 2 or more: instances 0 and 1 have no values
  // array.
  InstanceValue& Value(int32_t k, int slot) { return (*In(k).contparameters.values)[slot]; }
  // Refers into the current level's array, so the reference ends when the controls are released.
  ContParameterStreak& Streak(int slot) { return (*(*fc.contparameters)[fc.level].values)[slot]; }

  Hdl<int32_t> lastcolumn = nullptr;
  Hdl<int16_t> legato = nullptr;
  FillControls fc{};
};

TEST_F(Instances, ParametersInForce) {
  fc.current.velocity = 100;
  fc.current.channel = 5;
  fc.current.instrument = 3;
  fc.current.transposition = 250.7f;
  fc.current.rndtime = 20;
  fc.current.seed = 7;
  fc.current.mapmode = 1;
  fc.current.map0 = KeyMap{60, 72, 62, 74};
  fc.current.map1 = fc.current.map0;
  fc.current.xpandkey = 60;
  fc.current.xpandval = 2;
  ASSERT_EQ(Make(2, a), 1);
  EXPECT_EQ(In(2).velocity, 100);
  EXPECT_EQ(In(2).channel, 5);
  EXPECT_EQ(In(2).instrument, 3);
  // The fraction is cut, not rounded: 250.7 gives 250, not 251.
  EXPECT_EQ(In(2).transposition, 250);
  EXPECT_EQ(In(2).rndtime, 20);
  EXPECT_EQ(In(2).seed, 7);
  EXPECT_EQ(In(2).maptype, 1);
  EXPECT_EQ(In(2).map0.q1, 62);
  EXPECT_EQ(In(2).xpandkey, 60);
  // No named parameter is in use, so the instance has just the standard slots; named ones would
  // follow from slot 5.
  EXPECT_EQ(In(2).contparameters.number, 5);
  // A prototype that refuses mapping and transposition starts with neither.
  (*p_OkMap)[b] = 0;
  (*p_OkTransp)[b] = 0;
  ASSERT_EQ(Make(3, b), 1);
  // Absence is -1 because 0 is itself a valid key.
  EXPECT_EQ(In(3).map0.p1, -1);
  EXPECT_EQ(In(3).map1.p1, -1);
  EXPECT_EQ(In(3).xpandkey, -1);
  EXPECT_EQ(In(3).xpandval, 0);
  EXPECT_EQ(In(3).transposition, 0);
  // A simple note takes everything.
  ASSERT_EQ(Make(4, SIMPLENOTE + 60), 1);
  EXPECT_EQ(In(4).xpandkey, 60);
  EXPECT_EQ(In(4).transposition, 250);
  // Instances 0 and 1 are never given anything; a velocity beyond the range is kept at its bound.
  EXPECT_EQ(Make(1, a), 1);
  EXPECT_EQ(In(1).contparameters.values, nullptr);
  fc.current.velocity = 300;
  ASSERT_EQ(Make(5, a), 1);
  EXPECT_EQ(In(5).velocity, 127);
}

TEST_F(Instances, Articulation) {
  // A staccato of 20 is stored as 236; a prototype that refuses articulation gets none.
  fc.current.articulation = -20;
  ASSERT_EQ(Make(2, a), 1);
  // Negative values are stored modulo 256: 256 - 20 = 236. Positive ones, such as 30 below, stay
  // as they are.
  EXPECT_EQ((*legato)[2], 236);
  fc.current.articulation = 30;
  ASSERT_EQ(Make(3, SIMPLENOTE + 60), 1);
  EXPECT_EQ((*legato)[3], 30);
  (*p_OkArticul)[b] = 0;
  ASSERT_EQ(Make(4, b), 1);
  EXPECT_EQ((*legato)[4], 0);
}

TEST_F(Instances, Channels) {
  fc.current.channel = 5;
  (*p_DefaultChannel)[a] = 3;
  (*p_DefaultChannel)[b] = -1;
  // A prototype's channel above 0 replaces the current one, -1 gives channel 0, and 0 leaves the
  // current channel 5 in force.
  ASSERT_EQ(Make(2, a), 1);
  EXPECT_EQ(In(2).channel, 3);
  ASSERT_EQ(Make(3, b), 1);
  EXPECT_EQ(In(3).channel, 0);
  ASSERT_EQ(Make(4, c), 1);
  EXPECT_EQ(In(4).channel, 5);
  // A prototype's channel beyond 16 stops the filling.
  (*p_DefaultChannel)[c] = 17;
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Make(5, c), 0);
  EXPECT_EQ(Trace(), "‘c’ has channel 17.  Should be 1..16\r§§§ Error code 32: can't create MIDI data\r");
  // Csound instruments: forced, the current one, none.
  fc.current.instrument = 4;
  (*p_CsoundInstr)[a] = 2;
  (*p_CsoundInstr)[b] = -1;
  (*p_DefaultChannel)[c] = 0;
  // The channel of c is back to 0 by now; left at 17, it would make the third call fail again.
  ASSERT_EQ(Make(6, a), 1);
  ASSERT_EQ(Make(7, b), 1);
  ASSERT_EQ(Make(8, c), 1);
  EXPECT_EQ(In(6).instrument, 2);
  EXPECT_EQ(In(7).instrument, 0);
  EXPECT_EQ(In(8).instrument, 4);
}

// A standard control the item never set goes on from the value the channel last
// received, for every object after the first too.
TEST_F(Instances, ValuesLastSent) {
  // Last values are indexed by channel minus 1, so entry 4 belongs to channel 5. They count only
  // while ResetControllers is 0.
  ResetControllers = 0;
  (*p_Oldvalue)[4] = OldValue{10, 100, 30, 0, 500, 1000};
  fc.current.channel = 5;
  ASSERT_EQ(Make(2, a), 1);
  ASSERT_EQ(Make(3, a), 1);
  for (int32_t k : {2, 3}) {
    EXPECT_EQ(Value(k, IVOLUME).start, 100.);
    EXPECT_EQ(Value(k, IPRESSURE).start, 10.);
    EXPECT_EQ(Value(k, IPANORAMIC).start, 30.);
    EXPECT_EQ(Value(k, IPITCHBEND).start, 500.);
    EXPECT_EQ(Value(k, IMODULATION).end, 1000.);
    EXPECT_EQ(Value(k, IVOLUME).mode, 1);
    EXPECT_EQ(Value(k, IVOLUME).channel, 5);
  }
  // Nothing sent on the channel, or the controllers reset for each item: the defaults.
  fc.current.channel = 6;
  ResetControllers = 0;
  // Remaking the controls drops whatever the slots took over from channel 5. It also restores the
  // default channel, so channel 6 has to be chosen after it.
  ASSERT_EQ(ReleaseFillControls(&fc), OK);
  ASSERT_EQ(MakeFillControls(&fc), OK);
  fc.current.channel = 6;
  ASSERT_EQ(Make(4, a), 1);
  EXPECT_EQ(Value(4, IVOLUME).start, DeftVolume);
  // The middle of the 14-bit pitchbend range, 0 to 16383.
  EXPECT_EQ(Value(4, IPITCHBEND).start, 8191.5);
  ASSERT_EQ(ReleaseFillControls(&fc), OK);
  ASSERT_EQ(MakeFillControls(&fc), OK);
  ResetControllers = 1;
  fc.current.channel = 5;
  ASSERT_EQ(Make(5, a), 1);
  // The last volume of channel 5 is still recorded as 100, but is ignored.
  EXPECT_EQ(Value(5, IVOLUME).start, DeftVolume);
}

TEST_F(Instances, BreakpointTablesOfStreaks) {
  // A volume streak from 20 to 100 carrying a table for the second object.
  ContParameterStreak& s = Streak(IVOLUME);
  s.start = s.current = 20.;
  s.end = 40.;
  s.mode = 2;
  s.active = s.hasvalue = 1;
  Hdl<Coordinates> table = GiveSpaceFor<Coordinates>(2);
  ASSERT_NE(table, nullptr);
  (*table)[0] = Coordinates{0, 20.};
  (*table)[1] = Coordinates{1500, 100.};
  (*fc.paramvalues)[IVOLUME] = PendingTable{2, 1, table};
  // The 1 in the pending table is the number of objects to let pass first: instance 2 gets only
  // the streak's values, instance 3 the table.
  ASSERT_EQ(Make(2, a), 1);
  EXPECT_EQ(Value(2, IVOLUME).imax, 0);
  EXPECT_EQ(Value(2, IVOLUME).end, 40.);
  ASSERT_EQ(Make(3, a), 1);
  ASSERT_EQ(Value(3, IVOLUME).imax, 2);
  // The instance owns a copy, so releasing the diagram and releasing the controls never free the
  // same block.
  EXPECT_NE(Value(3, IVOLUME).coords, table);
  EXPECT_EQ((*Value(3, IVOLUME).coords)[1].x, 1500);
  // The table's last point replaces the streak's end of 40.
  EXPECT_EQ(Value(3, IVOLUME).end, 100.);
  EXPECT_EQ(Value(3, IVOLUME).mode, 2);
  ASSERT_EQ(Make(4, a), 1);
  // A table serves one object only.
  EXPECT_EQ(Value(4, IVOLUME).imax, 0);
  // A prototype that refuses volume keeps the channel's last volume and carries no table.
  ResetControllers = 0;
  (*p_Oldvalue)[0].volume = 77;
  // The reference s is dead from here on, as its streak goes with the old controls.
  ASSERT_EQ(ReleaseFillControls(&fc), OK);
  ASSERT_EQ(MakeFillControls(&fc), OK);
  Hdl<Coordinates> other = GiveSpaceFor<Coordinates>(2);
  ASSERT_NE(other, nullptr);
  (*other)[0] = Coordinates{0, 20.};
  (*other)[1] = Coordinates{900, 60.};
  (*fc.paramvalues)[IVOLUME] = PendingTable{2, 0, other};
  (*p_OkVolume)[b] = 0;
  ASSERT_EQ(Make(5, b), 1);
  // The remade controls are on channel 1, hence entry 0 of the last values.
  EXPECT_EQ(Value(5, IVOLUME).start, 77.);
  EXPECT_EQ(Value(5, IVOLUME).imax, 0);
  EXPECT_EQ(Value(5, IVOLUME).coords, nullptr);
  // Without tables (the closing carrier) nothing is copied.
  ASSERT_EQ(Make(6, a, 0), 1);
  EXPECT_EQ(Value(6, IVOLUME).imax, 0);
  ASSERT_EQ(Make(7, a), 1);
  // Neither the refusal by b nor the call without tables used up the pending table, so this object
  // takes it.
  EXPECT_EQ(Value(7, IVOLUME).imax, 2);
}

TEST_F(Instances, AttachedLists) {
  int32_t words = 0;
  TokenArray item = GiveSpaceFor<int32_t>(10);
  ASSERT_NE(item, nullptr);
  const int32_t pairs[] = {T8, 3, T13, 5, T8, 9, T17, 64 + 128 * 2, -1, -1};
  for (int i = 0; i < 10; ++i) (*item)[i] = pairs[i];
  // One call for each pair; the end pair at 8 is not a control.
  for (int32_t k = 0; k < 8; k += 2) ASSERT_EQ(PerformanceControl(&fc, item, k, 0, &words), 1);
  MyDisposeHandle(&item);
  EXPECT_TRUE(HasPending(&fc, 0));
  // Refused for instance 1, and the pending lists stay whole for the next call.
  EXPECT_EQ(AttachObjectLists(1, 0, fc.waitlists, fc.scriptlists, &fc.switchchanged, fc.switches), ABORT);
  ASSERT_EQ(AttachObjectLists(2, 0, fc.waitlists, fc.scriptlists, &fc.switchchanged, fc.switches), 1);
  const Hdl<ObjectSpecs> specs = (*p_ObjectSpecs)[2];
  ASSERT_NE(specs, nullptr);
  Hdl<SpecNode> tag = (*specs)->waitlist;
  ASSERT_NE(tag, nullptr);
  // Waits keep the item's order, 3 then 9, although a script stood between them.
  EXPECT_EQ((*tag)->value, 3);
  ASSERT_NE((*tag)->next, nullptr);
  EXPECT_EQ((*(*tag)->next)->value, 9);
  EXPECT_EQ((*(*tag)->next)->next, nullptr);
  EXPECT_EQ((*(*specs)->scriptlist)->value, 5);
  ASSERT_NE((*specs)->switches, nullptr);
  // Switch 64 is bit 0 and channel 2 is entry 1, so 64 + 128 * 2 sets the value 1 there.
  EXPECT_EQ((*(*specs)->switches)[1], 1);
  EXPECT_EQ((*(*specs)->switches)[0], 0);
  // The line waits for nothing any more.
  EXPECT_EQ((*fc.waitlists)[0], nullptr);
  // Cleared so that the next object does not carry the same switches again.
  EXPECT_EQ(fc.switchchanged, 0);
  EXPECT_FALSE(HasPending(&fc, 0));
  EXPECT_EQ(AttachObjectLists(3, 0, fc.waitlists, fc.scriptlists, &fc.switchchanged, fc.switches), 1);
  // With nothing pending no specs are made; Plot relies on that null to drop an empty carrier
  // instead of opening a line for it.
  EXPECT_EQ((*p_ObjectSpecs)[3], nullptr);
}

}  // namespace
