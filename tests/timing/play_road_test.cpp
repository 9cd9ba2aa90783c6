// The road from an encoded item to its performance, and the commands that play text.

#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/run_switches.h"
#include "grammar/compiled_grammar.h"
#include "grammar/item_printer.h"
#include "grammar/production.h"
#include "platform/memory.h"
#include "scripts/remote_control.h"
#include "tests/timing/play_road_fixture.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"
#include "timing/item_timing.h"

namespace {

using PlayRoad = PlayRoadTest;

std::vector<int32_t> Words(TokenArray item) {
  std::vector<int32_t> words;
  for (int32_t i = 0; i < HandleCount(item); ++i) {
    words.push_back((*item)[i]);
    if (i % 2 == 1 && (*item)[i] == -1 && (*item)[i - 1] == -1) break;
  }
  return words;
}

TEST_F(PlayRoad, ItemsArePlayedWhereTheirStructureDatesThem) {
  // Metronome 60: a beat is a second; the first message is due 700 ms after the
  // clock restarts (the set-up time and its margin).
  const struct {
    const char* item;
    std::vector<std::string> notes;
  } cases[] = {
      {"C4 D4 E4",
       {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00", "2700: 90 40 40", "3700: 90 40 00"}},
      // The first field sets the duration: two notes share three beats.
      {"{C4 D4 E4, F4 G4}",
       {"700: 90 3C 40", "700: 90 41 40", "1700: 90 3C 00", "1700: 90 3E 40", "2200: 90 41 00", "2200: 90 43 40",
        "2700: 90 3E 00", "2700: 90 40 40", "3700: 90 40 00", "3700: 90 43 00"}},
      // An explicit duration: three notes in two beats, dates truncated to the ms.
      {"{2, C4 D4 E4}",
       {"700: 90 3C 40", "1366: 90 3C 00", "1366: 90 3E 40", "2033: 90 3E 00", "2033: 90 40 40", "2700: 90 40 00"}},
      // Speed signs: twice as fast, then back.
      {"C4 /2 D4 E4 /1 F4",
       {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2200: 90 3E 00", "2200: 90 40 40", "2700: 90 40 00",
        "2700: 90 41 40", "3700: 90 41 00"}},
      // A prolongation and a silence.
      {"C4 _ D4 - E4",
       {"700: 90 3C 40", "2700: 90 3C 00", "2700: 90 3E 40", "3700: 90 3E 00", "4700: 90 40 40", "5700: 90 40 00"}},
      // An item of one note, and of one out-time note.
      {"C4", {"700: 90 3C 40", "1700: 90 3C 00"}},
      {"<<C4>>", {"700: 90 3C 40", "700: 90 3C 00"}},
      // One note stretched over seven beats by its prolongations, at nine symbols in seven.
      {"{7, D4 _ _ _ _ _ _ _ _}", {"700: 90 3E 40", "7700: 90 3E 00"}},
      // Silences alone keep their time at their place.
      {"C4 {- - -, -} D4", {"700: 90 3C 40", "1700: 90 3C 00", "4700: 90 3E 40", "5700: 90 3E 00"}},
      {"{C4 D4 E4 F4, G4 {- -, -} A4}",
       {"700: 90 3C 40", "700: 90 43 40", "1700: 90 3C 00", "1700: 90 3E 40", "1700: 90 43 00", "2700: 90 3E 00",
        "2700: 90 40 40", "3700: 90 40 00", "3700: 90 41 40", "3700: 90 45 40", "4700: 90 41 00", "4700: 90 45 00"}},
      // A prolongation after an expression continues the line the expression began
      // on: the last object of its first field.
      {"{A3, C4, E4} _ _ _",
       {"700: 90 39 40", "700: 90 3C 40", "700: 90 40 40", "1700: 90 3C 00", "1700: 90 40 00", "4700: 90 39 00"}},
      // A note too short for a column prolonged at a slower tempo: held a beat.
      {"/500 C4 _ /1 _ D4", {"700: 90 3C 40", "1704: 90 3C 00", "1704: 90 3E 40", "2704: 90 3E 00"}},
      // A tie's continuation that no tied object awaits is ignored: the note plays.
      {"C4 /2& D4", {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2200: 90 3E 00"}},
  };
  Project("S --> C4 D4 E4\r");
  // The controllers a second item resets first would move its dates: each item here
  // starts as the first one does.
  ResetControllers = 0;
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(PlayBuffer1(Item(c.item), 0), OK) << c.item;
    EXPECT_EQ(Notes(), c.notes) << c.item;
    EXPECT_EQ(p_Seq, nullptr) << "the phase diagram lives only during the call";
  }
}

// The start and end dates of the notes of a log, in the order they start (each key
// played once).
struct NoteDates {
  int key;
  int64_t on, off;
};
std::vector<NoteDates> DatesOf(const std::vector<std::string>& notes) {
  std::vector<NoteDates> out;
  for (const std::string& line : notes) {
    const int64_t date = std::stoll(line);
    const std::size_t colon = line.find(':');
    const int key = std::stoi(line.substr(colon + 5, 2), nullptr, 16);
    if (line.substr(colon + 8, 2) != "00") {
      out.push_back({key, date, -1});
      continue;
    }
    for (NoteDates& n : out) {
      if (n.key == key && n.off < 0) n.off = date;
    }
  }
  return out;
}

// m notes in n beats, for every n and m up to 16: each lasts n/m beats and ends where
// the next begins, and the field lasts n beats. The dates are computed here from the
// ratio alone; a column of the compressed diagram moves them by less than the
// quantization.
TEST_F(PlayRoad, EveryPolymetricRatioLaysItsNotesEndToEnd) {
  Project("S --> C4 D4 E4\r");
  ResetControllers = 0;
  const char* const names[] = {"C3", "D3", "E3", "F3", "G3", "A3", "B3", "C4",
                               "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5"};
  const auto play = [&](int n, int m) {
    std::string item = "{" + std::to_string(n) + ",";
    for (int i = 0; i < m; ++i) item += std::string(" ") + names[i];
    item += "}";
    SCOPED_TRACE(item);
    ClearLog();
    ASSERT_EQ(PlayBuffer1(Item(item), 0), OK);
    const std::vector<NoteDates> dates = DatesOf(Notes());
    ASSERT_EQ(dates.size(), static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
      const int64_t exact = 700 + 1000LL * n * i / m;
      EXPECT_LE(std::abs(dates[i].on - exact), Quantization) << i;
      if (i + 1 < m) {
        EXPECT_EQ(dates[i].off, dates[i + 1].on) << i;
      }
    }
    EXPECT_EQ(dates.front().on, 700);
    EXPECT_EQ(dates.back().off, 700 + 1000LL * n);
  };
  for (int n = 1; n <= 16; ++n)
    for (int m = 1; m <= 16; ++m) play(n, m);
  // A coarse quantization: the columns don't divide the item evenly, and the
  // correction factor stretches their dates to its duration.
  Quantization = 100;
  for (const auto& [n, m] : {std::pair{7, 13}, {11, 13}, {14, 15}}) {
    play(n, m);
    EXPECT_NE(CorrectionFactor, 1.) << n << ":" << m;
  }
}

// Two fields of twelve notes in a thousandth of a beat each, compressed two notes a
// column: the notes of the second field start with those of the first.
TEST_F(PlayRoad, TheFieldsOfACompressedExpressionKeepTheirDates) {
  Project("S --> C4 D4 E4\r");
  ResetControllers = 0;
  ASSERT_EQ(PlayBuffer1(Item("{/500 C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5, C2 D2 E2 F2 G2 A2 B2 C3 D3 E3 F3 G3}"), 0),
            OK);
  std::vector<NoteDates> first, second;
  for (const NoteDates& n : DatesOf(Notes())) (n.key >= 60 ? first : second).push_back(n);
  ASSERT_EQ(first.size(), 12u);
  ASSERT_EQ(second.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(second[i].on, first[i].on) << i;
    EXPECT_LE(std::abs(first[i].on - (700 + static_cast<int64_t>(2 * i))), Quantization) << i;
  }
}

// A numeric rest keeps its length, also beyond 1000 symbols and after a speed sign;
// the note after it starts where the rest's n/d beats end.
TEST_F(PlayRoad, NumericRestsKeepTheirLength) {
  Project("S --> C4 D4 E4\r");
  ResetControllers = 0;
  const struct {
    const char* item;
    double before;   // beats before the rest
    double rest;     // beats of the rest: n/d at the symbol's length
    double note;     // beats of the note after it
  } cases[] = {
      {"C4 1000/1 D4", 1., 1000., 1.},     {"C4 1500/1 D4", 1., 1500., 1.},  {"C4 3000/2 D4", 1., 1500., 1.},
      {"C4 10000/1 D4", 1., 10000., 1.},   {"C4 2000 D4", 1., 2000., 1.},    {"C4 2000/3 D4", 1., 2000. / 3., 1.},
      {"C4 4001/4 D4", 1., 4001. / 4., 1.}, {"C4 \\2 3000 /1 D4", 1., 6000., 2.},
      {"C4 /2 3000/1 D4", 1., 1500., 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ClearLog();
    ASSERT_EQ(PlayBuffer1(Item(c.item), 0), OK);
    const std::vector<NoteDates> dates = DatesOf(Notes());
    ASSERT_EQ(dates.size(), 2u);
    const double start = 700. + 1000. * (c.before + c.rest);
    EXPECT_LE(std::abs(static_cast<double>(dates[1].on) - start), Quantization);
    EXPECT_LE(std::abs(static_cast<double>(dates[1].off) - (start + 1000. * c.note)), Quantization);
  }
}

TEST_F(PlayRoad, AContinuousControlChangesWithinTheNoteAStepOneFromNoteToNote) {
  Project("S --> C4 D4 E4\r");
  ResetControllers = 0;
  // The pitch bend messages sent while C4 sounds (its start included) and in all.
  const auto bends = [this](int32_t before) {
    int n = 0;
    for (const std::string& line : Log())
      if (line.find(": E0 ") != std::string::npos && std::stol(line) < before) ++n;
    return n;
  };
  ASSERT_EQ(PlayBuffer1(Item("_pitchcont _pitchbend(0) C4 _pitchbend(16383) D4"), 0), OK);
  EXPECT_GT(bends(1700), 40);   // 50 a second by default
  ClearLog();
  ASSERT_EQ(PlayBuffer1(Item("_pitchstep _pitchbend(0) C4 _pitchbend(16383) D4"), 0), OK);
  EXPECT_EQ(bends(1700), 1);
  EXPECT_EQ(bends(Infpos), 2);
}

TEST_F(PlayRoad, AProducedItemIsGivenBackAsItCame) {
  Project("S --> C4 D4 E4\r");
  ResetControllers = 0;
  TokenArray* item = Item("{C4 D4, E4} F4");
  const std::vector<int32_t> before = Words(*item);
  ASSERT_EQ(PlayBuffer1(item, 0), OK);
  const std::vector<std::string> first = Notes();
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(Words(*item), before);
  ClearLog();
  ASSERT_EQ(PlayBuffer1(item, 0), OK);
  EXPECT_EQ(Notes(), first);
  // Played from a selection, the item is left as the expansion made it.
  PlaySelectionOn = 1;
  ASSERT_EQ(PlayBuffer1(item, 0), OK);
  EXPECT_NE(Words(*item), before);
  PlaySelectionOn = 0;
}

TEST_F(PlayRoad, NothingToPlay) {
  Project("S --> C4 D4 E4\r");
  TokenArray empty = GiveSpaceFor<int32_t>(2);
  (*empty)[0] = (*empty)[1] = -1;
  EXPECT_EQ(PlayBuffer1(&empty, 0), OK);
  MyDisposeHandle(&empty);
  // An expression that expands to nothing.
  EXPECT_EQ(PlayBuffer1(Item("{}"), 0), OK);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PlayRoad, AnItemThatCannotBeSetUpIsIgnored) {
  Project("S --> C4 D4 E4\r");
  // The interaction is asked for, but there is none to load: the user is asked to
  // locate one, gives up, and the switch goes off.
  Interactive = 1;
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "Select a file:", cancel);
  EXPECT_EQ(PlayBuffer1(Item("C4 D4 E4"), 0), 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Item ignored");
  EXPECT_EQ(Interactive, 0);
  EXPECT_EQ(p_Seq, nullptr);
  EXPECT_EQ(p_Instance, nullptr);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PlayRoad, ARequestToPlayAgain) {
  Project("S --> C4 D4\r");
  ResetControllers = 0;
  // Received before the performance (while the item was expanded and time-set): one
  // performance more after the first.
  TokenArray* item = Item("C4 D4");
  EventState = AGAIN;
  EXPECT_EQ(PlayBuffer1(item, 0), OK);
  EXPECT_EQ(EventState, NO);
  const std::vector<std::string> once = {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Notes(), twice);
  // Received during the performance: it is played again.
  ClearLog();
  bool asked = false;
  onSend_ = [&asked] {
    if (!asked) EventState = AGAIN;
    asked = true;
  };
  EXPECT_EQ(PlayBuffer1(Item("C4 D4"), 0), OK);
  onSend_ = nullptr;
  EXPECT_EQ(EventState, NO);
  EXPECT_EQ(Notes(), twice);
}

TEST_F(PlayRoad, AnImprovisationStopsAfterItsLastItem) {
  Project("S --> C4 D4\r");
  Maxitems = 3;
  ItemNumber = 1;
  EXPECT_EQ(PlayBuffer(Item("C4 D4"), 0), OK);
  EXPECT_EQ(ItemNumber, 2);
  // The third item ends it, once the output has drained.
  EXPECT_EQ(PlayBuffer(Item("C4 D4"), 0), ABORT);
  EXPECT_EQ(ItemNumber, 3);
  EXPECT_EQ(SoundOn, 0);
  EXPECT_EQ(Notes().size(), 8u);
  Maxitems = 0;
}

TEST_F(PlayRoad, TheStartUpItemPlaysFirst) {
  Project("S --> C4 D4\r");
  ResetControllers = 0;
  TokenArray init = nullptr;
  std::swap(init, *Item("E4 F4"));
  p_Initbuff = init;
  FirstTime = 1;
  EXPECT_EQ(PlayBuffer(Item("C4 D4"), 0), OK);
  EXPECT_EQ(FirstTime, 0);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 40 40", "1700: 90 40 00", "1700: 90 41 40", "2700: 90 41 00",
                                                "700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00"}));
  // Missing, it stops the item.
  MyDisposeHandle(&p_Initbuff);
  FirstTime = 1;
  EXPECT_EQ(PlayBuffer(Item("C4 D4"), 0), ABORT);
  FirstTime = 0;
}

}  // namespace

namespace {

// The play-selection command and the playing of a text.
class PlayCommands : public PlayRoadTest {
 protected:
  void SetUp() override {
    PlayRoadTest::SetUp();
    Project("S --> C4 D4 E4\r");
    ResetControllers = 0;
  }
};

TEST_F(PlayCommands, EachItemOfTheSelectionIsPlayed) {
  // Returns end items; a return after '¬' does not; remarks and comment lines are
  // passed over, and so are the returns after the last item.
  const std::string text = "xyz\r[first] C4 D4\r// not an item\rE4 ¬\rF4\r\r{G4 A4, B4}\r\r\r";
  Select(text, 4);
  EXPECT_EQ(PlaySelection(wData), OK);
  EXPECT_EQ(Notes(), (std::vector<std::string>{
                         "700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00",   //
                         "700: 90 40 40", "1700: 90 40 00", "1700: 90 41 40", "2700: 90 41 00",   //
                         "700: 90 43 40", "700: 90 47 40", "1700: 90 43 00", "1700: 90 45 40", "2700: 90 45 00",
                         "2700: 90 47 00"}));
  // The selection is given back, the window is the one the command works in.
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, static_cast<int32_t>(MR(text).size()));
  EXPECT_EQ(LastComputeWindow, wData);
  EXPECT_EQ(PlaySelectionOn, 0);
  EXPECT_EQ(Improvize, 0);
}

TEST_F(PlayCommands, ProducePrintsTheItemOrPlaysIt) {
  // Displayed: printed and selected in the Data window, nothing sent.
  TEH[wData]->SetText("");
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowText(wData), "C4 D4 E4\r");
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 9);
  EXPECT_TRUE(Notes().empty());
  // Not displayed, an output on: performed, nothing printed. The alert after each
  // performance decides: "Done" produces the next item, "Abort" ends.
  TEH[wData]->SetText("");
  DisplayItems = 0;
  plat::Reply done, abort;
  done.item = 1;
  abort.item = 4;
  responder.Expect(plat::PromptKind::Alert, "The item has been played.", done);
  responder.Expect(plat::PromptKind::Alert, "The item has been played.", abort);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), ABORT);
  EXPECT_EQ(WindowText(wData), "");
  const std::vector<std::string> once = {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40",
                                         "2700: 90 3E 00", "2700: 90 40 40", "3700: 90 40 00"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  // The abort resets the output: the item's keys are released once more.
  twice.insert(twice.end(), {"0: 90 3C 00", "0: 90 3E 00", "0: 90 40 00"});
  EXPECT_EQ(Notes(), twice);
}

