// The Csound instruments dialog and its further-parameters dialog: an instrument
// shown in their fields, each field read back with its checks and refusals, and the
// clicks of their buttons, radios and boxes as the event loop hands them on.

#include <functional>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "tests/support/qm_test.h"

namespace {

constexpr int kNumber = 3, kName = 5, kChannel = 14, kPitch = 16, kPitchbendStart = 21, kVolumeStart = 31;
constexpr int kPitchbendFirstPoint = 22;
constexpr int kAttack = 61, kPitchbendEnd = 79, kRange = 85, kArguments = 87, kOrchestra = 89;

class CsoundDialog : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    main = gpDialogs[wCsoundInstruments];
    more = CsoundInstrMorePtr;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(more, nullptr);
    SetCsoundInstrument(0, -1);
  }

  // Two instruments, numbered 1 and 2, the flute shown.
  static void TwoInstruments() {
    ASSERT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
    const char* names[] = {"flute", "bell"};
    for (int j = 0; j < 2; ++j) {
      (*p_CsInstrumentIndex)[j] = j + 1;
      ASSERT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentName)[j], names[j]), OK);
    }
    iCsoundInstrument = 0;
    SetCsoundInstrument(0, -1);
  }

  std::string Item(plat::DialogPtr d, int item) const { return U8(plat::GetDialogItemText(d, item)); }
  void Type(plat::DialogPtr d, int item, const std::string& text) const {
    SetField(d == main ? nullptr : d, d == main ? wCsoundInstruments : -1, item, MR(text).c_str());
  }
  static int Value(plat::DialogPtr d, int item) { return plat::GetControlValue(plat::DialogItemAt(d, item)->control); }

  // A click on an item, its dialog brought to the front, handed on by the event loop.
  int Click(plat::DialogPtr d, int item) const {
    if (d == main) ShowWindowInFront(wCsoundInstruments);
    plat::ShowWindow(d);
    plat::BringToFront(d);
    plat::ClickDialogItem(d, item);
    return app::MainEvent();
  }

  plat::DialogPtr main = nullptr;
  plat::DialogPtr more = nullptr;
};

TEST_F(CsoundDialog, AnInstrumentShownInBothDialogs) {
  // The slot of start-up: no number, no name, the default arguments.
  for (const auto& [item, text] : std::vector<std::pair<int, std::string>>{
           {kNumber, "[?]"}, {kName, "[New instrument]"}, {6, "[Comment on this instrument]"},
           {kOrchestra, "QM2test.orc"}, {kChannel, ""}, {kArguments, "10"}, {kPitch, "4"}, {kAttack, ""},
           {kVolumeStart, "5"}, {80, "6"}, {100, "7"}, {105, "07"}, {kRange, ""}, {22, "0"}, {23, "8191.50"},
           {25, "-200"}, {45, ""}})
    EXPECT_EQ(Item(main, item), text) << item;
  EXPECT_EQ(Value(main, 17), 1);
  EXPECT_EQ(Value(main, 19), 0);
  EXPECT_EQ(Value(main, 28), 1);   // the pitchbend maps on log scales
  EXPECT_EQ(Value(main, 38), 0);
  for (const auto& [item, text] : std::vector<std::pair<int, std::string>>{
           {MoreNameItem(2), ""}, {MoreCommentItem(2), "[Comment]"}, {MoreDefaultItem(2), "0.00"},
           {MoreGENItem(2), "07"}})
    EXPECT_EQ(Item(more, item), text) << item;
  EXPECT_EQ(Value(more, MoreMultItem(2) + 1), 1);

  // A numbered, named instrument with a channel, a range, a parameter.
  (*p_CsInstrumentIndex)[0] = 3;
  ASSERT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentName)[0], "flute"), OK);
  WhichCsoundInstrument[9] = 3;
  (*p_CsInstrument)[0].pitchbendrange = 150.5;
  (*p_CsPitchFormat)[0] = CPS;
  CsoundInstrument& in = (*p_CsInstrument)[0];
  in.paramlist = GiveSpaceFor<CsoundParameter>(IPMAX);
  ASSERT_NE(in.paramlist, nullptr);
  in.ipmax = 1;
  CsoundParameter& p = (*(*p_CsInstrument)[0].paramlist)[0];
  p = CsoundParameter{};
  ASSERT_EQ(MystrcpyStringToHandle(&p.name, "grain"), OK);
  p.startindex = 11;
  p.endindex = p.table = p.nameindex = -1;
  p.defaultvalue = 2.5;
  p.GENtype = 5;
  p.combinationtype = MULT;
  SetCsoundInstrument(0, -1);
  EXPECT_EQ(Item(main, kNumber), "3");
  EXPECT_EQ(Item(main, kChannel), "9");
  EXPECT_EQ(Item(main, kRange), "150.50");
  EXPECT_EQ(Value(main, 19), 1);
  EXPECT_EQ(Value(main, 17), 0);
  for (const auto& [item, text] : std::vector<std::pair<int, std::string>>{
           {MoreNameItem(0), "grain"}, {MoreStartItem(0), "11"}, {MoreEndItem(0), ""}, {MoreTableItem(0), ""},
           {MoreDefaultItem(0), "2.500"}, {MoreGENItem(0), "05"}, {MoreCommentItem(0), "[Comment]"}})
    EXPECT_EQ(Item(more, item), text) << item;
  EXPECT_EQ(Value(more, MoreMultItem(0)), 1);

  // Read back unchanged: the same slot, with its six further parameters, and the
  // number of arguments raised to the parameter's.
  responder.ExpectAlert("The number of arguments in this instrument has been readjusted to #11");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ(Item(main, kArguments), "11");
  EXPECT_EQ((*p_CsInstrumentIndex)[0], 3);
  EXPECT_EQ(WhichCsoundInstrument[9], 3);
  EXPECT_EQ((*p_CsInstrument)[0].pitchbendrange, 150.5);
  EXPECT_EQ((*p_CsInstrument)[0].ipmax, IPMAX);
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[0].GENtype, 5);
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[0].defaultvalue, 2.5);
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[1].startindex, -1);
  EXPECT_EQ((*p_CsInstrument)[0].iargmax, 11);
}

