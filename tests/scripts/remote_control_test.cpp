// Remote control: the handlers of the application's own events and of the quit
// event, as another program's events reach them, with the results the sender gets.

#include <fstream>
#include <string>

#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "platform/events.h"
#include "platform/remote_events.h"
#include "scripts/remote_control.h"
#include "tests/support/qm_test.h"

namespace {

// Drives the handlers directly, with no socket: Send builds an event, has it handled before it
// returns, and gives back the result a sender would get. Messages() gathers from the first message
// on, so a text left by an earlier event of the same test still satisfies a find.
class RemoteControlEvents : public QmTest {
 protected:
  // The event as it comes over the socket: the handler's result.
  static int Send(const char* cls, const char* id, const std::string& utf8Text = "") {
    plat::Event e;
    e.what = plat::highLevelEvent;
    // FourCharCode takes an array of five chars, four letters and the closing null, while a const
    // char* has lost its length. The cast restores that type, so cls and id must each be exactly
    // four letters long.
    e.high.eventClass = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(cls));
    e.high.eventId = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id));
    e.high.text = MR(utf8Text);
    e.high.remote = true;
    DoHighLevelEvent(e);
    // The result is kept in one place for the last event, so it has to be read before another
    // event is handled.
    return plat::LastAppleEventResult();
  }
  static std::string Messages() {
    std::string all;
    for (const std::string& m : MessagesSince(0)) all += U8(m) + "\n";
    return all;
  }
  static std::string Trace() { return WindowLines(wTrace); }
};

TEST_F(RemoteControlEvents, ANoteConventionIsTakenInAnyCaseAndAWrongOneFails) {
  // The blanks and the return around the word are dropped and its case ignored, so "  french \r"
  // matches FRENCH.
  EXPECT_EQ(Send("Wox0", "conv", "  french \r"), 0);
  EXPECT_EQ(NoteConvention, FRENCH);
  EXPECT_NE(Messages().find("Received Apple Event class 'Wox0' ID 'conv'. Changed convention to FRENCH"),
            std::string::npos);
  EXPECT_EQ(Send("Wox0", "conv", "german"), kRemoteBadData);
  EXPECT_EQ(NoteConvention, FRENCH);
  EXPECT_NE(Trace().find("could not interpret its data ‘GERMAN’ as a note convention\nNote conventions recognized by "
                         "this version are:\nENGLISH\nFRENCH\nINDIAN\nKEYS\n"),
            std::string::npos)
      << Trace();
  // Only the refusal counts as a failure; the accepted convention adds none.
  EXPECT_EQ(TakeFailures().size(), 1u);
}

TEST_F(RemoteControlEvents, ATextReplacesTheWindowsTextAndUnsavedEditsAreNotLostUnasked) {
  EXPECT_EQ(Send("Wox0", "gram", "S --> a b\r"), 0);
  EXPECT_EQ(WindowLines(wGrammar), "S --> a b\n");
  // A text that came from outside leaves the window unmodified, so a further one may replace it
  // without a question.
  EXPECT_FALSE(Dirty[wGrammar]);
  EXPECT_NE(Messages().find("ID 'gram'. Loading grammar…"), std::string::npos);
  // The user's edit: a Cancel keeps it and fails the event.
  Print(wGrammar, "A --> c\r");
  Dirty[wGrammar] = 1;
  // The answer is queued before the event because the question comes up while Send is still
  // running. Answer 3 is Cancel, and 2, used below, is No.
  responder.ExpectQuestion("Save changes for “New Grammar” before a remote text replaces them", 3);
  EXPECT_EQ(Send("Wox0", "gram", "S --> x\r"), kRemoteCanceled);
  EXPECT_NE(WindowLines(wGrammar).find("A --> c"), std::string::npos);
  // No gives the edit up, as the user chose.
  responder.ExpectQuestion("Save changes for “New Grammar” before a remote text replaces them", 2);
  EXPECT_EQ(Send("Wox0", "gram", "S --> x\r"), 0);
  EXPECT_EQ(WindowLines(wGrammar), "S --> x\n");
  // The text after << is built only when the expectation fails, so element 0 is read only from a
  // list that has one.
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
}

