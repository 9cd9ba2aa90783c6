// The project reset: windows cleared in order after their save questions, files
// forgotten, every table released and every value back where start-up puts it.

#include <cstdio>
#include <sstream>
#include <string>

#include "core/constants.h"
#include "core/document_loaders.h"
#include "core/engine_state.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/project_reset.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation_stacks.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/homomorphisms.h"
#include "grammar/production.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "scripts/script_lines.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/virtual_driver_test.h"

namespace {

class ProjectReset : public VirtualDriverTest {
 protected:
  // A MIDI driver runs, as in a session that plays: real-time MIDI stays on only then.
  void SetUp() override {
    VirtualDriverTest::SetUp();
    StartDriver();
  }
  static std::string Text(int w) { return U8(WindowText(w)); }
  static void Name(int w, const char* name) { std::snprintf(FileName[w], sizeof FileName[w], "%s", name); }
  static void NothingChanged() {
    for (int& d : Dirty) d = 0;
  }

  // Every table and value that a reset gives back, one per line.
  static std::string Snapshot() {
    std::ostringstream s;
    auto null = [](const void* h) { return h == nullptr ? "null" : "made"; };
    auto table = [&](const char* name, const int* t, int n) {
      s << name << ":";
      for (int i = 0; i < n; ++i) s << ' ' << t[i];
      s << '\n';
    };
    s << "Gram " << Gram.number_gram << ' ' << null(Gram.p_subgram) << " MaxGram " << MaxGram << " MaxRul " << MaxRul
      << " truegrammar " << Gram.truegrammar << '\n';
    s << "GlossGram " << GlossGram.number_gram << ' ' << null(GlossGram.p_subgram) << '\n';
    s << "variables " << null(p_Var) << ' ' << null(p_VarStatus) << " Jvar " << Jvar << " MaxVar " << MaxVar << '\n';
    s << "flags " << null(p_Flagname) << ' ' << null(p_Flag) << " Jflag " << Jflag << " MaxFlag " << MaxFlag << '\n';
    s << "terminals " << null(p_Vok) << " Jvok " << Jvok << " homomorphisms " << null(p_Homo) << ' ' << null(p_Image)
      << ' ' << null(p_NoteImage) << " Jhomo " << Jhomo << '\n';
    s << "patterns " << null(p_Patt) << ' ' << null(p_Ppatt) << ' ' << null(p_Qpatt) << " Jpatt " << Jpatt << '\n';
    s << "script lines " << null(p_Script) << ' ' << Jscriptline << '\n';
    s << "constants " << null(p_StringConstant) << ' ' << null(p_NumberConstant) << '\n';
    s << "stacks " << null(p_MemGram) << ' ' << null(p_MemRul) << ' ' << null(p_MemPos) << ' ' << null(p_ItemStart)
      << ' ' << null(p_ItemEnd) << ' ' << null(p_LastStackIndex) << ' ' << null(p_ItemCopy) << " displays "
      << DisplayStackIndex << '\n';
    s << "prototypes " << PrototypeSlots() << " ObjectTry " << ObjectTry << " ObjectMode " << ObjectMode << '\n';
    s << "start-up item " << null(p_Initbuff) << " InitThere " << InitThere << " FirstTime " << FirstTime << '\n';
    table("ParamKey", ParamKey, kKParameterSlots);
    table("ParamControl", ParamControl, kKParameterSlots);
    table("VolumeControl", VolumeControl, kChannelSlots);
    table("PanoramicControl", PanoramicControl, kChannelSlots);
    table("PitchbendRange", PitchbendRange, kChannelSlots);
    table("PressRate", PressRate, kChannelSlots);
    table("PitchbendRate", PitchbendRate, kChannelSlots);
    table("ModulationRate", ModulationRate, kChannelSlots);
    table("VolumeRate", VolumeRate, kChannelSlots);
    table("PanoramicRate", PanoramicRate, kChannelSlots);
    s << "PlayTicks " << PlayTicks << " ResetTickFlag " << ResetTickFlag << " NotSaidKpress " << NotSaidKpress
      << " ToldAboutPianoRoll " << ToldAboutPianoRoll << " IgnoreUndefinedVariables " << IgnoreUndefinedVariables
      << '\n';
    s << "ItemNumber " << ItemNumber << " LastAction " << LastAction << " WillRandomize " << WillRandomize << '\n';
    s << "compiled " << CompiledGr << CompiledGl << CompiledAl << CompiledPt << CompiledIn << " loaded " << LoadedGl
      << LoadedIn << " VoksInGrammar " << VoksInGrammar << " N_err " << N_err << '\n';
    s << "tokens " << Token << ':';
    for (int i = 0; i < kTokenCount; ++i) s << ' ' << *(*p_Token)[i];
    s << '\n';
    s << "switches:";
    for (int* sw : RunSwitch) s << ' ' << *sw;
    s << '\n';
    for (int w = 0; w < WMAX; ++w)
      if (FileName[w][0] != '\0') s << "file " << w << ' ' << FileName[w] << '\n';
    return s.str();
  }

