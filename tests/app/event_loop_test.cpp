// The event loop: menu choices, command keys, typed keys and clicks dispatched by
// MainEvent, the interrupt poll of long tasks, the high-level events, and the waits
// that headless nobody ends.

#include <fstream>
#include <string>

#include "app/event_loop.h"
#include "app/startup.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/remote_events.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/remote_control.h"
#include "tests/support/qm_test.h"

namespace {

constexpr int16_t kFileMenu = 129, kActionMenu = 132;
constexpr int16_t kProduce = 2, kStop = 15, kCompile = 1, kHelpItem = 20;

class EventLoop : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b\r");
    TEH[wGrammar]->SetText(MR("S --> a b\r"));
    QMActivateWindow(-10, wData);
  }
  static std::string Data() { return U8(WindowText(wData)); }
  // The turns of the loop until the queue is empty (a click leaves its release behind):
  // the first result that is not OK, else OK.
  static int Dispatch() {
    int result = OK;
    while (plat::PendingEventCount() > 0) {
      const int r = MainEvent();
      if (result == OK) result = r;
    }
    return result;
  }
  // A click in the middle of window w's content.
  static plat::Point Middle(int w) {
    const plat::Rect r = Window[w]->bounds;
    return plat::Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
  }
  static void Click(plat::Point where, uint16_t modifiers = 0) {
    plat::PostMouseDown(where, modifiers);
    plat::PostMouseUp(where);
  }
  // The point of window w's title bar, where it is dragged.
  static plat::Point TitleBar(int w) {
    const plat::Rect r = Window[w]->bounds;
    return plat::Point{static_cast<int16_t>(r.top - 10), static_cast<int16_t>(r.left + 40)};
  }
};

TEST_F(EventLoop, AMenuChoiceRunsItsCommandInTheFrontWindow) {
  plat::PostMenuChoice(kActionMenu, kProduce);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Data(), "a b\r");
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  EXPECT_EQ(ResetTickFlag, 1);

  // Released outside the menus, or on an item the state disables (the grammar is
  // compiled already): nothing runs.
  plat::PostMouseDown(plat::Point{5, 5});
  EXPECT_EQ(Dispatch(), NO);
  PolyOn = 1;   // a task runs: the produce command waits
  plat::PostMenuChoice(kActionMenu, kProduce);
  EXPECT_EQ(Dispatch(), NO);
  PolyOn = 0;
  plat::PostMenuChoice(kActionMenu, kCompile);
  EXPECT_EQ(Dispatch(), NO);
  EXPECT_EQ(Data(), "a b\r");

  // With the option key held the command runs its option variant, and forgets it after.
  UsedRandom = 0;
  plat::PostMenuChoice(kActionMenu, kProduce, plat::optionKey);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Option, 0);
  EXPECT_EQ(Data(), "a b\ra b\r");

  // A quit that came while the menu was tracked wins: nothing is chosen.
  plat::PostMenuChoice(kActionMenu, kProduce);
  plat::Event down;
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &down));
  EventState = QUIT;
  EXPECT_EQ(DoEvent(down), QUIT);
  EXPECT_EQ(Data(), "a b\ra b\r");
  EventState = NO;
}

TEST_F(EventLoop, CommandKeysAndTheHelpKey) {
  plat::PostKey('r', plat::cmdKey);   // "Produce items"
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Data(), "a b\r");
  plat::PostKey('j', plat::cmdKey);   // no item has it
  EXPECT_EQ(Dispatch(), NO);

  // Help mode lasts for one request: the next menu choice shows its entry and runs nothing.
  std::ofstream(sandbox + "/app/QM2 help") << "Help\r";
  plat::PostKey('?', plat::cmdKey);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Help, 1);
  plat::PostMenuChoice(kActionMenu, kProduce);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(Data(), "a b\r");
  // The help key enters help mode, and leaves it when pressed again.
  plat::PostKey(5);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Help, 1);
  plat::PostKey(5);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(Data(), "a b\r");

  // While a control's argument is captured from MIDI a command key only cancels the capture.
  Jcontrol = 3;
  ReadKeyBoardOn = 1;
  plat::PostKey('r', plat::cmdKey);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Jcontrol, -1);
  EXPECT_EQ(ReadKeyBoardOn, 0);
  EXPECT_EQ(Data(), "a b\r");
}