TEST_F(RemoteControlEvents, EveryTextWindowEventFillsItsWindow) {
  const struct {
    const char* id;
    int w;
    const char* message;
  } cases[] = {{"alph", wAlphabet, "Loading alphabet…"},   {"data", wData, "Loading data…"},
               {"glos", wGlossary, "Loading glossary…"},   {"inte", wInteraction, "Loading interaction…"},
               {"scri", wScript, "Loading script…"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Send("Wox0", c.id, "x y\r"), 0) << c.id;
    EXPECT_EQ(WindowLines(c.w), "x y\n") << c.id;
    // The messages pile up over the loop, but each case has a text of its own, so a match can't
    // come from an earlier round.
    EXPECT_NE(Messages().find(c.message), std::string::npos) << c.id;
  }
}

TEST_F(RemoteControlEvents, ATextLongerThanTheBufferIsRefusedNotCut) {
  // One character over the limit: 32768 against 32767. The window stays empty, which shows that no
  // shortened text was put in; the full 32767 below are accepted.
  EXPECT_EQ(Send("Wox0", "data", std::string(kMaxRemoteText + 1, 'a')), kRemoteBadData);
  EXPECT_EQ(WindowLines(wData), "");
  EXPECT_NE(Messages().find("more than the 32767 it may hold"), std::string::npos);
  EXPECT_EQ(Send("Wox0", "data", std::string(kMaxRemoteText, 'a')), 0);
  EXPECT_EQ(GetTextLength(wData), kMaxRemoteText);
}

TEST_F(RemoteControlEvents, NamesRenameTheDocumentsAndABadOneIsToldWhileTheOthersApply) {
  // The prefix of each name picks the document: -gr. the grammar, -ho. the alphabet, -da. the
  // data. An unknown prefix makes the result an error but doesn't stop the reading, so -ho.song
  // after it still applies.
  EXPECT_EQ(Send("Wox0", "name", "-gr.song -xx.what -ho.song"), kRemoteBadData);
  EXPECT_STREQ(FileName[wGrammar], "-gr.song");
  EXPECT_STREQ(FileName[wAlphabet], "-ho.song");
  EXPECT_NE(Trace().find("Incorrect name: -xx.what…"), std::string::npos);
  // The second name has 4 + 26 + 4 = 34 characters, over the 31 allowed, and the Trace text quotes
  // its first 31. Unlike an unknown prefix it ends the reading, yet -da.a, already applied, stays.
  EXPECT_EQ(Send("Wox0", "name", "-da.a -gr.abcdefghijklmnopqrstuvwxyz0123 -ho.b"), kRemoteBadData);
  EXPECT_STREQ(FileName[wData], "-da.a");
  EXPECT_STREQ(FileName[wAlphabet], "-ho.song");   // after the long name nothing is looked at
  EXPECT_NE(Trace().find("Too long name: -gr.abcdefghijklmnopqrstuvwxyz0… [max 31 chars]"), std::string::npos)
      << Trace();
  EXPECT_EQ(Send("Wox0", "name", "-gr.a/../b"), kRemoteBadData);
  EXPECT_STREQ(FileName[wGrammar], "-gr.song");
  TakeFailures();
}

TEST_F(RemoteControlEvents, AScriptLineReportsItsFailureAndAQuitAsTwentyThousandTwo) {
  EXPECT_EQ(Send("Wox0", "scln", "Metronome 90 beats in 60 seconds"), 0);
  EXPECT_EQ(Send("Wox0", "scln", "Produce itemz"), kRemoteFailed);
  EXPECT_NE(Messages().find("‘Produce itemz’ failed: no script instruction or menu command begins it"),
            std::string::npos)
      << Messages();
  // A quit has a result of its own, so the sender can tell it from a line that failed.
  EXPECT_EQ(Send("Wox0", "scln", "Quit"), kRemoteQuitResult);
  TakeFailures();
}

TEST_F(RemoteControlEvents, NamesOfSettingsAndInstrumentsAreLeafNamesAndAMissingFileFails) {
  EXPECT_EQ(Send("Wox0", "sett", "../-se.x"), kRemoteBadData);
  EXPECT_EQ(Send("Wox0", "sett", "-se.abcdefghijklmnopqrstuvwxyz0123"), kRemoteBadData);
  // A well-formed name with no file behind it brings up an open dialog; cancelling that gives the
  // sender "file not found". The path below is refused as bad data, with no dialog queued for it.
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  EXPECT_EQ(Send("Wox0", "csin", "-cs.none"), kRemoteFileNotFound);
  EXPECT_EQ(Send("Wox0", "csin", "/etc/passwd"), kRemoteBadData);
  // The name of the settings document in use does nothing; no name at all is told.
  std::snprintf(FileName[wSettings], kFileNameSize, "%s", "-se.now");
  EXPECT_EQ(Send("Wox0", "sett", " -se.now "), 0);
  responder.ExpectAlert("Data of 'sett' Apple Event is missing. Check client application!");
  EXPECT_EQ(Send("Wox0", "sett"), kRemoteNoData);
  TakeFailures();
}

