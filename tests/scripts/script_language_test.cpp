// The script language: the instruction table read from the resource file, the line
// parser and its typed arguments, and the runs and checks of scripts.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "platform/remote_events.h"
#include "platform/remote_framing.h"
#include "platform/remote_socket.h"
#include "platform/resources.h"
#include "scripts/do_script.h"
#include "scripts/execution.h"
#include "scripts/script_arguments.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"
#include "scripts/timed_wait.h"
#include "tests/scripts/script_line_runner.h"
#include "tests/support/golden.h"
#include "tests/support/qm_test.h"

namespace {

const std::string kHeader = "// Quelmor version QM2.9.8\r// Script file saved as 'x'.\r";

class ScriptLanguage : public QmTest {
 protected:
  void Put(const std::string& name, const std::string& macroman) const {
    std::ofstream(sandbox + "/work/" + name, std::ios::binary) << macroman;
  }
  std::string Read(const std::string& name) const { return Slurp(sandbox + "/work/" + name); }
  static std::string Trace() { return U8(WindowText(wTrace)); }
  static ReturnCode Line(const std::string& utf8, int window = wScript, int mode = kRunLine) {
    return RunScriptLineText(utf8, window, mode);
  }
  static ReturnCode RunFile(const char* name, int check = 0) {
    FileNameBuffer file;
    std::snprintf(file, sizeof file, "%s", name);
    int changed = 0;
    return RunScriptOnDisk(check, file, &changed);
  }
};

// How each argument of n was read, as the parse table shows it.
std::string Arguments(int n) {
  std::ostringstream out;
  for (int i = 0; i < ScriptArgCount(n); ++i) {
    out << (i == 0 ? " " : ", ");
    switch (ScriptArgKindOf(n, i)) {
      case ScriptArgKind::Real: out << ArgReal(i); break;
      case ScriptArgKind::Text: out << '"' << U8(ArgText(i)) << '"'; break;
      case ScriptArgKind::AEclass: case ScriptArgKind::AEID: case ScriptArgKind::Signature:
        out << "'" << ArgText(i) << "'=" << (*ScriptLine.argcode)[i];
        break;
      case ScriptArgKind::Variable: out << "(variable)"; break;
      default: out << ArgInt(i); break;
    }
  }
  return out.str();
}

TEST_F(ScriptLanguage, TheTableHoldsEveryInstruction) {
  ASSERT_EQ(MaxScriptInstructions, kScriptInstructionCount);
  std::set<int> numbers;
  for (int i = 0; i < MaxScriptInstructions; ++i) numbers.insert((*h_ScriptIndex)[i]);
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kScriptInstructionCount));
  for (int n = 0; n < kScriptInstructionCount; ++n) EXPECT_STRNE(FirstPhrase(n), "") << n;
  // The phrases that other parts of the system name.
  EXPECT_STREQ(FirstPhrase(kScriptHeaderInstruction), "QM2 script");
  EXPECT_STREQ(FirstPhrase(kGlossaryDefinitionInstruction), "Define");
  EXPECT_STREQ(FirstPhrase(188), "IN Mute ON");
  EXPECT_STREQ(FirstPhrase(189), "IN Mute OFF");
  // Template shapes: phrases around arguments, an empty phrase between two arguments,
  // a template that ends with an argument.
  EXPECT_EQ((*h_Script)[45].nargs, 2);
  EXPECT_EQ((*h_Script)[45].nphrases, 3);
  EXPECT_STREQ(ScriptPhrase(45, 1), "beats in");
  EXPECT_EQ((*h_Script)[151].nphrases, 3);
  EXPECT_STREQ(ScriptPhrase(151, 1), "");
  EXPECT_EQ((*h_Script)[14].nargs, 1);
  EXPECT_EQ((*h_Script)[14].nphrases, 1);
  EXPECT_EQ(MaxScriptArgs, 7);
  EXPECT_EQ(HandleCount(ScriptLine.argint), 8);
}

