// The instructions of the script language, each run as a line of a window: what it
// changed (a setting, a window's text, a file, a MIDI message sent) and the exact
// Trace text of a refusal; then the waits, each ended by what it awaits.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/interaction_tables.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "midi/interaction.h"
#include "midi/midi_listener.h"
#include "midi/note_names.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/remote_events.h"
#include "platform/remote_framing.h"
#include "platform/remote_socket.h"
#include "scripts/do_script.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "soundobjects/midi_file_writer.h"
#include "tests/midi/midi_fixture.h"
#include "tests/scripts/script_line_runner.h"

namespace {

class ScriptInstructionSet : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    keyboard_ = plat::vmidi::AddSource("Keyboard");
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    OutMIDI = 1;
    NoteConvention = ENGLISH;
  }
  void Put(const std::string& name, const std::string& macroman) const {
    std::ofstream(sandbox + "/work/" + name, std::ios::binary) << macroman;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }
  // The bytes sent since the last look, one message a line.
  static std::string Sent() {
    std::string out;
    for (const std::string& line : SentLines()) out += line.substr(line.find(':') + 2) + "\n";
    plat::vmidi::ClearSent();
    return out;
  }
  void Play(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::vmidi::InjectInput(keyboard_, bytes, 0));
    plat::vmidi::WaitForInput();
  }
  plat::MIDIEndpointRef keyboard_ = 0;
};

