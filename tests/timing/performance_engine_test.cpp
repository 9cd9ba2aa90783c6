// The performance engine on items made by hand: what reaches the virtual MIDI back end
// and when, repetitions, a stop, the end questions, and the modes that do not sound.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/file_save_preferences.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "midi/midi_driver.h"
#include "midi/synchronisation.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "scripts/execution.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_store.h"
#include "tests/timing/performance_fixture.h"
#include "timing/performance_params.h"
#include "timing/play_road.h"

namespace {

using Lines = std::vector<std::string>;

// The poll of the object starts: the user stops the performance at the start of the
// object that comes after `startsBeforeStop` others, by which time the music has been
// heard up to `heardUntilMs` of the driver clock.
int gStartsBeforeStop = 0;
int64_t gHeardUntilMs = 0;
int StopAtAnObjectStart(int mode) {
  if (mode != 2 || gStartsBeforeStop-- > 0) return 0;
  const int64_t now = static_cast<int64_t>(GetDriverTime()) * Time_res;
  if (gHeardUntilMs > now) plat::AdvanceClock(static_cast<uint64_t>(gHeardUntilMs - now) * 1000u);
  return STOP;
}

class PerformanceEngine : public PerformanceTest {
 protected:
  void TearDown() override {
    Hooks = kHeadlessHooks;
    SoundOn = 0;
    CloseMIDIFile();
    CloseCsScore();
    PerformanceTest::TearDown();
  }
  void ThreeNotes() {
    Note(60, 0, 1000);
    Note(64, 1000, 2000);
    Note(67, 2000, 3000);
  }
  // What the first repetition of a performance sends on channel 1 after one that
  // changed the five controllers: each back to its default.
  static Lines ControllerResets() {
    return {"0: E0 7F 3F", "0: D0 00", "0: B0 01 00", "0: B0 21 00", "0: B0 07 5A", "0: B0 0A 40"};
  }
  std::string Path(const std::string& name) const { return sandbox + "/work/" + name; }
  void AnswerSaveDialog(const std::string& name) {
    plat::Reply r;
    r.path = Path(name);
    responder.Expect(plat::PromptKind::SaveFile, "", r);
  }
};

TEST_F(PerformanceEngine, AThreeNoteItem) {
  // The clock restarts at 0 and the first message is due SetUpTime + 600 ms later; the
  // controllers of the channel come first, each note at its date, its release at its end.
  ThreeNotes();
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 40 40",
                                                    "2700: 90 40 00", "2700: 90 43 40", "3700: 90 43 00"}));
  // The engine waited until everything was played.
  EXPECT_EQ(GetDriverTime(), 370u);
  EXPECT_EQ(LastTcurr, 370);
  EXPECT_EQ(SoundOn, 0);
  EXPECT_EQ(MIDIfileOn, 0);
  // The next performance first resets the controllers that this one changed; the
  // reset's spacing (10 ms a message) puts the item that much later, and the objects
  // then find the channel as they need it.
  ClearLog();
  SetUpTime = 400;
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(ControllerResets(), {"1050: 90 3C 40", "2050: 90 3C 00", "2050: 90 40 40", "3050: 90 40 00",
                                             "3050: 90 43 40", "4050: 90 43 00"}));
  // Without the reset nothing is sent but the notes.
  ClearLog();
  ResetControllers = 0;
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"1000: 90 3C 40", "2000: 90 3C 00", "2000: 90 40 40", "3000: 90 40 00", "3000: 90 43 40",
                          "4000: 90 43 00"}));
}

TEST_F(PerformanceEngine, ARepetitionCountOf2) {
  // The second repetition starts once the first has been played, on a clock started
  // again: its first message is again 700 ms away. "Play again" comes at the end only.
  ThreeNotes();
  Nplay = 2;
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  const Lines notes = {"700: 90 3C 40",  "1700: 90 3C 00", "1700: 90 40 40",
                       "2700: 90 40 00", "2700: 90 43 40", "3700: 90 43 00"};
  EXPECT_EQ(Log(), Join(Join(DefaultControllers("700"), notes), notes));
  EXPECT_EQ(Played(), Log());
  // Played again: the answer Yes starts a new pass of both repetitions.
  ClearLog();
  ResetControllers = 0;
  responder.ExpectQuestion("Play again", 2);
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(Join(notes, notes), Join(notes, notes)));
}