TEST_F(EventLoop, TypedKeysGoIntoTheFrontWindow) {
  plat::TypeKeys("ab");
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Data(), "ab");
  EXPECT_EQ(LastEditWindow, wData);
  EXPECT_EQ(Dirty[wData], 1);
  // The tab and the control characters 0-4, 6 and 7 beep and type nothing.
  const int beeps = plat::BeepCount();
  for (char c : {'\t', '\x01', '\x07'}) {
    plat::PostKey(c);
    EXPECT_EQ(Dispatch(), OK);
  }
  EXPECT_EQ(plat::BeepCount(), beeps + 3);
  // Option-return types the continuation sign and its return.
  plat::PostKey('\r', plat::optionKey);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Data(), "ab¬\r");
  // With the control key held a key types nothing.
  plat::PostKey('c', plat::controlKey);
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Data(), "ab¬\r");
  // A read-only window in front refuses keys; a key cancels a capture from MIDI.
  QMActivateWindow(-10, wMessage);
  plat::PostKey('x');
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(plat::BeepCount(), beeps + 4);
  QMActivateWindow(-10, wData);
  Jcontrol = 2;
  plat::PostKey('x');
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Jcontrol, -1);
  EXPECT_EQ(Data(), "ab¬\r");
}

TEST_F(EventLoop, ClicksActivateDragAndClose) {
  // A click in a window behind activates it; the next click there goes to its text.
  QMActivateWindow(-10, wGrammar);
  QMActivateWindow(-10, wAlphabet);
  SetSelect(0, 0, TEH[wGrammar]);
  Click(Middle(wGrammar));
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Nw, wGrammar);
  EXPECT_EQ(TEH[wGrammar]->SelStart(), 0);
  const plat::Rect g = Window[wGrammar]->bounds;
  Click(plat::Point{static_cast<int16_t>(g.top + 6), static_cast<int16_t>(g.left + 200)});
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Nw, wGrammar);
  EXPECT_GT(TEH[wGrammar]->SelStart(), 0);   // after "S --> a b", where the line was clicked
  // The desk beeps.
  const int beeps = plat::BeepCount();
  Click(plat::Point{1000, 2000});
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  // A drag moves the window and marks it moved; one that ends where it began does not.
  const plat::Rect before = Window[wGrammar]->bounds;
  plat::PostMouseDown(TitleBar(wGrammar));
  plat::PostMouseUp(plat::Point{static_cast<int16_t>(TitleBar(wGrammar).v + 30), TitleBar(wGrammar).h});
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(Window[wGrammar]->bounds.top, before.top + 30);
  EXPECT_EQ(ChangedCoordinates[wGrammar], 1);
  ChangedCoordinates[wTrace] = 0;
  QMActivateWindow(-10, wTrace);
  Click(TitleBar(wTrace));
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_EQ(ChangedCoordinates[wTrace], 0);
  // The close box of the Trace window empties it and brings the next window forward.
  TEH[wTrace]->SetText("report\r");
  const plat::Rect t = Window[wTrace]->bounds;
  Click(plat::Point{static_cast<int16_t>(t.top - 10), static_cast<int16_t>(t.left + 10)});
  EXPECT_EQ(Dispatch(), OK);
  EXPECT_FALSE(Window[wTrace]->visible);
  EXPECT_EQ(WindowText(wTrace), "");
  EXPECT_NE(Nw, wTrace);
}

TEST_F(EventLoop, TheInterruptPoll) {
  // Nothing while a document is read, nor in mode 2 while the button is up.
  LoadOn = 1;
  plat::PostMenuChoice(kActionMenu, kStop);
  EXPECT_EQ(MyButton(0), 0);
  LoadOn = 0;
  plat::FlushEvents(plat::everyEvent);
  plat::SetButtonDown(false);
  plat::PostKey('r', plat::cmdKey);
  EXPECT_EQ(MyButton(2), 0);
  EXPECT_EQ(plat::PendingEventCount(), 1u);
  // A key without the command key is taken and dropped; with it, the command runs.
  plat::FlushEvents(plat::everyEvent);
  plat::PostKey('x');
  EXPECT_EQ(MyButton(0), 0);
  EXPECT_EQ(Data(), "");
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  // The Stop command reaches the running task as STOP.
  ComputeOn = 1;
  plat::PostMenuChoice(kActionMenu, kStop);
  EXPECT_EQ(MyButton(2), STOP);
  ComputeOn = 0;
  // A click in the front window's text asks for a pause; a click in another window
  // only brings that window forward.
  ClickInFrontWindow();
  EXPECT_EQ(MyButton(1), 1);
  EXPECT_EQ(PauseOn, 1);
  PauseOn = 0;
  plat::FlushEvents(plat::everyEvent);
  QMActivateWindow(-10, wGrammar);
  QMActivateWindow(-10, wAlphabet);
  Click(Middle(wGrammar));
  EXPECT_EQ(MyButton(1), 0);
  EXPECT_EQ(Nw, wGrammar);
  EXPECT_EQ(PauseOn, 0);
  // A quit stays pending for the task to see; the terminal's interrupt is a stop.
  plat::FlushEvents(plat::everyEvent);
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("quit"));
  EXPECT_EQ(MyButton(0), QUIT);
  EXPECT_EQ(EventState, QUIT);
  EventState = NO;
  plat::PostInterrupt();
  EXPECT_EQ(MyButton(2), STOP);
  EXPECT_EQ(MyButton(2), 0);
}