// A line names the lowest instruction whose first phrase begins it: no first phrase
// may be begun by a lower one (followed by a blank or a digit, or ending in
// punctuation), or its instruction could never be named.
TEST_F(ScriptLanguage, NoFirstPhraseIsShadowedByALowerOne) {
  for (int n = 0; n < kScriptInstructionCount; ++n) {
    std::string text;
    const std::string line = std::string(FirstPhrase(n)) + (ScriptArgCount(n) > 0 ? " 1" : "");
    const int found = ParseScriptLine(line.c_str(), wInteraction, &text);
    EXPECT_EQ(found, n) << line << " names " << found << " (" << (found >= 0 ? FirstPhrase(found) : "") << ")";
  }
}

// The templates that are menu commands are those commands' item texts, so that a
// recorded line runs the command again; no other template equals a menu item's text.
TEST_F(ScriptLanguage, TemplatesOfMenuCommandsAreTheirItemTexts) {
  const struct {
    int n;
    int16_t menu;
    int item;
  } pairs[] = {{4, 129, 1},   {8, 129, 25},  {9, 132, 1},   {10, 132, 2},  {11, 132, 4},
               {61, 130, 3},  {62, 130, 4},  {63, 130, 5},  {64, 130, 6},  {1, 134, 13},
               {2, 134, 14},  {88, 134, 15}, {3, 134, 16},  {174, 132, 17}, {175, 132, 18}};
  std::set<int> paired;
  for (const auto& p : pairs) {
    const plat::MenuResource* menu = plat::GetMenuResource(p.menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FirstPhrase(p.n), menu->items[static_cast<std::size_t>(p.item - 1)].text) << p.n;
    EXPECT_EQ(ScriptArgCount(p.n), 0) << p.n;
    paired.insert(p.n);
  }
  for (int n = 0; n < kScriptInstructionCount; ++n) {
    if (paired.count(n) || ScriptArgCount(n) > 0) continue;
    std::string text;
    EXPECT_NE(ParseScriptLine(FirstPhrase(n), wScript, &text), kMenuItemLine) << FirstPhrase(n);
  }
}