TEST_F(PerformanceEngine, AStopInTheMiddleLeavesNoNoteOn) {
  // The user stops at the third note's start, when the first note has been heard: the
  // queue is flushed, then every note that may sound is released at once. The first
  // note's release had been queued, and went with the queue.
  Note(60, 0, 1000);
  Note(64, 1000, 2500);
  Note(67, 2000, 3000);
  gStartsBeforeStop = 2;
  gHeardUntilMs = 1400;
  Hooks.MyButton = StopAtAnObjectStart;
  EXPECT_EQ(Perform(), ABORT);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"),
                        {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 40 40", "0: 90 3C 00", "0: 90 40 00"}));
  EXPECT_EQ(Played(), Join(DefaultControllers("700"), {"700: 90 3C 40", "0: 90 3C 00", "0: 90 40 00"}));
  EXPECT_EQ(SoundOn, 0);
  // Under a script nothing is flushed: the notes on are released after what was sent.
  ClearLog();
  ResetControllers = 0;
  gStartsBeforeStop = 2;
  gHeardUntilMs = 0;
  ScriptExecOn = 1;
  EXPECT_EQ(Perform(), ABORT);
  ScriptExecOn = 0;
  EXPECT_EQ(Log(), Lines({"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 40 40", "2700: 90 40 00"}));
  EXPECT_EQ(Played(), Log());
}

TEST_F(PerformanceEngine, StrikeAgainOnAndOffForOverlappingEqualKeys) {
  // Two notes on one key and channel, the second starting while the first sounds.
  const struct {
    int strike;
    Lines notes;
  } kCases[] = {
      // The second NoteOn releases the key first; the first release sends nothing.
      {1, {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 3C 40", "3700: 90 3C 00"}},
      // The second NoteOn is not sent; the key is released at the last release.
      {0, {"700: 90 3C 40", "3700: 90 3C 00"}},
  };
  Note(60, 0, 2000);
  Note(60, 1000, 3000);
  ResetControllers = 0;
  bool first = true;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.strike);
    StrikeAgainDefault = c.strike;
    ClearLog();
    responder.ExpectQuestion("Play again", 1);
    EXPECT_EQ(Perform(), OK);
    EXPECT_EQ(Log(), first ? Join(DefaultControllers("700"), c.notes) : c.notes);
    first = false;
  }
}

TEST_F(PerformanceEngine, NothingIsPerformedOverAPerformance) {
  ThreeNotes();
  SoundOn = 1;
  EXPECT_EQ(Perform(), NO);
  EXPECT_EQ(SoundOn, 1);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PerformanceEngine, TheEndAlertWhenNothingShowsTheItem) {
  // With the items not displayed, the alert after the performance decides.
  DisplayItems = 0;
  ResetControllers = 0;
  Note(60, 0, 500);
  const struct {
    int choice;
    int result;
    int performances;
  } kCases[] = {{1, RESUME, 1}, {4, ABORT, 1}, {2, RESUME, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.choice);
    ClearLog();
    plat::Reply r;
    r.item = c.choice;
    responder.Expect(plat::PromptKind::Alert, "The item has been played.", r);
    if (c.performances == 2) {
      r.item = 1;
      responder.Expect(plat::PromptKind::Alert, "The item has been played.", r);
    }
    EXPECT_EQ(Perform(), c.result);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "700: 90 3C 40"), c.performances);
  }
}