  // A project with something in every table the reset releases.
  void MakeProject() {
    TEH[wAlphabet]->SetText("mirror\ra --> b\rc\r");
    TEH[wGrammar]->SetText(MR("-ho.x\r-gl.x\r-se.x\r<K2=4> S --> /f=2/ X t1 Y\r<K3=1> X --> a b\rTIMEPATTERNS:\rt1 = 1/2\r"));
    TEH[wGlossary]->SetText("Define Y c\r");
    LoadedGl = 1;
    responder.ExpectAlert("Since time-patterns are used you might want to use smooth time");
    ASSERT_EQ(CompileCheck(), OK) << Text(wTrace);
    ASSERT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
    char number[] = "3.5";
    char name[] = "speed";
    ASSERT_GE(FixNumberConstant(number), 0);
    ASSERT_GE(FixStringConstant(name), 0);
    p_Initbuff = GiveSpaceFor<int32_t>(2);
    (*p_Initbuff)[0] = (*p_Initbuff)[1] = -1;
    Name(wGrammar, "-gr.x");
    Name(wAlphabet, "-ho.x");
    Name(wGlossary, "-gl.x");
    Name(wSettings, "-se.x");
    Name(wTimeBase, "-tb.x");
    PlayTicks = 1;
    ResetTickFlag = 0;
    NotSaidKpress = 0;
    ToldAboutPianoRoll = 1;
    IgnoreUndefinedVariables = 1;
    ParamKey[5] = 60;
    ParamControl[7] = 11;
    VolumeControl[3] = 11;
    PanoramicControl[16] = 12;
    PitchbendRange[1] = 200;
    PressRate[0] = PitchbendRate[2] = ModulationRate[4] = VolumeRate[8] = PanoramicRate[16] = 5;
    ItemNumber = 3;
    LastAction = kTyping;
    WillRandomize = 1;
    Token = 1;
    MystrcpyStringToHandle(&(*p_Token)[4], "do");
    Improvize = 1;
    OutMIDI = 0;
    NothingChanged();
  }
};

TEST_F(ProjectReset, ANewProjectHasEveryTableAsAFreshStartLeavesIt) {
  const std::string fresh = Snapshot();
  MakeProject();
  if (HasFatalFailure()) return;
  ASSERT_NE(Snapshot(), fresh);
  EXPECT_EQ(ResetProject(1), OK);
  EXPECT_EQ(Snapshot(), fresh);
  // The default texts of a new project; the Data window is the user's.
  EXPECT_EQ(Text(wStartString), "S\r");
  EXPECT_EQ(Text(wGrammar).rfind("-ho.<alphabet>\r", 0), 0u);
  EXPECT_EQ(Text(wAlphabet).rfind("-mi.<sound-object file>\r", 0), 0u);
  EXPECT_EQ(Text(wGlossary).rfind("QM2 script\r", 0), 0u);
  EXPECT_EQ(Text(wInteraction).rfind("QM2 script\r", 0), 0u);
  // The start-up settings were looked for; none is there, so the defaults stand.
  EXPECT_EQ(Text(wMessage), "Can't find ‘-se.startup’ setting file...");
  // A project reset twice is reset as well.
  EXPECT_EQ(ResetProject(1), OK);
  EXPECT_EQ(Snapshot(), fresh);
}

TEST_F(ProjectReset, ClearingOnlyLeavesEmptyWindowsAndTheDataItsFile) {
  MakeProject();
  if (HasFatalFailure()) return;
  TEH[wData]->SetText(MR("-ho.x\r-gl.x\r-se.x\ra b c\r"));
  Name(wData, "song.qmda");
  Name(wScript, "+sc.go");
  TEH[wTrace]->SetText("trace");
  EXPECT_EQ(ResetProject(0), OK);
  for (const int w : {wGrammar, wAlphabet, wGlossary, wInteraction}) EXPECT_EQ(Text(w), "") << w;
  EXPECT_EQ(Text(wStartString), "S\r");
  // The data keeps its name, without the lines that named the other documents.
  EXPECT_EQ(Text(wData), "a b c\r");
  EXPECT_EQ(FileName[wData], std::string("song.qmda"));
  EXPECT_EQ(FileName[wScript], std::string("+sc.go"));
  for (const int w : {wGrammar, wAlphabet, wGlossary, wSettings, wTimeBase}) EXPECT_EQ(FileName[w][0], '\0') << w;
  // Clearing only keeps the switches as they are.
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(Gram.p_subgram, nullptr);
}

TEST_F(ProjectReset, ACancelledSaveQuestionStopsWhereItIs) {
  MakeProject();
  if (HasFatalFailure()) return;
  Token = 0;   // the save question of the alphabet takes up its keyboard first
  Dirty[wAlphabet] = 1;
  responder.ExpectQuestion("Save changes for “-ho.x”", 3);   // Cancel
  EXPECT_EQ(ResetProject(1), ABORT);
  // The grammar was cleared before the question; nothing after it changed.
  EXPECT_EQ(Text(wGrammar).rfind("-ho.<alphabet>\r", 0), 0u);
  EXPECT_EQ(Text(wAlphabet), "mirror\ra --> b\rc\r");
  EXPECT_EQ(Dirty[wAlphabet], 1);
  EXPECT_NE(Gram.p_subgram, nullptr);
  EXPECT_NE(p_Vok, nullptr);
  EXPECT_EQ(FileName[wAlphabet], std::string("-ho.x"));
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(ItemNumber, 3);
}

TEST_F(ProjectReset, AReleaseThatFailsCanBeTriedAgain) {
  const std::string fresh = Snapshot();
  MakeProject();
  if (HasFatalFailure()) return;
  // A glossary table too small for its subgrammar: its release fails.
  MyDisposeHandle(&GlossGram.p_subgram);
  GlossGram.p_subgram = GiveSpaceFor<SubgramRec>(1);
  (*GlossGram.p_subgram)[0] = SubgramRec{};
  GlossGram.number_gram = 1;
  EXPECT_EQ(ResetProject(1), 0);
  // What was released before it stays released, and the damaged table is gone.
  EXPECT_EQ(Gram.p_subgram, nullptr);
  EXPECT_EQ(p_Var, nullptr);
  EXPECT_EQ(GlossGram.p_subgram, nullptr);
  // The releases after it did not run.
  EXPECT_NE(p_Script, nullptr);
  EXPECT_NE(p_NumberConstant, nullptr);
  EXPECT_EQ(ItemNumber, 3);
  // The reset tried again completes.
  EXPECT_EQ(ResetProject(1), OK);
  EXPECT_EQ(Snapshot(), fresh);
}

}  // namespace