// The lines of the parse table and how each reads: its instruction and arguments, or
// the refusal with its message.
TEST_F(ScriptLanguage, TheParseTable) {
  const char* lines[] = {
      "",
      "   ",
      "[only a label]",
      "[unclosed label",
      "-- a comment line",
      "Produce items",
      "Produce items ",
      "[a label] Produce items -- and a comment",
      "Produce items now",
      "Produce itemz",
      "Waitress",
      "Wait 500 ms",
      "Wait500 ms",
      "wait 20 MS",
      "Wait ms",
      "Wait -5 ms",
      "Wait for C4 channel 2",
      "Wait for \"two words\" -- a comment: a wait runs to the end of its line",
      "Type He said \"yes\" -- and more",
      "Activate window \"Start string\" -- a quoted name",
      "Activate window \"Start string",
      "Activate window Data extra words",
      "MIDI controller 7 value 100 channel 1",
      "MIDI controller 7 value 128 channel 1",
      "MIDI controller 7 value 100 channel 17",
      "MIDI controller 7 value 100 channel",
      "MIDI controller 7 100 channel 1",
      "MIDI switch on 64 channel 2",
      "MIDI switch on 63 channel 2",
      "MIDI mono on 16 channels channel 3",
      "MIDI mono on 17 channels channel 3",
      "MIDI program 128",
      "MIDI program 129",
      "Random seed 12",
      "Random seed -12",
      "Wait for event -- a single key",
      "IN Tempo controller 7 channel 1 range 2.5",
      "IN Tempo controller 7 channel 1 range -1",
      "IN Tempo controller 7 channel 1 range x",
      "IN Start play C4 channel 1",
      "IN Start play H4 channel 1",
      "IN Start play C 4 channel 1",
      "IN Parameter key K127 C4 channel 1",
      "IN Parameter key K128 C4 channel 1",
      "IN Parameter key K0 C4 channel 1",
      "IN Parameter key 3 C4 channel 1",
      "IN Parameter controller K3 7 channel 16",
      "IN Synchro tag W64 D4 channel 1",
      "IN Synchro tag W65 D4 channel 1",
      "IN Synchro tag 5 D4 channel 1",
      "Define X a b",
      "Define |long name| c",
      "Define x a",
      "Define X",
      "Glossary definition |open c",
      "Send Apple event class 'aevt' ID 'quit' to 'QMus'",
      "Send Apple event class 'aev' ID 'quit' to 'QMus'",
      "Send Apple event class 'aevt' ID 'qui",
      "Await Apple event class 'Wox0' ID 'play'",
      "IN Script on key C4 channel 1 run Produce items",
      "IN Script on key C4 channel 1 run MIDI channel 3",
      "IN Script on key C4 channel 1 run Nonsense",
      "Play C4 D4 -- E4",
      "Play \"C4 -- D4\"",
      "Metronome 120 beats in 60 seconds",
      "Metronome 120 in 60 seconds",
      "Graphic scale 1 / 20",
      "QM2 script",
      "IN Adjust tempo 1/2 key C3 to 2 / 1 key C5 channel 1",
  };
  NoteConvention = ENGLISH;
  std::ostringstream table;
  for (const char* utf8 : lines) {
    const std::string macroman = MR(utf8);
    std::string text;
    const int n = ParseScriptLine(macroman.c_str(), wScript, &text);
    table << "'" << utf8 << "' => ";
    if (n == kEmptyLine) {
      table << "nothing to do\n";
      continue;
    }
    if (n == kMenuItemLine) {
      table << "the menu command '" << U8(text) << "'\n";
      continue;
    }
    if (n == kNoInstruction) {
      table << "no instruction\n";
      continue;
    }
    TEH[wTrace]->SetText("");
    const int r = GetScriptArguments(n, text.c_str(), 0);
    table << "#" << n << " (" << U8(FirstPhrase(n)) << ")";
    if (r == 1) {
      table << Arguments(n) << "\n";
    } else {
      std::string message = Trace();
      for (char& c : message)
        if (c == '\r') c = '|';
      table << " refused " << r << (message.empty() ? "" : ": " + message) << "\n";
    }
  }
  ExpectGolden(table.str(), "scripts/parse-table.txt");
}

TEST_F(ScriptLanguage, LinesRunOrAreRefusedWithTheAbortLine) {
  EXPECT_EQ(Line("[a label]"), OK);
  EXPECT_EQ(Line("Produce itemz"), ABORT);
  EXPECT_EQ(Trace(), ">>> Script aborted on: Produce itemz\r");
  EXPECT_EQ(U8(LastScriptLineFailure()), "no script instruction or menu command begins it");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Line("MIDI channel 0"), ABORT);
  EXPECT_EQ(Trace(), "\rNumber out of range [1..16]\r>>> Script aborted on: MIDI channel 0\r");
  EXPECT_EQ(U8(LastScriptLineFailure()), "Number out of range [1..16]");
  // A binding of the Interaction window is made.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Line("IN Derive further C4 channel 1", wInteraction), OK);
  EXPECT_EQ(Trace(), "");
  // Checked, it is fine.
  EXPECT_EQ(Line("IN Derive further C4 channel 1", wInteraction, kCheckLine), OK);
  TEH[wTrace]->SetText("");
  // The ticks of the item being played start again from the next object.
  ResetTickInItemFlag = 0;
  EXPECT_EQ(Line("Reset ticks in item"), OK);
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(ResetTickInItemFlag, 1);
  // The end of a script passes through; a menu command's line, checked, is OK.
  EXPECT_EQ(Line("End of script"), FINISH);
  EXPECT_EQ(Line("Quit", wScript, kCheckLine), OK);
  // As an instruction, a menu command's template is no instruction: in the Glossary
  // window no command runs.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Line("Produce items", wGlossary), ABORT);
}