TEST_F(PerformanceEngine, SaveToFileIsAskedAfterARealTimePassOnly) {
  // With both outputs on, the item is heard first; "Save to file" plays it again into
  // the MIDI file, from date 0 and without the set-up delay. After that pass, and under
  // a script, saving is not offered.
  WriteMIDIfile = 1;
  Note(60, 0, 1000);
  Note(64, 1000, 2000);
  responder.ExpectQuestion("Play again", 1);
  responder.ExpectQuestion("Save to file", 1);   // Yes
  AnswerSaveDialog("item.mid");
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  // Only the heard pass reached the device.
  EXPECT_EQ(Log(), Join(DefaultControllers("700"),
                        {"700: 90 3C 40", "1700: 90 3C 00", "1700: 90 40 40", "2700: 90 40 00"}));
  EXPECT_EQ(MIDIfileOn, 0);
  ASSERT_EQ(CloseMIDIFile(), OK);
  // The notes in the file: delta 0 to the first, then 1000 ms (87 68) to the next.
  const std::string bytes = Slurp(Path("item.mid"));
  EXPECT_NE(bytes.find(std::string("\x00\x90\x3C\x40\x87\x68\x90\x3C\x00\x00\x90\x40\x40", 13)), std::string::npos);
  // A script takes no default answer to save.
  ClearLog();
  ResetControllers = 0;
  ScriptExecOn = 1;
  EXPECT_EQ(Perform(), OK);
  ScriptExecOn = 0;
  EXPECT_EQ(U8(WindowText(wTrace)).find("Save to file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("untitled.mid")));
}

TEST_F(PerformanceEngine, ACsoundScoreIsPlayedOnceFromBeatZero) {
  // Whatever Nplay, the score gets the item once, without set-up delay, after its
  // tempo statement, and the section ends with "s".
  OutMIDI = 0;
  OutCsound = 1;
  Nplay = 3;
  Pclock = 1.;
  Qclock = 2.;   // 120 a minute
  Note(60, 0, 1000);
  Note(64, 1000, 2000);
  AnswerSaveDialog("item.sco");
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_TRUE(Log().empty());
  CloseCsScore();
  const std::string score = Slurp(Path("item.sco"));
  EXPECT_EQ(score.substr(0, score.find("\re\r") + 1),
            "; Csound score\r\r"
            "t 0.000 120.000\r"
            "i1 0.000 2.000 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4\r"
            "i1 2.000 2.000 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4\r"
            "s\r");
}

// The MIDI budget's wait polls the user with MyButton(0) while it idles; the walk's
// own polls, which take other modes, spend the budget here.
int gBudgetWaits = 0;
int SpendTheBudget(int mode) {
  if (mode == 0) ++gBudgetWaits;
  Nbytes = 1000;
  return 0;
}

TEST_F(PerformanceEngine, AScoreWaitsForNoMIDIBudget) {
  // Real-time MIDI on as well (the score written without playing first), and the budget
  // spent at every object's start: the score is written at once, without waiting.
  OutCsound = 1;
  FileWriteMode = 0;
  MaxMIDIbytes = 10;
  gBudgetWaits = 0;
  Hooks.MyButton = SpendTheBudget;
  Note(60, 0, 1000);
  Note(64, 3000, 4000);
  AnswerSaveDialog("item.sco");
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  Hooks = kHeadlessHooks;
  EXPECT_EQ(gBudgetWaits, 0);
  EXPECT_TRUE(Log().empty());
  CloseCsScore();
  EXPECT_NE(Slurp(Path("item.sco")).find("i1 3.000 1.000 8.04"), std::string::npos);
}

TEST_F(PerformanceEngine, TheScoreAndTheMidiFileBothGetTheItem) {
  // The walk feeds one sink at a time: the item goes into the score, then into the file.
  OutMIDI = 0;
  OutCsound = 1;
  WriteMIDIfile = 1;
  Note(60, 0, 1000);
  Note(64, 1000, 2000);
  AnswerSaveDialog("both.sco");
  AnswerSaveDialog("both.mid");
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(MIDIfileOn, 0);
  CloseCsScore();
  ASSERT_EQ(CloseMIDIFile(), OK);
  const std::string score = Slurp(Path("both.sco"));
  EXPECT_EQ(score.substr(0, score.find("\re\r") + 1),
            "; Csound score\r\rt 0.000 60.000\r"
            "i1 0.000 1.000 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4\r"
            "i1 1.000 1.000 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4\r"
            "s\r");
  const std::string bytes = Slurp(Path("both.mid"));
  EXPECT_NE(bytes.find(std::string("\x00\x90\x3C\x40\x87\x68\x90\x3C\x00\x00\x90\x40\x40", 13)), std::string::npos);
}

TEST_F(PerformanceEngine, APrototypesScoreLinesGoToTheScore) {
  // A prototype with a Csound score gives its lines at their dates, scaled by its
  // ratio; a simple note beside it gives its note.
  OutMIDI = 0;
  OutCsound = 1;
  Hdl<CsoundScoreLine> lines = GiveSpaceFor<CsoundScoreLine>(2);
  Hdl<int32_t> dates = GiveSpaceFor<int32_t>(2);
  for (int i = 0; i < 2; ++i) {
    // Its pitch, its volume from start to end, and a pitch bend in the middle.
    Hdl<double> args = GiveSpaceFor<double>(7);
    const double own[7] = {8.00 + 0.02 * i, 90., 90., 0., 8191.5, 8191.5, 0.};
    std::copy(own, own + 7, *args);
    (*lines)[i] = CsoundScoreLine{1, 400., 7, args};
    (*dates)[i] = 500 * i;
  }
  (*pp_CsoundScore)[a] = lines;
  (*pp_CsoundTime)[a] = dates;
  (*p_CsoundSize)[a] = 2;
  (*p_Dur)[a] = 1000;
  const int32_t k = Instance(a, 1000, 3000);   // twice as long: ratio 2
  At(k).contparameters.number = 0;
  Note(67, 0, 1000);
  AnswerSaveDialog("lines.sco");
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Perform(), OK);
  CloseCsScore();
  const std::string score = Slurp(Path("lines.sco"));
  // The statements come as the notes end: the first line at 1 s, 800 ms long, before
  // the note that ends with it.
  EXPECT_EQ(score.substr(0, score.find("\re\r") + 1),
            "; Csound score\r\rt 0.000 60.000\r"
            "i1 1.000 0.800 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4\r"
            "i1 0.000 1.000 8.07 90.000 90.000 0.000 0.000 0.000 0.000 ; G4\r"
            "i1 2.000 0.800 8.02 90.000 90.000 0.000 0.000 0.000 0.000 ; D4\r"
            "s\r");
}

TEST_F(PerformanceEngine, APendingRequestIsReturnedBeforeAnythingIsSent) {
  Note(60, 0, 500);
  EventState = AGAIN;
  EXPECT_EQ(Perform(), AGAIN);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(SoundOn, 0);
  EventState = NO;
}

// A keyboard plays into the program: a performance may wait for its start.
class SynchronisedStart : public PerformanceEngine {
 protected:
  bool WithKeyboard() const override { return true; }
  void Play(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::vmidi::InjectInput(keyboard_, bytes, 0));
    plat::vmidi::WaitForInput();
  }
};