std::string Num(double x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

// One line of the table: run in its window, its result, what it changed as the probe
// shows it, and the Trace window's text after it.
struct Row {
  const char* line;
  int window;
  ReturnCode result;
  std::function<std::string()> probe;
  const char* shows;
  const char* trace;
};

TEST_F(ScriptInstructionSet, EachLineChangesWhatItNamesOrIsRefusedWithItsText) {
  Put("-da.notes", "C4 D4\r");
  TEH[wData]->SetText(MR("kept\r"));
  const std::string tooLong = "-gr.a_name_of_more_than_thirty_one_chars";
  const auto data = [] { return WindowLines(wData); };
  const auto none = [] { return std::string(); };
  const Row rows[] = {
      // Settings and switches.
      {"Metronome 90 beats in 60 seconds", wScript, OK, [] { return Num(Qclock) + "/" + Num(Pclock); }, "3/2", ""},
      {"Buffer size 100 symbols", wScript, OK, [] { return Num(BufferSize); }, "202", ""},
      {"Graphic scale 3 / 25", wScript, OK, [] { return Num(GraphicScaleP) + "/" + Num(GraphicScaleQ); }, "3/2", ""},
      {"Quantization 50 ms", wScript, OK, [] { return Num(Quantization); }, "50", ""},
      {"Cyclic play on", wScript, OK, [] { return Num(CyclicPlay); }, "1", ""},
      {"Striated time", wScript, OK, [] { return Num(Nature_of_time); }, "1", ""},
      {"Hide ticks", wScript, OK, [] { return Num(HideTicks); }, "1", ""},
      {"Synchronisation waits off", wScript, OK, [] { return Num(OkWait); }, "0", ""},
      {"Synchronisation waits on", wScript, OK, [] { return Num(OkWait); }, "1", ""},
      {"MIDI set-up time 700 ms", wScript, OK, [] { return Num(SetUpTime); }, "700", ""},
      {"MIDI set-up time 3000 ms", wScript, ABORT, [] { return Num(SetUpTime); }, "700",
       "Incorrect MIDI set-up time.  (Range 0..2000)\r>>> Script aborted on: MIDI set-up time 3000 ms\r"},
      {"Indian note convention", wInteraction, OK, [] { return Num(NoteConvention); }, "2", ""},
      {"English note convention", wInteraction, OK, [] { return Num(NoteConvention); }, "0", ""},
      {"Cyclic play off", wInteraction, ABORT, [] { return Num(CyclicPlay); }, "1",
       ">>> Script aborted on: Cyclic play off\r"},
      // MIDI messages, on the channel chosen; data that is no MIDI data sends nothing.
      {"MIDI channel 3", wScript, OK, [] { return Num(CurrentChannel); }, "3", ""},
      {"MIDI program 5", wScript, OK, Sent, "C2 04\n", ""},
      {"MIDI program 300", wScript, ABORT, Sent, "",
       "\rCan't send 300 as MIDI data.\r>>> Script aborted on: MIDI program 300\r"},
      {"MIDI controller 7 value 100 channel 2", wScript, OK, Sent, "B1 07 64\n", ""},
      {"MIDI switch on 64 channel 1", wScript, OK, Sent, "B0 40 7F\n", ""},
      {"MIDI all notes off channel 1", wScript, OK, Sent, "B0 7B 00\n", ""},
      {"MIDI mono on 2 channels channel 1", wScript, OK, Sent, "B0 7E 02\n", ""},
      {"MIDI local control off channel 4", wGlossary, OK, Sent, "B3 7A 00\n", ""},
      {"MIDI start", wScript, OK, Sent, "FA\n", ""},
      {"Send MIDI decimal 144 60 64", wScript, OK, Sent, "90\n3C\n40\n", ""},
      {"Send MIDI hexadecimal 80 3c 00", wScript, OK, Sent, "80\n3C\n00\n", ""},
      {"Send MIDI decimal 144 60 300", wScript, ABORT, Sent, "",
       "\rCan't send 300 as MIDI data.\r>>> Script aborted on: Send MIDI decimal 144 60 300\r"},
      {"Send MIDI hexadecimal 90 3c 100", wScript, ABORT, Sent, "",
       "\rCan't send 256 as MIDI data.\r>>> Script aborted on: Send MIDI hexadecimal 90 3c 100\r"},
      {"Send MIDI decimal 144 60 64", wInteraction, ABORT, Sent, "",
       ">>> Script aborted on: Send MIDI decimal 144 60 64\r"},
      // Files: a missing one leaves the window that would have been cleared for it.
      {"Load file -da.missing", wScript, ABORT, data, "kept\n",
       "Can't find ‘-da.missing’. You should check script.\r>>> Script aborted on: Load file -da.missing\r"},
      {"Load project -gr.missing", wScript, ABORT, data, "kept\n",
       "Can't find ‘-gr.missing’. You should check script.\r>>> Script aborted on: Load project -gr.missing\r"},
      {"Load file -da.notes", wScript, OK, data, "C4 D4\n", ""},
      {"Load file -da.notes", wGlossary, ABORT, data, "C4 D4\n", ">>> Script aborted on: Load file -da.notes\r"},
      {"New MIDI file ../out.mid", wScript, ABORT, none, "",
       "\r‘../out.mid’ is not a plain file name. A script names a file without '/', '..' or NUL\r"
       ">>> Script aborted on: New MIDI file ../out.mid\r"},
      // Windows and typing.
      {"Select all in window Data", wScript, OK, [] { return Num(Nw) + " " + Num(ScriptW); }, "7 7", ""},
      {"Type E4", wScript, OK, data, "E4", ""},
      {"Activate window Nowhere", wScript, ABORT, [] { return Num(ScriptW); }, "7",
       "\rNo window is named ‘Nowhere’\r>>> Script aborted on: Activate window Nowhere\r"},
      // Interaction bindings: made once; the Interaction window refuses a second.
      {"IN Derive further C4 channel 1", wScript, OK, [] { return Num(DeriveFurtherKey) + " " + Num(DeriveFurtherChan); },
       "60 1", ""},
      {"IN Derive further D4 channel 1", wInteraction, ABORT, [] { return Num(DeriveFurtherKey); }, "60",
       "‘Derive further’ is already controlled by C4 channel 1\r"
       ">>> Script aborted on: IN Derive further D4 channel 1\r"},
      {"IN Mute ON E4 channel 2", wScript, OK, [] { return Num(MuteOnKey) + " " + Num(MuteOnChan); }, "64 2", ""},
      {"IN Tempo controller 7 channel 2 range 3.5", wScript, OK,
       [] { return Num(SpeedCtrl) + " " + Num(SpeedChan) + " " + Num(SpeedRange); }, "7 2 3.5", ""},
      {"IN Tempo controller 8 channel 2 range 1", wInteraction, ABORT, [] { return Num(SpeedCtrl); }, "7",
       "Tempo is already controlled by controller #7 channel 2\r"
       ">>> Script aborted on: IN Tempo controller 8 channel 2 range 1\r"},
      {"IN Parameter key K3 D4 channel 5", wScript, OK, [] { return Num(ParamKey[3]) + " " + Num(ParamChan[3]); }, "62 5",
       ""},
      {"IN Synchro tag W2 F4 channel 1", wScript, OK, [] { return Num(WaitKey[2]); }, "65", ""},
      {"IN Adjust tempo 60 / 1 key C2 to 120 / 1 key C3 channel 4", wScript, OK,
       [] { return Num(MinTclockKey) + " " + Num(MaxTclockKey) + " " + Num(TclockChan); }, "36 48 4", ""},
      {"IN Script on key G4 channel 1 run Beep", wScript, ABORT, [] { return Num(Jinscript); }, "0",
       ">>> Script aborted on: IN Script on key G4 channel 1 run Beep\r"},
      {"IN Reset interaction", wScript, OK, [] { return Num(DeriveFurtherChan) + " " + Num(SpeedChan); }, "-1 -1", ""},
  };
  for (const Row& row : rows) {
    TEH[wTrace]->SetText("");
    plat::vmidi::ClearSent();
    EXPECT_EQ(RunScriptLineText(row.line, row.window), row.result) << row.line;
    EXPECT_EQ(row.probe(), row.shows) << row.line;
    EXPECT_EQ(Trace(), row.trace) << row.line;
  }
  // A file is looked for in the folders of the project's documents too.
  std::filesystem::create_directory(sandbox + "/work/songs");
  std::ofstream(sandbox + "/work/songs/-da.there", std::ios::binary) << "F4\r";
  TheVRefNum[wGrammar] = plat::kVolume;
  WindowParID[wGrammar] = plat::FolderID(sandbox + "/work/songs");
  // The save question of the text typed is about the document it belongs to.
  responder.ExpectQuestion("Save changes for “-da.notes”", 2);
  EXPECT_EQ(RunScriptLineText("Load file -da.there"), OK) << Trace();
  EXPECT_EQ(data(), "F4\n");
  EXPECT_EQ(WindowParID[wData], WindowParID[wGrammar]);
  // A MIDI file is made under the name the script gives, which the save dialog proposes.
  plat::Reply file;
  file.path = sandbox + "/work/out.mid";
  responder.Expect(plat::PromptKind::SaveFile, "", file);
  EXPECT_EQ(RunScriptLineText("New MIDI file out.mid"), OK);
  EXPECT_EQ(MIDIfileName, std::string("out.mid"));
  CloseMIDIFile();
  EXPECT_TRUE(std::filesystem::exists(file.path));
  // Names that don't fit their fields are refused before anything is touched.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(RunScriptLineText("Load file " + tooLong), ABORT);
  EXPECT_EQ(Trace(), "\rFilename ‘" + tooLong + "’ is too long. You should check the script.\r>>> Script aborted on: Load file " +
                         tooLong + "\r");
  EXPECT_EQ(data(), "F4\n");
  for (const char* line : {"Load file ", "Load project ", "Load settings ", "Run script ", "New MIDI file ",
                           "New Csound score "}) {
    TEH[wTrace]->SetText("");
    EXPECT_EQ(RunScriptLineText(line + tooLong, wScript, kCheckLine), ABORT) << line;
    EXPECT_NE(Trace().find("is too long. You should check the script."), std::string::npos) << line << Trace();
  }
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
  // A check tells a number that is no MIDI data and sends nothing.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(RunScriptLineText("Send MIDI decimal 1 2 999", wScript, kCheckLine), ABORT);
  EXPECT_EQ(Trace(), "\rCan't send 999 as MIDI data.\r>>> Script aborted on: Send MIDI decimal 1 2 999\r");
  EXPECT_EQ(RunScriptLineText("Send MIDI decimal 1 2 3", wScript, kCheckLine), OK);
  EXPECT_EQ(Sent(), "");
  TakeFailures();
}

// Each wait ends with what it awaits: a key (with or without the command key), a
// MIDI Start, Stop or Continue outside a system-exclusive message, a NoteOn, a remote
// event. What came before it is consumed by the wait.
// The keys a user types while a wait runs (a wait first discards what was typed
// before it), one each time the program waits for input.
std::vector<plat::Event> KeysToCome;
void TypeNextKey(uint32_t /*waitTicks*/) {
  if (KeysToCome.empty()) return;
  plat::PostEvent(KeysToCome.front());
  KeysToCome.erase(KeysToCome.begin());
}
plat::Event Key(char c, uint16_t modifiers = 0) {
  plat::Event e;
  e.what = plat::keyDown;
  e.message = static_cast<unsigned char>(c);
  e.modifiers = modifiers;
  return e;
}

TEST_F(ScriptInstructionSet, EachWaitEndsWithWhatItAwaits) {
  OkWait = 1;
  plat::SetInputSource(TypeNextKey);
  for (const auto& [line, keys] : std::vector<std::pair<const char*, std::vector<plat::Event>>>{
           {"Wait for space", {Key('x'), Key(' ')}},
           {"Wait for cmd-q", {Key('q'), Key('q', plat::cmdKey)}},
           {"Wait for key", {Key('k', plat::cmdKey), Key('k')}}}) {
    plat::PostKey(keys.back().message & 0xFF, keys.back().modifiers);   // typed before: no part of the wait
    KeysToCome = keys;
    EXPECT_EQ(RunScriptLineText(line), OK) << line;
    EXPECT_TRUE(KeysToCome.empty()) << line;
    EXPECT_EQ(plat::PendingEventCount(), 0u) << line;
  }
  plat::SetInputSource(nullptr);
  for (const auto& [line, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
           {"Wait for Stop", {0xFA, 0xF0, 0x7E, 0xFC, 0xF7, 0xFC}},
           {"Wait for Continue", {0xFC, 0xFB}},
           {"Wait for Start", {0xFB, 0xFA}},
           {"Wait for D4 channel 2", {0x91, 62, 0, 0x90, 62, 50, 0x91, 62, 50}}}) {
    Play(bytes);
    EXPECT_EQ(RunScriptLineText(line), OK) << line;
    MIDIEvent e{};
    EXPECT_NE(GetNextMIDIevent(&e, 0, 0), OK) << line << ": input left after the awaited message";
  }
  // A wait that nothing ends goes on until the user's click: here the OK of its note.
  responder.ExpectAlert("Waiting for ‘Stop’ MIDI message. Click mouse to cancel");
  Play({0xF0, 0xFC, 0xF7});
  EXPECT_EQ(RunScriptLineText("Wait for Stop"), OK);
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
  // A remote event: another one before it is consumed, not run.
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("beep"));
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("go!!"));
  EXPECT_EQ(RunScriptLineText("Await Apple event class 'Wox0' ID 'go!!'"), OK);
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  // Without synchronisation waits nothing is awaited; checked, nothing is either.
  OkWait = 0;
  EXPECT_EQ(RunScriptLineText("Await Apple event class 'Wox0' ID 'go!!'"), OK);
  EXPECT_EQ(RunScriptLineText("Wait for Start"), OK);
  OkWait = 1;
  EXPECT_EQ(RunScriptLineText("Wait for space", wScript, kCheckLine), OK);
  EXPECT_EQ(RunScriptLineText("Await Apple event class 'Wox0' ID 'go!!'", wScript, kCheckLine), OK);
  EXPECT_EQ(RunScriptLineText("Await Apple event class 'Wox0' ID 'go!!'", wInteraction), ABORT);
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
}