TEST_F(ScriptLanguage, WindowsSettingsAndConventions) {
  EXPECT_EQ(Line("Improvize on"), OK);
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(Line("Improvize off"), OK);
  EXPECT_EQ(Improvize, 0);
  EXPECT_EQ(Line("Metronome 90 beats in 60 seconds"), OK);
  EXPECT_EQ(Qclock / Pclock, 1.5);
  EXPECT_EQ(Line("MIDI set-up time 2000 ms"), OK);
  EXPECT_EQ(SetUpTime, 2000);
  EXPECT_EQ(Line("MIDI set-up time -1 ms"), ABORT);
  EXPECT_NE(Trace().find("Incorrect MIDI set-up time.  (Range 0..2000)\r"), std::string::npos);
  EXPECT_EQ(SetUpTime, 2000);
  // The note convention is allowed in the Interaction window; a switch is not.
  EXPECT_EQ(Line("French note convention", wInteraction), OK);
  EXPECT_EQ(NoteConvention, FRENCH);
  EXPECT_EQ(Line("Improvize on", wInteraction), ABORT);
  EXPECT_EQ(Improvize, 0);
  // Window names: the first whose name begins the argument, case aside.
  EXPECT_EQ(Line("Activate window data"), OK);
  EXPECT_EQ(Nw, wData);
  EXPECT_EQ(ScriptW, wData);
  EXPECT_EQ(Line("Output window \"Start string\""), OK);
  EXPECT_EQ(OutputWindow, wStartString);
  EXPECT_EQ(Line("Activate window Dat"), ABORT);
  EXPECT_NE(Trace().find("No window is named ‘Dat’"), std::string::npos);
  EXPECT_EQ(QMGetWindowIndex("Graphic settings", 0), wGraphic);
  EXPECT_EQ(QMGetWindowIndex("x time base", 2), wTimeBase);
  // Typing and selection in the script's window.
  TEH[wData]->SetText("");
  EXPECT_EQ(Line("Type C4 D4"), OK);
  EXPECT_EQ(Line("Type <return>"), OK);
  EXPECT_EQ(U8(WindowText(wData)), "C4 D4\r");
  EXPECT_EQ(Line("Selection start 99"), ABORT);
  EXPECT_NE(Trace().find("Selection start value ‘99’ is out of bounds.\r"), std::string::npos);
  EXPECT_EQ(Line("Activate window Graphic"), OK);
  EXPECT_EQ(Line("Type x"), ABORT);
  EXPECT_NE(Trace().find("Can't type to non-text window.\r"), std::string::npos);
}

TEST_F(ScriptLanguage, AScriptWindowRunRestoresTheConventionAndBindsEachKeyOnce) {
  TEH[wScript]->SetText(MR("QM2 script\rFrench note convention\rImprovize on\r"));
  NoteConvention = ENGLISH;
  EXPECT_EQ(RunScript(wScript, 1), OK);
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(NoteConvention, ENGLISH);
  EXPECT_EQ(ScriptExecOn, 0);
  // The Interaction window binds each key once per run.
  TEH[wInteraction]->SetText(MR("IN Synchro tag W1 C4 channel 1\rIN Synchro tag W2 C4 channel 1\r"));
  TEH[wTrace]->SetText("");
  EXPECT_EQ(RunScript(wInteraction, 1), ABORT);
  EXPECT_EQ(WaitKey[1], 60);
  EXPECT_EQ(WaitKey[2], -1);
  EXPECT_NE(Trace().find("Key ‘C4 channel 1’ is already used.\r"), std::string::npos) << Trace();
  // Without the tables of a run, the same binding is accepted.
  EXPECT_EQ(Line("IN Synchro tag W2 C4 channel 1", wScript), OK);
  EXPECT_EQ(WaitKey[2], 60);
  // A script already running is not run again.
  ScriptExecOn = 1;
  TEH[wScript]->SetText(MR("Improvize off\r"));
  EXPECT_EQ(RunScript(wScript, 1), OK);
  EXPECT_EQ(Improvize, 1);
  ScriptExecOn = 0;
}

