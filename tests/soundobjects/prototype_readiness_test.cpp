#include <string>

#include "app/window_activation.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "platform/responder.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

class PrototypeReadiness : public PrototypeTest {
 protected:
  void ExpectCancelledOpen() {
    plat::Reply cancel;
    cancel.cancelled = true;
    responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  }
};

constexpr const char* kLoadQuestion =
    "Since MIDI, MIDI file, or Csound output is active, you may need to load an object prototypes file. Would you "
    "like to do so";

TEST_F(PrototypeReadiness, BeforeAPerformanceThePrototypesAreTriedOnce) {
  CompileTerminals();
  ASSERT_EQ(PrototypeSlots(), 2);
  // No performance output: nothing to try.
  OutMIDI = OutCsound = WriteMIDIfile = 0;
  EXPECT_EQ(CheckLoadedPrototypes(), OK);
  EXPECT_EQ(ObjectTry, 0);
  EXPECT_EQ(PrototypeSlots(), 2);

  // MIDI output: the store is sized for the terminals; no item needs them yet.
  OutMIDI = 1;
  EXPECT_EQ(CheckLoadedPrototypes(), OK);
  EXPECT_EQ(ObjectTry, 1);
  EXPECT_EQ(PrototypeSlots(), Jvok);
  EXPECT_EQ((*p_OkRelocate)[a], 1);   // reset values
  // Tried once: the next check changes nothing.
  (*p_Dur)[a] = 123;
  EXPECT_EQ(CheckLoadedPrototypes(), OK);
  EXPECT_EQ((*p_Dur)[a], 123);
}

TEST_F(PrototypeReadiness, AnItemThatNeedsPrototypesAsksForTheDocument) {
  CompileTerminals();
  const struct {
    int item;   // Yes, No, Cancel
    int result;
  } answers[] = {{2, OK}, {1, ABORT}, {3, ABORT}};   // Yes: the open dialog is cancelled
  for (const auto& k : answers) {
    ObjectTry = ObjectMode = 0;
    NeedAlphabet = 1;
    iProto = 3;
    responder.ExpectQuestion(kLoadQuestion, k.item);
    if (k.item == 1) ExpectCancelledOpen();
    EXPECT_EQ(CheckLoadedPrototypes(), k.result) << k.item;
    EXPECT_EQ(ObjectTry, 1);
    EXPECT_EQ(ObjectMode, 0);
    EXPECT_EQ(iProto, 0);
    EXPECT_EQ(PrototypeSlots(), Jvok);
  }
  // A prototypes document the alphabet names is loaded without a question; one not
  // found is looked for with the user, who cancels here.
  ObjectTry = 0;
  std::snprintf(FileName[wPrototypes], sizeof FileName[wPrototypes], "-mi.demo");
  ExpectCancelledOpen();
  EXPECT_EQ(CheckLoadedPrototypes(), ABORT);
  EXPECT_EQ(FileName[wPrototypes], std::string());
}

TEST_F(PrototypeReadiness, TheEditorNeedsAnAlphabetAndAStoreForIt) {
  // The alphabet compiled since the prototypes were released: the store gets its slots back.
  MakePrototypes();
  ASSERT_EQ(ReleaseObjectPrototypes(), OK);
  ASSERT_EQ(PrototypeSlots(), 2);
  iProto = 0;
  EXPECT_EQ(CheckiProto(), 1);
  EXPECT_EQ(iProto, 2);
  EXPECT_GE(PrototypeSlots(), Jvok);
  EXPECT_EQ((*p_Resolution)[iProto], 1);
  iProto = 4;
  EXPECT_EQ(CheckiProto(), 1);
  EXPECT_EQ(iProto, 4);
}

TEST_F(PrototypeReadiness, TheEditorCreatesEmptyPrototypesWhenNoneIsLoaded) {
  // An alphabet written but not compiled yet, with a grammar that uses it.
  SetText(wAlphabet, "a b c\r");
  SetText(wGrammar, "S --> a b c\r");
  CompiledAl = 0;
  ASSERT_LE(Jvok, 2);
  responder.ExpectQuestion("Load a ‘-mi’ sound-object prototype file", 1);   // No, the default
  EXPECT_EQ(CheckiProto(), 1) << Trace();
  EXPECT_EQ(Jvok, 5);
  EXPECT_EQ(PrototypeSlots(), Jvok);
  EXPECT_EQ(NeedAlphabet + ObjectTry + ObjectMode, 3);
  EXPECT_EQ(iProto, 2);
}

TEST_F(PrototypeReadiness, TheEditorWithoutAlphabet) {
  SetText(wGrammar, "S --> A\rA --> S\r");
  responder.ExpectAlert("Before designing prototypes you must load or create an alphabet");
  EXPECT_EQ(CheckiProto(), 0);
  EXPECT_LE(Jvok, 2);
  EXPECT_EQ(iProto, 0);
  EXPECT_EQ(NeedAlphabet, 1);
  EXPECT_EQ(Nw, wAlphabet);
}

TEST_F(PrototypeReadiness, TheEditorRefusesWhenTheProjectDoesNotCompile) {
  SetText(wAlphabet, "a b c\r");
  SetText(wGrammar, "S --> A\rA a\r");
  iProto = 7;
  EXPECT_EQ(CheckiProto(), 0);
  EXPECT_EQ(iProto, 0);
}

TEST_F(PrototypeReadiness, ThePrototypesCommandLoadsThePrototypesOfTheAlphabet) {
  SetText(wAlphabet, "a b c\r");
  SetText(wGrammar, "S --> a b c\r");
  ExpectCancelledOpen();
  EXPECT_EQ(CheckPrototypes(), 0) << Trace();
  EXPECT_EQ(NeedAlphabet, 1);
  EXPECT_EQ(iProto, 0);
  EXPECT_EQ(Created[wPrototypes] + Dirty[wPrototypes], 0);
}

TEST_F(PrototypeReadiness, ScoreTextOnItsPage) {
  MakePrototypes();
  (*pp_CsoundScoreText)[b] = Text("i1 0 1\r");
  Dirty[wPrototypes] = 1;
  SetText(wPrototypes7, "old");
  EXPECT_EQ(SetCsoundScore(b), 1);
  EXPECT_EQ(U8(WindowText(wPrototypes7)), "i1 0 1\r");
  EXPECT_EQ(Dirty[wPrototypes7], 0);
  EXPECT_EQ(Dirty[wPrototypes], 1);
  EXPECT_EQ(SetCsoundScore(Jvok), 1);
  EXPECT_EQ(U8(WindowText(wPrototypes7)), "i1 0 1\r");

  // Compiling every prototype in use marks the ones with a score text as scores.
  ObjectMode = 1;
  ASSERT_EQ(CompileCsoundObjects(), 1);
  EXPECT_EQ((*p_Type)[b] & kCsoundScoreKind, kCsoundScoreKind);
  EXPECT_EQ((*p_Type)[a] & kCsoundScoreKind, 0);
  EXPECT_EQ(CompiledCsObjects, 1);
}

}  // namespace