TEST_F(SynchronisedStart, AMIDIStartBeginsThePerformance) {
  // Without a start-play key the performance waits for MIDI Start or Continue; what
  // comes before it, a system exclusive message included, is passed over.
  SynchronizeStart = 1;
  NoRepeat = 1;
  Note(60, 0, 500);
  Play({0xF0, 0x7E, 0x01, 0xF7, 0xF8, 0xFA});
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 3C 40", "1200: 90 3C 00"}));
  // A MIDI Stop instead: the performance ends before anything is sent.
  ClearLog();
  Play({0xFC});
  EXPECT_EQ(Perform(), ABORT);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(SoundOn, 0);
}

TEST_F(SynchronisedStart, WithNobodyToClickTheWaitsAskTheResponder) {
  // A batch run on the virtual clock: no start message and no note come, and nobody can
  // click; each wait is told to the responder, whose answer is the click.
  SynchronizeStart = 1;
  NoRepeat = 1;
  const int32_t k = Note(60, 0, 500);
  responder.ExpectAlert("Waiting for ‘Start’ or ‘Continue’ MIDI message. Click mouse to resume…");
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 3C 40", "1200: 90 3C 00"}));
  SynchronizeStart = 0;
  Interactive = 1;
  WaitKey[1] = 72;
  WaitChan[1] = 1;
  Hdl<SpecNode> tag = GiveSpaceFor<SpecNode>(1);
  **tag = SpecNode{1, nullptr};
  Specs(k).waitlist = tag;
  ClearLog();
  ResetControllers = 0;
  responder.ExpectAlert("Waiting for C5 channel 1 (or click)");
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: 90 3C 40", "1200: 90 3C 00"}));
}

TEST_F(SynchronisedStart, ASynchronisationTagWaitsForItsNote) {
  // With the interaction on, the object waits for the NoteOn bound to its tag (a
  // velocity of 0 does not count), then starts.
  Interactive = 1;
  NoRepeat = 1;
  WaitKey[1] = 72;
  WaitChan[1] = 1;
  const int32_t k = Note(60, 0, 500);
  Hdl<SpecNode> tag = GiveSpaceFor<SpecNode>(1);
  **tag = SpecNode{1, nullptr};
  Specs(k).waitlist = tag;
  Play({0x90, 72, 0, 0x91, 72, 64, 0x90, 72, 64});
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 3C 40", "1200: 90 3C 00"}));
  EXPECT_EQ(U8(WindowText(wInfo)), "Waiting for C5 channel 1 (or click)");
  // Without leave to wait, nothing is waited for.
  OkWait = 0;
  ClearLog();
  ResetControllers = 0;
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: 90 3C 40", "1200: 90 3C 00"}));
}

}  // namespace