TEST_F(ScriptLanguage, AFileThatFailsFailsItsRun) {
  Put("s1", kHeader + "Improvize on\rProduce itemz\rImprovize off\r");
  EXPECT_EQ(RunFile("s1"), ABORT);
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(Trace(), ">>> Script aborted on: Produce itemz\r\rInterrupted script ‘s1’\r\r");
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("script ‘s1’, line 4: ‘Produce itemz’: no script instruction "
                                                         "or menu command begins it")});
  EXPECT_EQ(ScriptExecOn, 0);
  EXPECT_EQ(NrStrings, 0);
  // No header: nothing runs, and it is told.
  Put("s2", "Improvize off\r");
  EXPECT_EQ(RunFile("s2"), ABORT);
  EXPECT_EQ(Improvize, 1);
  EXPECT_EQ(TakeFailures().size(), 1u);
  // The end of the script ends it well.
  Put("s3", kHeader + "End of script\rImprovize off\r");
  EXPECT_EQ(RunFile("s3"), OK);
  EXPECT_EQ(Improvize, 1);
  // A script that runs itself, directly or through another, is refused.
  Put("s4", kHeader + "Run script s5\r");
  Put("s5", kHeader + "Improvize off\rRun script s4\r");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(RunFile("s4"), ABORT);
  EXPECT_EQ(Improvize, 0);
  EXPECT_NE(Trace().find("Script ‘s4’ is already running. Can't restart it\r"), std::string::npos) << Trace();
  TakeFailures();
  // Run twice one after the other, a script is no longer running the second time.
  Put("s6", kHeader + "Run script s3\rRun script s3\r");
  EXPECT_EQ(RunFile("s6"), OK);
  // A name that is no leaf name, or too long, is refused on every path.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(Line("Run script ../s3"), ABORT);
  EXPECT_EQ(Line("Load file -gr.a_name_of_more_than_thirty_one_chars"), ABORT);
  EXPECT_EQ(Line("New MIDI file dir/x.mid"), ABORT);
  EXPECT_NE(Trace().find("Filename ‘-gr.a_name_of_more_than_thirty_one_chars’ is too long. You should check the script."),
            std::string::npos);
  EXPECT_NE(Trace().find("‘../s3’ is not a plain file name"), std::string::npos);
}

TEST_F(ScriptLanguage, ACheckTellsEveryWrongLineAndRewritesNothingFromTheTrace) {
  const std::string text = kHeader + "Produce itemz\r// a comment\rWait 10 ms\rMIDI channel 99\rLoad file -da.here\r";
  Put("c1", text);
  Put("-da.here", "C4\r");
  EXPECT_EQ(RunFile("c1", 1), ABORT);
  EXPECT_EQ(Trace(), ">>> Script aborted on: Produce itemz\r\rNumber out of range [1..16]\r>>> Script aborted on: "
                     "MIDI channel 99\r");
  EXPECT_EQ(Read("c1"), text);
  // A check without failure leaves the file alone and says "Errors: 0".
  Put("c2", kHeader + "Wait 10 ms\rLoad file -da.here\r");
  EXPECT_EQ(RunFile("c2", 1), OK);
  EXPECT_EQ(U8(WindowText(wMessage)), "Errors: 0");
  EXPECT_EQ(Trace(), "");
}