TEST_F(CsoundDialog, TheNumberOfArgumentsAndTheDefaultChannel) {
  TwoInstruments();
  Type(main, kAttack, "14");
  Type(main, kArguments, "");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ((*p_CsInstrument)[0].iargmax, 14);
  Type(main, kArguments, "12");
  responder.ExpectAlert("The number of arguments in this instrument has been readjusted to #14");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ((*p_CsInstrument)[0].iargmax, 14);
  Type(main, kArguments, "20");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ((*p_CsInstrument)[0].iargmax, 20);

  // Channel 16 is taken; giving it to the bell asks first, and No keeps it the flute's.
  Type(main, kChannel, "16");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ(WhichCsoundInstrument[16], 1);
  iCsoundInstrument = 1;
  SetCsoundInstrument(1, -1);
  Type(main, kChannel, "16");
  responder.ExpectQuestion("Channel 16 is already assigned to instrument flute. Forget it", 1);   // No
  EXPECT_EQ(GetCsoundInstrument(1), 1);
  EXPECT_EQ(WhichCsoundInstrument[16], 1);
  EXPECT_EQ(Item(main, kChannel), "");
  Type(main, kChannel, "16");
  responder.ExpectQuestion("Channel 16 is already assigned to instrument flute. Forget it", 2);   // Yes
  EXPECT_EQ(GetCsoundInstrument(1), 1);
  EXPECT_EQ(WhichCsoundInstrument[16], 2);
  // Moved to another channel, the bell leaves its former one; emptied, it has none.
  Type(main, kChannel, "3");
  EXPECT_EQ(GetCsoundInstrument(1), 1);
  EXPECT_EQ(WhichCsoundInstrument[16], kNoInstrument);
  EXPECT_EQ(WhichCsoundInstrument[3], 2);
  Type(main, kChannel, "");
  EXPECT_EQ(GetCsoundInstrument(1), 1);
  EXPECT_EQ(WhichCsoundInstrument[3], kNoInstrument);
  // With one instrument, its number is not needed.
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(1), OK);
  Type(main, kNumber, "");
  EXPECT_EQ(GetCsoundInstrument(0), 1);
  EXPECT_EQ((*p_CsInstrumentIndex)[0], -1);
}