// While a session serves the socket, the awaited event comes from another program
// over it: the sender is answered, the wait ends, and nothing else ends it meanwhile.
TEST_F(ScriptInstructionSet, AnAwaitedEventComesThroughTheSessionsSocket) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", (sandbox + "/tmp").c_str(), 1);
  {
    static plat::RemoteServer* server = nullptr;
    plat::RemoteServer session([](const std::string&) {});
    std::string why;
    ASSERT_TRUE(session.Open(&why)) << why;
    server = &session;
    plat::SetRemotePump([](int waitMs) {
      server->Serve(waitMs, [](const plat::HighLevel& e) {
        plat::Event event;
        event.what = plat::highLevelEvent;
        event.high = e;
        DoHighLevelEvent(event);
        return plat::RemoteReply{plat::LastAppleEventResult(), ""};
      });
    });
    plat::RemoteClient client;
    ASSERT_TRUE(client.Connect(&why)) << why;
    plat::HighLevel go;
    go.eventClass = plat::FourCharCode("Wox0");
    go.eventId = plat::FourCharCode("go!!");
    ASSERT_TRUE(client.SendRaw(plat::EncodeRemoteEvent(go)));
    OkWait = 1;
    EXPECT_EQ(RunScriptLineText("Await Apple event class 'Wox0' ID 'go!!'"), OK);
    plat::RemoteReply reply;
    ASSERT_TRUE(client.Receive(&reply, &why)) << why;
    EXPECT_EQ(reply.error, 0);
    plat::SetRemotePump(nullptr);
    server = nullptr;
  }
  if (old != nullptr) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