TEST_F(ScriptLanguage, AWindowIsPrintedIntoTheFileChosenAndCleared) {
  TEH[wData]->SetText(MR("C4 D4\rE4\r"));
  plat::Reply file;
  file.path = sandbox + "/work/notes.txt";
  responder.Expect(plat::PromptKind::SaveFile, "", file);
  EXPECT_EQ(Line("Print window Data"), OK);
  EXPECT_EQ(Nw, wData);
  EXPECT_EQ(ScriptW, wData);
  EXPECT_EQ(Read("notes.txt"), "C4 D4\nE4\n");
  EXPECT_EQ(Line("Clear window Data"), OK);
  EXPECT_EQ(U8(WindowText(wData)), "");
  // Checked, neither touches anything; a name that is no window's is refused.
  TEH[wData]->SetText(MR("F4\r"));
  EXPECT_EQ(Line("Clear window Data", wScript, kCheckLine), OK);
  EXPECT_EQ(Line("Print window Data", wScript, kCheckLine), OK);
  EXPECT_EQ(U8(WindowText(wData)), "F4\r");
  EXPECT_EQ(Line("Clear window Nowhere"), ABORT);
  EXPECT_NE(Trace().find("No window is named ‘Nowhere’"), std::string::npos);
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
}

TEST_F(ScriptLanguage, ARemoteEventGoesToTheUsersSessionOrIsToldUnreachable) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", (sandbox + "/tmp").c_str(), 1);
  {
    plat::RemoteServer session([](const std::string&) {});
    std::string why;
    ASSERT_TRUE(session.Open(&why)) << why;
    EXPECT_EQ(Line("Send Apple event class 'Wox0' ID 'beep' to 'Wox0'"), OK);
    std::vector<plat::HighLevel> got;
    for (int k = 0; k < 50 && got.empty(); ++k)
      session.Serve(10, [&got](const plat::HighLevel& e) {
        got.push_back(e);
        return plat::RemoteReply{};
      });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].eventClass, plat::FourCharCode("Wox0"));
    EXPECT_EQ(got[0].eventId, plat::FourCharCode("beep"));
  }
  // No session listens, and another application's signature has no transport: each
  // is told, and fails the line while synchronisation waits are honoured.
  for (const char* line : {"Send Apple event class 'Wox0' ID 'beep' to 'Wox0'",
                           "Send low-priority Apple event class 'aevt' ID 'quit' to 'ABCD'"}) {
    TEH[wTrace]->SetText("");
    OkWait = 1;
    EXPECT_EQ(Line(line), ABORT) << line;
    EXPECT_NE(Trace().find("couldn't reach application"), std::string::npos) << Trace();
    OkWait = 0;
    EXPECT_EQ(Line(line), OK) << line;
  }
  EXPECT_NE(Trace().find("\rApple Event class 'aevt' ID 'quit' couldn't reach application 'ABCD'…\r"),
            std::string::npos)
      << Trace();
  if (old != nullptr) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ScriptLanguage, WaitsGoOnTheProgramsClock) {
  // A wait of a script moves the virtual clock by its time.
  const uint64_t before = plat::Microseconds();
  EXPECT_EQ(Line("Wait 500 ms"), OK);
  EXPECT_EQ(plat::Microseconds() - before, 500000u);
  // The timed wait: armed while a script runs, over once its time has passed.
  ++ScriptExecOn;
  EXPECT_EQ(Line("Time limit 1000 ms"), OK);
  EXPECT_EQ(CountOn, 1);
  EXPECT_EQ(CheckEndOfWait(), OK);
  plat::AdvanceClock(900000);
  EXPECT_EQ(CheckEndOfWait(), OK);
  plat::AdvanceClock(200000);
  EXPECT_EQ(CheckEndOfWait(), ABORT);
  // A second wait while the counter runs changes nothing.
  const uint32_t end = WaitEndDate;
  EXPECT_EQ(InitWait(5000), OK);
  EXPECT_EQ(WaitEndDate, end);
  EndScript();
  EXPECT_EQ(CheckEndOfWait(), OK);
}

}  // namespace