// Each refusal of the reader: its message, its result, the field it marks.
TEST_F(CsoundDialog, EveryFieldRefusal) {
  struct Typed {
    bool more;
    int item;
    std::string text;
  };
  struct Case {
    std::vector<Typed> typed;
    std::string said;
    int result;
    bool markedMore;
    int marked;            // the field that shows "[?]" (0: none)
    bool twoInstruments = false;
  };
  const std::vector<Case> cases = {
      {{{false, kPitch, "1"}}, "Argument 1 is reserved for instrument index. Use minimum 4", ABORT, false, kPitch},
      {{{false, kPitch, "2"}}, "Argument 2 is reserved for timing. Use minimum 4", ABORT, false, kPitch},
      {{{true, MoreStartItem(0), "3"}, {true, MoreNameItem(0), "grain"}},
       "Argument 3 is reserved for duration. Use minimum 4", ABORT, true, MoreStartItem(0)},
      // The volume's start argument typed into the pitchbend's end.
      {{{false, kPitchbendEnd, "5"}}, "Argument #5 is already assigned to another control. You may choose 11",
       ABORT, false, kPitchbendEnd},
      {{{true, MoreTableItem(1), "8"}}, "Argument #8 is already assigned to another control. You may choose 11",
       ABORT, true, MoreTableItem(1)},
      {{{false, kPitch, "0"}}, "Argument index should be a positive integer. Can't accept ‘0’", 0, false, kPitch},
      {{{false, kAttack, "-3"}}, "Argument should be a positive integer. Can't accept ‘-3’", 0, false, kAttack},
      {{{false, kPitch, "10001"}}, "Argument index should be in range 1..10000. Can't accept ‘10001’", 0, false,
       kPitch},
      {{{false, kNumber, "0"}}, "Instrument index should be a positive integer. Can't accept ‘0’", 0, false, kNumber},
      {{{false, kNumber, "2"}}, "Index 2 is already attributed to instrument bell", 0, false, kNumber, true},
      {{{false, kNumber, ""}}, "Index of instrument is missing", 0, false, kNumber, true},
      {{{false, kOrchestra, std::string(40, 'o') + ".orc"}},
       "File name is too long. Truncating to ‘" + std::string(30, 'o') + "…’", 0, false, 0},
      {{{false, 18 + 1, ""}, {false, kPitchbendStart, ""}},   // no range, no pitchbend argument
       "With the ‘cps’ option either a pitchbend range or a pitchbend argument should be specified", 0, false,
       kPitchbendStart},
      {{{false, kNumber, "1"}, {false, kName, "flute"}, {false, kChannel, "17"}}, "Default channel should be in range 1..16. Can't accept 17", 0, false, kChannel},
      {{{true, MoreNameItem(0), "grain"}}, "Start index should be specified", 0, true, MoreStartItem(0)},
      {{{true, MoreEndItem(0), "12"}}, "Start index should be specified", 0, true, MoreStartItem(0)},
      {{{true, MoreStartItem(0), "11"}, {true, MoreNameItem(0), "volume"}},
       "This name is reserved to predefined parameters", 0, true, 0},
      {{{true, MoreMultItem(0), ""}, {true, MoreDefaultItem(0), "0.005"}},
       "Can't accept default value because it is close to zero and the combination type is multiplicative", 0, true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.twoInstruments) TwoInstruments();
    for (const Typed& t : c.typed) {
      plat::DialogPtr d = t.more ? more : main;
      if (t.item == 19) {
        (*p_CsPitchFormat)[0] = CPS;   // the cps radio, as its click sets it
      } else if (t.more && t.item == MoreMultItem(0)) {
        ASSERT_EQ(GetCsoundInstrument(0), 1);   // the list made, as the first reading makes it
        (*(*p_CsInstrument)[0].paramlist)[0].combinationtype = MULT;
      } else {
        Type(d, t.item, t.text);
      }
    }
    responder.ExpectAlert(c.said);
    EXPECT_EQ(GetCsoundInstrument(0), c.result);
    if (c.marked != 0) {
      EXPECT_EQ(Item(c.markedMore ? more : main, c.marked), "[?]");
    }
    // Mended, the dialog reads: the default instrument of start-up again.
    Restart();
    main = gpDialogs[wCsoundInstruments];
    more = CsoundInstrMorePtr;
    SetCsoundInstrument(0, -1);
  }
}