TEST_F(RemoteControlEvents, TaskEventsWhileNothingRunsDoNothingNotEvenTheirMessage) {
  for (const char* id : {"fast", "more", "over", "skip", "cont"}) {
    // The sender gets 0 although nothing happened, so 0 doesn't prove that a task event took
    // effect.
    EXPECT_EQ(Send("Wox0", id), 0) << id;
    EXPECT_EQ(EventState, NO) << id;
  }
  EXPECT_EQ(SkipFlag, 0);
  // Has to come before the beep and pause events, since a pause leaves its message even when
  // nothing runs.
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Send("Wox0", "beep"), 0);
  EXPECT_EQ(Send("Wox0", "paus"), 0);
  EXPECT_NE(Messages().find("ID 'paus', meaning 'Pause'"), std::string::npos);
  // While a task runs they take effect.
  SoundOn = 1;
  EXPECT_EQ(Send("Wox0", "skip"), 0);
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_EQ(Send("Wox0", "fast"), 0);
  EXPECT_EQ(EventState, QUICK);
  EXPECT_EQ(Send("Wox0", "more"), 0);
  EXPECT_EQ(EventState, AGAIN);
  EXPECT_EQ(Send("Wox0", "cont"), 0);   // not paused: nothing
  EXPECT_EQ(EventState, AGAIN);
  SoundOn = 0;
  EventState = NO;
  // An unknown ID of the class is reported as not handled, unlike a known one with wrong data.
  EXPECT_EQ(Send("Wox0", "what"), plat::errAEEventNotHandled);
}

TEST_F(RemoteControlEvents, ScriptWindowPlayAndImproviseReportWhatFailed) {
  // Loading only fills the Script window, so a faulty line still gives 0; the failure shows when
  // 'dosc' runs it.
  EXPECT_EQ(Send("Wox0", "scri", "Produce itemz\r"), 0);
  EXPECT_EQ(Send("Wox0", "dosc"), kRemoteFailed);
  EXPECT_EQ(Send("Wox0", "scri", "Metronome 90 beats in 60 seconds\r"), 0);
  EXPECT_EQ(Send("Wox0", "dosc"), 0);
  EXPECT_NE(Messages().find("ID 'dosc'. Executing script…"), std::string::npos);
  responder.ExpectAlert("Grammar is empty!");
  EXPECT_EQ(Send("Wox0", "impr"), kRemoteFailed);   // no grammar to improvise from
  responder.ExpectQuestion("Play again", 1);
  EXPECT_EQ(Send("Wox0", "play", "C4 D4"), 0);
  EXPECT_NE(Messages().find("ID 'play'. Playing text score…"), std::string::npos);
  TakeFailures();
}

TEST_F(RemoteControlEvents, ARemoteQuitAsksAboutTheChangesAndKeepsWhatWasNotSaved) {
  std::snprintf(FileName[wData], kFileNameSize, "%s", "-da.tune");
  Print(wData, "C4\r");
  Dirty[wData] = 1;
  responder.ExpectQuestion("Save changes for “-da.tune”", 3);
  EXPECT_EQ(Send("aevt", "quit"), kRemoteCanceled);
  // A cancelled quit must leave EventState alone, or the session would end in spite of the user's
  // answer.
  EXPECT_NE(EventState, QUIT);
  responder.ExpectQuestion("Save changes for “-da.tune”", 2);
  EXPECT_EQ(Send("aevt", "quit"), 0);
  EXPECT_EQ(EventState, QUIT);
  EXPECT_TRUE(Dirty[wData]);   // told again at the end of the session
  EXPECT_NE(Messages().find("The changes to ‘-da.tune’ were not saved"), std::string::npos);
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
  // After a quit the events of the class do nothing.
  EXPECT_EQ(Send("Wox0", "data", "x"), 0);
  // The event was answered with 0, but its "x" never reached the window.
  EXPECT_EQ(WindowLines(wData), "C4\n");
  TakeFailures();
}

}  // namespace