// A key of the interaction runs the line bound to it, as a script of its own.
TEST_F(ScriptInstructionSet, AKeyOfTheInteractionRunsItsLine) {
  TEH[wInteraction]->SetText(MR("IN Script on key G4 channel 1 run Send MIDI decimal 176 7 99\r"));
  ASSERT_EQ(CompileInteraction(), OK) << Trace();
  Interactive = 1;
  Play({0x90, 67, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Sent(), "B0\n07\n63\n");
  Interactive = 0;
}

// A keyboard document loads by its prefix, and with the alphabet that names it; a
// time-base document has no text to load a file into.
TEST_F(ScriptInstructionSet, TheDocumentsAFileNamesComeWithIt) {
  const auto keyboard = [](const char* name, const char* first) {
    return std::string("// Quelmor version QM2.9.8\r// Keyboard file saved as '") + name + "'. Date: then\r2\r<HTML>" +
           first + "</HTML>\r<HTML>q</HTML>\r1\r1\r1\r1\r1\r0\r0\r0\r0\r\r";
  };
  Put("-kb.one", keyboard("-kb.one", "p"));
  EXPECT_EQ(RunScriptLineText("Load file -kb.one"), OK) << Trace();
  EXPECT_EQ(U8(*(*p_Token)[0]), "p");
  Put("-kb.two", keyboard("-kb.two", "z"));
  Put("-ho.k", "-kb.two\rzz\r");
  responder.ExpectQuestion("Type tokens instead of normal text", 2);
  EXPECT_EQ(RunScriptLineText("Load file -ho.k"), OK) << Trace();
  EXPECT_EQ(WindowLines(wAlphabet), "-kb.two\nzz\n");
  EXPECT_EQ(U8(*(*p_Token)[0]), "z");
  EXPECT_EQ(FileName[wKeyboard], std::string("-kb.two"));
  TEH[wTrace]->SetText("");
  Put("-tb.x", "x\r");
  EXPECT_EQ(RunScriptLineText("Load file -tb.x"), ABORT);
  EXPECT_EQ(Trace(), "Can't load non-editable file ‘-tb.x’\r>>> Script aborted on: Load file -tb.x\r");
  EXPECT_TRUE(responder.Problems().empty()) << responder.Problems()[0];
}

// Every note-bound action: its line binds the note and channel, and a second binding
// of it in the Interaction window is refused with the action's own text and the note
// that holds it; so are a tag, a K parameter and the tempo keys.
TEST_F(ScriptInstructionSet, EveryBindingIsMadeOnceInTheInteractionWindow) {
  for (const InteractionAction& a : InteractionActions) {
    const std::string phrase = U8(FirstPhrase(a.instruction));
    TEH[wTrace]->SetText("");
    EXPECT_EQ(RunScriptLineText(phrase + " C#4 channel 3"), OK) << phrase;
    EXPECT_EQ(*a.key, 61) << phrase;
    EXPECT_EQ(*a.chan, 3) << phrase;
    EXPECT_EQ(RunScriptLineText(phrase + " D4 channel 3", wInteraction), ABORT) << phrase;
    EXPECT_EQ(*a.key, 61) << phrase;
    EXPECT_EQ(Trace(), U8(a.boundText) + "C#4 channel 3\r>>> Script aborted on: " + phrase + " D4 channel 3\r");
  }
  const struct {
    const char* first;
    const char* second;
    const char* message;
  } others[] = {
      {"IN Synchro tag W5 E4 channel 1", "IN Synchro tag W5 F4 channel 1",
       "Synchronisation tag W5 is already controlled by E4 channel 1\r"},
      {"IN Parameter controller K4 20 channel 2", "IN Parameter controller K4 21 channel 2",
       "Parameter K4 is already controlled by controller #20 channel 2\r"},
      {"IN Parameter key K6 G4 channel 2", "IN Parameter key K6 A4 channel 2",
       "Parameter K6 is already controlled by controller #-1 channel 2\r"},
      {"IN Adjust tempo 60 / 1 key C2 to 120 / 1 key C3 channel 4", "IN Adjust tempo 1 / 1 key D2 to 2 / 1 key D3 channel 4",
       "‘Adjust tempo’ is already controlled by C2 channel 4 and C3 channel 4\r"},
  };
  for (const auto& o : others) {
    EXPECT_EQ(RunScriptLineText(o.first), OK) << o.first;
    TEH[wTrace]->SetText("");
    EXPECT_EQ(RunScriptLineText(o.second, wInteraction), ABORT) << o.second;
    EXPECT_EQ(Trace(), std::string(o.message) + ">>> Script aborted on: " + o.second + "\r");
  }
  // Bindings are refused in the Glossary window only; checked, they change nothing.
  EXPECT_EQ(RunScriptLineText("IN Quit C5 channel 1", wGlossary), ABORT);
  EXPECT_EQ(RunScriptLineText("IN Quit C5 channel 2", wScript, kCheckLine), OK);
  EXPECT_EQ(QuitChan, 3);
}

}  // namespace