TEST_F(CsoundDialog, AReportMadeWhileTheDialogIsLeftReadsItOnce) {
  TwoInstruments();
  QMActivateWindow(-10, wCsoundInstruments);
  // A mapping point too big for a number: its reading tells the overflow in the Trace
  // window, whose activation leaves the dialog being read.
  Type(main, kPitchbendFirstPoint, "99999999999");
  EXPECT_EQ(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(Nw, wData);
  const std::string trace = U8(WindowText(wTrace));
  const std::string told = "Number ‘99999999999’ creates overflow";
  ASSERT_NE(trace.find(told), std::string::npos) << trace;
  EXPECT_EQ(trace.find(told, trace.find(told) + 1), std::string::npos) << trace;
}

TEST_F(CsoundDialog, ClicksOnTheButtonsRadiosAndBoxes) {
  Dirty[wCsoundInstruments] = 0;
  // The radios and boxes change the slot at once and mark the document changed.
  EXPECT_EQ(Click(main, 19), OK);
  EXPECT_EQ((*p_CsPitchFormat)[0], CPS);
  EXPECT_EQ(Value(main, 19), 1);
  EXPECT_EQ(Value(main, 17), 0);
  EXPECT_EQ(Dirty[wCsoundInstruments], 1);
  EXPECT_EQ(Click(main, 29), OK);
  EXPECT_EQ((*p_CsInstrument)[0].rPitchbend.ylog, 0);
  EXPECT_EQ(Value(main, 29), 0);
  EXPECT_EQ(Click(main, 29), OK);
  EXPECT_EQ((*p_CsInstrument)[0].rPitchbend.ylog, 1);
  // The volume has no y points yet: its mapping is not fitted, and its box stays off.
  EXPECT_EQ(Click(main, 38), OK);
  EXPECT_EQ((*p_CsInstrument)[0].rVolume.xlog, 0);
  EXPECT_EQ(Value(main, 38), 0);

  // One instrument: nowhere to go.
  responder.ExpectAlert("No other instrument in this file");
  EXPECT_EQ(Click(main, 11), OK);
  // A new one, shown; the next after it is the first again.
  Type(main, kName, "flute");
  EXPECT_EQ(Click(main, 9), OK);
  EXPECT_EQ(Jinstr, 2);
  EXPECT_EQ(iCsoundInstrument, 1);
  EXPECT_EQ(Item(main, kName), "[New instrument]");
  // Two instruments need their numbers.
  responder.ExpectAlert("Index of instrument is missing");
  EXPECT_EQ(Click(main, 11), OK);
  EXPECT_EQ(iCsoundInstrument, 1);
  Type(main, kNumber, "2");
  Type(main, kName, "bell");
  EXPECT_EQ(Click(main, 11), OK);
  EXPECT_EQ(iCsoundInstrument, 0);
  EXPECT_EQ(Item(main, kName), "flute");
  Type(main, kNumber, "1");
  EXPECT_EQ(Click(main, 10), OK);
  EXPECT_EQ(iCsoundInstrument, 1);
  EXPECT_EQ(Item(main, kName), "bell");

  // The further parameters: MULT refused while the default value is close to zero.
  responder.ExpectAlert("Can't set parameter to multiplicative mode because its default value is close to zero");
  EXPECT_EQ(Click(more, MoreMultItem(0)), OK);
  EXPECT_EQ((*(*p_CsInstrument)[1].paramlist)[0].combinationtype, ADD);
  EXPECT_EQ(Value(more, MoreMultItem(0) + 1), 1);
  Type(more, MoreDefaultItem(0), "2");
  EXPECT_EQ(Click(more, MoreMultItem(0)), OK);
  EXPECT_EQ((*(*p_CsInstrument)[1].paramlist)[0].combinationtype, MULT);
  EXPECT_EQ(Value(more, MoreMultItem(0)), 1);
  EXPECT_EQ(Item(more, MoreDefaultItem(0)), "2.000");

  // The profile into the Trace window.
  responder.ExpectQuestion("Display profile of this instrument in the ‘Trace’ window", 1);
  EXPECT_EQ(Click(main, 114), OK);
  const std::string trace = WindowLines(wTrace);
  EXPECT_EQ(trace.rfind("••• Instrument #2 = bell •••\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("\nPitch format = octave point pitch-class (OPPC)\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\n----------------------------------"), std::string::npos) << trace;

  // The tables window and back; the orchestra check; OK hides the dialog.
  EXPECT_EQ(Click(main, 98), OK);
  EXPECT_EQ(Nw, wCsoundTables);
  EXPECT_EQ(Click(gpDialogs[wCsoundTables] != nullptr ? gpDialogs[wCsoundTables] : main, 1), OK);
  EXPECT_EQ(Nw, wCsoundInstruments);
  responder.ExpectAlert("This version does not check consistency with the Csound orchestra file");
  EXPECT_EQ(Click(main, 90), OK);
  EXPECT_EQ(Click(main, 1), OK);
  EXPECT_FALSE(main->visible);
}

}  // namespace