TEST_F(PlayCommands, UnbalancedBracesStopThePlayWithTheirAlert) {
  Select("C4 {D4 E4\r");
  responder.ExpectAlert("Incorrect polymetric expression(s): ‘{’ and ‘}’ are not balanced. Can't proceed further…");
  EXPECT_EQ(PlaySelection(wData), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(PlaySelectionOn, 0);
}

TEST_F(PlayCommands, AnItemTheEncoderRefusesIsAFailureOfTheCommand) {
  // Told in the Trace window, and as the command's failure, with the same text.
  Select("C4\r_vel(200) E4\rD4\r");
  EXPECT_EQ(PlaySelection(wData), 0);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 3C 40", "1700: 90 3C 00"}));
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("Velocity range is 0..127. Can't accept ‘_vel(200)’")});
  EXPECT_EQ(PlaySelectionOn, 0);
}

TEST_F(PlayCommands, AnItemTooLongToExpandIsAFailureOfTheCommand) {
  // Its alert is the command's failure, with the same text.
  const char* const tooLong =
      "Can't expand this item: a duration of 1000001 beats lies beyond the 1000000 beats that durations can hold";
  Select("C4 \\1000 999 D4\r");
  responder.ExpectAlert(tooLong);
  PlaySelection(wData);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{tooLong});
  EXPECT_EQ(PlaySelectionOn, 0);
}