TEST_F(EventLoop, AStopRequestInterruptsARunningTask) {
  std::string rules;
  for (int i = 0; i < 20; ++i) rules += "S --> a S\r";
  TEH[wGrammar]->SetText(MR(rules));
  // Chosen from the menu while the grammar compiles: the compiler polls the menu bar.
  plat::PostMenuChoice(kActionMenu, kStop);
  EXPECT_EQ(CompileCheck(), STOP);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompileOn, 0);
  EXPECT_EQ(PauseOn, 0);
  EXPECT_EQ(ResumeStopOn, 0);
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  // Asked again, the work goes through.
  EXPECT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompiledGr, 1);
}

TEST_F(EventLoop, HighLevelEvents) {
  EXPECT_EQ(GetHighLevelEvent(), OK);
  // Only a high-level event is taken.
  plat::PostKey('x');
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("oapp"));
  EXPECT_EQ(GetHighLevelEvent(), OK);
  EXPECT_EQ(ReceivedOpenAppEvent, 1);
  EXPECT_EQ(AEventOn, 0);
  EXPECT_EQ(plat::PendingEventCount(), 1u);
  // An event nobody handles changes nothing; the quit leaves its request.
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("none"));
  EXPECT_EQ(GetHighLevelEvent(), OK);
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("quit"));
  EXPECT_EQ(GetHighLevelEvent(), QUIT);
  EXPECT_EQ(EventState, QUIT);
  // Questions stay unasked until the program ends.
  EXPECT_EQ(AEventOn, 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Received Apple Event of class 'aevt' ID 'quit'. Quitting QM2…");
}

TEST_F(EventLoop, HeadlessWaitsEndAndTheMainLoopWaits) {
  // A turn taken inside a command or a task waits for the user: nobody comes, so the
  // wait ends as Resume ends it, at once.
  const uint32_t t = plat::TickCount();
  EXPECT_EQ(MainEvent(), RESUME);
  EXPECT_EQ(plat::TickCount(), t);
  // The main loop's own turn waits for an event, then takes the cooperative turn.
  EXPECT_EQ(app::MainLoopTurn(), OK);
  EXPECT_EQ(plat::TickCount(), t + kCaretBlinkTicks);
  // While a derivation or a compilation runs it sleeps one tick at most.
  const uint64_t before = plat::Microseconds();
  ComputeOn = 1;
  EXPECT_EQ(app::MainLoopTurn(), OK);
  EXPECT_GT(plat::Microseconds(), before);
  EXPECT_LE(plat::Microseconds() - before, 1000000u / 60 + 1);
  ComputeOn = 0;
  // The loop ends with a quit.
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("quit"));
  EXPECT_EQ(RunEventLoop(), QUIT);
  EXPECT_EQ(EventState, QUIT);
  // A stop request pending from outside lives only until the next turn.
  EventState = ABORT;
  plat::PostKey('x');
  MainEvent();
  EXPECT_EQ(EventState, NO);
}

TEST_F(EventLoop, AFatalShortageStopsEveryTask) {
  EmergencyExit = 1;
  ComputeOn = CompileOn = SoundOn = ScriptExecOn = 1;
  ASSERT_EQ(SetResumeStop(1), 1);
  EXPECT_EQ(MainEvent(), RESUME);
  EXPECT_EQ(ComputeOn + CompileOn + SoundOn + ScriptExecOn, 0);
  EXPECT_EQ(ResumeStopOn, 0);
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeStop));
  EmergencyExit = 0;
}

TEST_F(EventLoop, ThePauseDialogsEndTheWait) {
  ComputeOn = 1;
  ASSERT_EQ(SetResumeStop(1), 1);
  PauseOn = 1;
  plat::ClickDialogItem(ResumeStopPtr, 2);
  EXPECT_EQ(MainEvent(), STOP);
  EXPECT_EQ(PauseOn, 0);
  EXPECT_EQ(ResumeStopOn, 0);
  ASSERT_EQ(SetResumeStop(1), 1);
  plat::ClickDialogItem(ResumeStopPtr, 1);
  EXPECT_EQ(MainEvent(), RESUME);
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeStop));
  ComputeOn = 0;
}

}  // namespace