TEST_F(PlayCommands, TheSizeBoundIsTheItemsNotTheSelections) {
  // A short item followed by a long text: the item is played.
  Select("C4 D4\r// " + std::string(33000, 'x') + "\r");
  EXPECT_EQ(PlaySelection(wData), OK);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00"}));
  // One item larger than the bound is refused.
  ClearLog();
  std::string large;
  while (large.size() <= 32010) large += "C4 ";
  Select(large + "\r");
  responder.ExpectAlert("Selection larger than 32,000 chars.  Can't encode");
  EXPECT_EQ(PlaySelection(wData), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PlayCommands, WithoutAnOutputNothingIsPlayed) {
  OutMIDI = 0;
  Select("C4 D4\r");
  responder.ExpectAlert("Both MIDI and Csound outputs are inactive. Selection can't be played");
  EXPECT_EQ(PlaySelection(wData), 0);
  EXPECT_EQ(Nw, wSettings);
  // The MIDI file is an output of its own: the selection is played into it.
  WriteMIDIfile = 1;
  plat::Reply name;
  name.item = 1;
  name.path = sandbox + "/work/out.mid";
  responder.Expect(plat::PromptKind::SaveFile, "", name);
  EXPECT_EQ(PlaySelection(wData), OK);
  EXPECT_TRUE(Log().empty());
  WriteMIDIfile = 0;
}

TEST_F(PlayCommands, VariablesAreDerivedWhenTheUserWants) {
  Project("S --> X\rX --> C4 D4\r");
  ResetControllers = 0;
  Select("X\r");
  // Derived by the grammar.
  responder.ExpectQuestion("Selection contains variables. Use grammar to derive them", 1);
  EXPECT_EQ(PlaySelection(wData), OK);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00"}));
  // Cancelled: nothing is played, the selection is given back.
  ClearLog();
  Select("X X\r", 0, 2);
  responder.ExpectQuestion("Selection contains variables. Use grammar to derive them", 3);
  EXPECT_EQ(PlaySelection(wData), OK);
  EXPECT_TRUE(Notes().empty());
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(end, 2);
}

TEST_F(PlayCommands, TheScriptWindowRunsItsScript) {
  TEH[wScript]->SetText("Select all\r");
  TEH[wScript]->SetSelection(0, 0);
  // A script is run from its file: an unnamed one is refused, politely.
  responder.ExpectAlert("You should first load a script or save the current one");
  EXPECT_EQ(PlaySelection(wScript), OK);
  EXPECT_EQ(LastComputeWindow, wScript);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PlayCommands, AShortageIsNoSuccess) {
  Select("C4 D4\r");
  // Under a script a failed encoding gives the selection back; for want of memory it
  // is a failure all the same.
  ScriptExecOn = 1;
  responder.ExpectAlert("QM2 ran out of memory");
  plat::FailNextAllocations(1);
  EXPECT_EQ(PlaySelection(wData), ABORT);
  ScriptExecOn = 0;
  EXPECT_EQ(PlaySelectionOn, 0);
}

TEST_F(PlayCommands, EveryLineOfAText) {
  CStringHandle text = nullptr;
  const auto put = [&text](const std::string& s) {
    MyDisposeHandle(&text);
    text = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(MR(s).size() + 1)));
    std::memcpy(*text, MR(s).c_str(), MR(s).size() + 1);
  };
  put("C4 D4\r// E4 E4\r\rF4 G4\r");
  EXPECT_EQ(PlayHandle(&text, 0), OK);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3E 40", "2700: 90 3E 00",
                                                "700: 90 41 40", "1700: 90 41 00", "1700: 90 43 40", "2700: 90 43 00"}));
  // Lines with variables: asked once for the text.
  Project("S --> X\rX --> C4 D4\r");
  ResetControllers = 0;
  ClearLog();
  put("X\rX\r");
  responder.ExpectQuestion("Selection contains variables. Use grammar to derive them", 1);
  // The first derivation drew from the generator.
  responder.ExpectQuestion("Reset random sequence", 1);
  EXPECT_EQ(PlayHandle(&text, 0), OK);
  EXPECT_EQ(Notes().size(), 8u);
  // Nothing to play, and no output to play it.
  put("");
  EXPECT_EQ(PlayHandle(&text, 0), OK);
  put("C4 D4\r");
  OutMIDI = 0;
  responder.ExpectAlert("Both MIDI and Csound outputs are inactive. Item can't be played");
  EXPECT_EQ(PlayHandle(&text, 0), 0);
  MyDisposeHandle(&text);
  EXPECT_EQ(PlaySelectionOn, 0);
}

}  // namespace
