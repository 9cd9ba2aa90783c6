// Remote control and script recording from the command line: a session started
// with --remote answers the events that other processes send over the user's
// socket, one of each class; --send prints the reply; a recorded script replays
// the same item and the same MIDI messages.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/remote_events.h"
#include "platform/remote_framing.h"
#include "platform/remote_socket.h"
#include "tests/frontends/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a session process of its own, whose socket and settings lie under the test's
// directory. A test that needs the session calls Enable, then StartSession, then asserts that the
// socket exists. Events reach the session in two ways: through RemoteClient connections held by
// the test process, and through further runs of the program with --send. A quit event has to go
// out before Finish, which waits for the session and hands back its status and messages.
class RemoteCommandLine : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    // XDG_RUNTIME_DIR is meant to be a directory that its owner alone can enter, hence the mode
    // 0700 set explicitly: create_directory takes its mode from the umask.
    fs::create_directory(dir + "/run");
    ::chmod((dir + "/run").c_str(), 0700);
    fs::create_directories(dir + "/config/Quelmor");
    // Both the session and the --send runs get this environment. With different values they would
    // look for the socket in different places, and with none they could meet a session of the user
    // who runs the tests.
    options.env = {"XDG_RUNTIME_DIR=" + dir + "/run"};
    // This has to be the path that the program derives from XDG_RUNTIME_DIR: StartSession waits
    // for it, and the clients connect to it.
    socket = dir + "/run/quelmor/remote";
  }
  // Has to come before StartSession, because without this line in the settings --remote exits with
  // status 1 and makes no socket.
  void Enable() const { Put("config/Quelmor/remote-control", "# remote control of the session\nRemoteControlEnabled 1\n"); }
  // The session, started and listening.
  Child StartSession(const std::vector<std::string>& args) {
    // Kept in a member because Finish must be given the same options as Start once the session
    // ends.
    sessionOptions = options;
    // The session's output goes to files of its own, so that its messages can be read while it
    // still runs, for instance when the socket does not appear.
    sessionOptions.stdoutPath = dir + "/tmp/session-out";
    sessionOptions.stderrPath = dir + "/tmp/session-err";
    sessionOptions.timeLimit = 60;
    Child c = Start(QM_BINARY, args, sessionOptions);
    // Polls for at most 500 times 20 ms, about 10 seconds, and returns the child even when no
    // socket came. That is why the callers assert that the socket exists before they connect.
    for (int k = 0; k < 500 && !fs::exists(socket); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return c;
  }
  // One event from this process, which is not the session's.
  plat::RemoteReply Send(plat::RemoteClient& client, const char* cls, const char* id, const std::string& text = "",
                         std::vector<std::string> files = {}) const {
    plat::HighLevel e;
    // FourCharCode takes an array of five chars, four letters and the closing null, but the table
    // of cases holds plain pointers. The cast restores the array type, so cls and id must each
    // point to a literal of exactly four letters.
    e.eventClass = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(cls));
    e.eventId = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id));
    e.text = text;
    e.files = std::move(files);
    plat::RemoteReply reply;
    std::string why;
    // A failure of the connection becomes error -1, a code that no test expects, with the reason
    // in the text. The caller's comparison then fails and prints why.
    if (!client.Send(e, &reply, &why)) reply = {-1, "no reply: " + why};
    return reply;
  }
  RunOptions options, sessionOptions;
  std::string socket;
};

TEST_F(RemoteCommandLine, RemoteControlIsOffUnlessTheSettingsTurnItOn) {
  Outcome r = Quelmor({"--remote"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, InDir("quelmor: remote control is off: it runs once {dir}/config/Quelmor/remote-control holds the "
                         "line “RemoteControlEnabled 1”\n",
                         dir));
  // The refusal comes before a socket is made, so a later --send finds nothing to connect to.
  EXPECT_FALSE(fs::exists(socket));
  // The file now exists, but its value is neither 0 nor 1: this is reported with its line number
  // and not taken as off.
  Put("config/Quelmor/remote-control", "RemoteControlEnabled yes\n");
  r = Quelmor({"--remote"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("remote-control, line 1: not “RemoteControlEnabled 0” or “RemoteControlEnabled 1”"),
            std::string::npos)
      << r.err;
  r = Quelmor({"--send", "Wox0", "beep"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: no remote session listens on " + socket + "\n");
  // A class of three letters is a wrong command, status 2. No session listens here either, which
  // would give status 1, so the code is checked before the connection is tried.
  r = Quelmor({"--send", "Wox", "beep"}, options);
  EXPECT_EQ(r.status, 2);
}

TEST_F(RemoteCommandLine, EveryEventClassReachesTheSessionFromAnotherProcess) {
  Enable();
  Put("-da.other", "E4 F4\r");
  const Child session = StartSession({"--midi-log", "session.log", "--remote"});
  ASSERT_TRUE(fs::exists(socket)) << Slurp(dir + "/tmp/session-err");
  plat::RemoteClient client;
  std::string why;
  ASSERT_TRUE(client.Connect(&why, socket)) << why;
  struct Case {
    const char* cls;
    const char* id;
    std::string text;
    int error;
    const char* reply;   // a line the reply holds
  };
  // The order of the rows matters, since they all go to one session and each leaves its state to
  // the next. The grammar is loaded before "Produce items", the second "data" is refused because
  // of the item just produced, and "dosc" carries no text but follows the "scri" that loaded a
  // script.
  const Case cases[] = {
      {"aevt", "oapp", "", 0, ""},
      {"Wox0", "beep", "", 0, "Received Apple Event class 'Wox0' ID 'beep'"},
      {"Wox0", "conv", " indian ", 0, "Received Apple Event class 'Wox0' ID 'conv'. Changed convention to INDIAN"},
      {"Wox0", "conv", "english", 0, "Changed convention to ENGLISH"},
      {"Wox0", "conv", "klingon", -50, "‘KLINGON’ names no note convention"},
      {"Wox0", "gram", "S --> C4 D4\n", 0, "Received Apple Event class 'Wox0' ID 'gram'. Loading grammar…"},
      {"Wox0", "alph", "a b\n", 0, "Loading alphabet…"},
      {"Wox0", "glos", "// no definition\n", 0, "Loading glossary…"},
      // An interaction text is compiled as script lines: "--" begins a comment there.
      {"Wox0", "inte", "-- nothing\n", 0, "Loading interaction…"},
      {"Wox0", "data", "C4 C4\n", 0, "Loading data…"},
      {"Wox0", "scln", "Produce items", 0, "Received Apple Event class 'Wox0' ID 'scln' along with script line"},
      {"Wox0", "scln", "Produce itemz", -10000, "no script instruction or menu command begins it"},
      // The item produced is an unsaved change, which nobody is there to be asked about.
      {"Wox0", "data", "E4\n", -128, "The Data window keeps its unsaved changes: the remote text did not replace them"},
      {"Wox0", "play", "C4 D4", 0, "Received Apple Event class 'Wox0' ID 'play'. Playing text score…"},
      {"Wox0", "scri", "Metronome 90 beats in 60 seconds\n", 0, "Loading script…"},
      {"Wox0", "dosc", "", 0, "Received Apple Event class 'Wox0' ID 'dosc'. Executing script…"},
      {"Wox0", "name", "-gr.remote -ho.remote", 0, "Received Apple Event class 'Wox0' ID 'name'. Changing names…"},
      {"Wox0", "sett", "-se.missing", -43, "The settings ‘-se.missing’ could not be loaded"},
      {"Wox0", "sett", "../-se.x", -50, "is not a plain file name"},
      {"Wox0", "csin", "-cs.missing", -43, "The Csound instruments ‘-cs.missing’ were not found"},
      {"Wox0", "paus", "", 0, "Received Apple Event class 'Wox0' ID 'paus', meaning 'Pause'"},
      {"Wox0", "cont", "", 0, ""},
      {"Wox0", "over", "", 0, ""},
      {"Wox0", "fast", "", 0, ""},
      {"Wox0", "more", "", 0, ""},
      {"Wox0", "skip", "", 0, ""},
      {"Wox0", "nope", "", -1708, "No remote event of class 'Wox0' ID 'nope'"},
  };
  // The whole table goes over one connection, so a refused event must leave that connection usable
  // for the next row.
  for (const Case& c : cases) {
    const plat::RemoteReply r = Send(client, c.cls, c.id, c.text);
    EXPECT_EQ(r.error, c.error) << c.id << ": " << r.text;
    // An empty expected text is found at position 0 of any reply, so for those rows the error code
    // is the real check.
    EXPECT_NE(r.text.find(c.reply), std::string::npos) << c.id << ": " << r.text;
  }
  // The documents event takes files, which --send gives as whole paths.
  Outcome r = Quelmor({"--send", "aevt", "odoc", "-da.other"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Opening ‘-da.other’…"), std::string::npos) << r.out;
  // A malformed message closes its connection only; the session goes on.
  ASSERT_TRUE(client.SendRaw(std::string("\0\0\0\x05Wox0b", 9)));
  // The nine bytes just sent are a length of 5 in four bytes, then "Wox0b": a full class but one
  // letter of the ID. The session drops the connection without replying, so Receive has to return
  // false.
  plat::RemoteReply none;
  EXPECT_FALSE(client.Receive(&none, &why));
  // The test's own client is closed by now, so this new process connects afresh. It also shows how
  // a failed event looks to a sender: the reply on standard output, the error code on standard
  // error, and status 1.
  r = Quelmor({"--send", "Wox0", "scln", "Produce itemz"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Received Apple Event class 'Wox0' ID 'scln' along with script line\n"
            "The script line ‘Produce itemz’ failed: no script instruction or menu command begins it\n"
            ">>> Script aborted on: Produce itemz\n");
  EXPECT_EQ(r.err, "quelmor: the event 'Wox0' 'scln' failed (error -10000)\n");
  r = Quelmor({"--send", "aevt", "quit"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Received Apple Event of class 'aevt' ID 'quit'. Quitting QM2…\n");
  const Outcome s = Finish(session, sessionOptions);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.err.find("quelmor: waiting for remote events on " + socket + "\n"), std::string::npos) << s.err;
  EXPECT_NE(Slurp(dir + "/session.log").find(": 90 3C "), std::string::npos);   // the C4 played
  EXPECT_NE(s.err.find("quelmor: closed a remote connection: a malformed event (the event is cut short)\n"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find("quelmor: remote event 'Wox0' 'conv' failed (-50)\n"), std::string::npos) << s.err;
  // A socket file left behind would make the next wait in StartSession end at once, before any
  // session listens.
  EXPECT_FALSE(fs::exists(socket));
}

TEST_F(RemoteCommandLine, AnImprovisationRunsUntilAnotherProgramStopsIt) {
  Enable();
  const Child session = StartSession({"--remote"});
  ASSERT_TRUE(fs::exists(socket));
  plat::RemoteClient improviser, stopper;
  std::string why;
  ASSERT_TRUE(improviser.Connect(&why, socket)) << why;
  EXPECT_EQ(Send(improviser, "Wox0", "gram", "S --> C4 D4\n").error, 0);
  plat::HighLevel impr;
  impr.eventClass = plat::FourCharCode("Wox0");
  impr.eventId = plat::FourCharCode("impr");
  // Sent raw, without waiting: the reply comes when the improvisation ends, so Send would block
  // here and the stopper would never get its turn.
  ASSERT_TRUE(improviser.SendRaw(plat::EncodeRemoteEvent(impr)));
  // Improvising without an output displays the items; the session polls the socket meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(stopper.Connect(&why, socket)) << why;
  const plat::RemoteReply skip = Send(stopper, "Wox0", "skip");
  EXPECT_EQ(skip.text, "Received Apple Event class 'Wox0' ID 'skip'. Skipping next item…");
  const plat::RemoteReply over = Send(stopper, "Wox0", "over");
  EXPECT_EQ(over.error, 0);
  EXPECT_EQ(over.text, "Received Apple Event class 'Wox0' ID 'over'. Aborting…");
  plat::RemoteReply improvised;
  ASSERT_TRUE(improviser.Receive(&improvised, &why)) << why;
  EXPECT_EQ(improvised.error, 0);
  // Only the beginning is compared, because the reply may go on after this sentence.
  EXPECT_EQ(improvised.text.rfind("Received Apple Event class 'Wox0' ID 'impr'. Improvizing…", 0), 0u) << improvised.text;
  EXPECT_EQ(Send(stopper, "aevt", "quit").error, 0);
  EXPECT_EQ(Finish(session, sessionOptions).status, 0);
}

TEST_F(RemoteCommandLine, ARemoteQuitTellsTheChangesItDidNotSave) {
  Enable();
  Put("-da.tune", "C4\r");
  Put("more.qmda", "D4\r");
  // The file appended to the tune is a change of the tune.
  const Child session = StartSession({"--answer", "No", "--answer", "more.qmda", "--menu", "Open file...", "-da.tune", "--remote"});
  ASSERT_TRUE(fs::exists(socket));
  // A remote text does not replace unsaved changes that nobody was asked about.
  Outcome r = Quelmor({"--send", "Wox0", "data", "E4"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("The Data window keeps its unsaved changes: the remote text did not replace them"),
            std::string::npos)
      << r.out;
  // Unlike the replacement just refused, quitting is not held back by unsaved changes: it
  // succeeds, and the reply names what was lost.
  r = Quelmor({"--send", "aevt", "quit"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("The changes to ‘-da.tune’ were not saved"), std::string::npos) << r.out;
  const Outcome s = Finish(session, sessionOptions);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.err.find("quelmor: question \"Save changes for “-da.tune” before a remote text replaces them ?\" -> "
                       "cancel (a batch run writes nothing unasked)"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find("quelmor: question \"Save changes for “-da.tune” ?\" -> No (a batch run writes nothing unasked)"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find("quelmor: the changes to " + RealDir() + "/-da.tune were not saved\n"), std::string::npos)
      << s.err;
  // Neither the appended D4 nor the remote E4 was written to the file.
  EXPECT_EQ(Slurp(dir + "/-da.tune"), "C4\r");
}

// A menu command that stops without doing its work fails the script line that runs
// it, for the sender, though a script would go on after it.
TEST_F(RemoteCommandLine, AScriptLineWhoseCommandStopsFails) {
  Enable();
  const Child session = StartSession({"--remote"});
  ASSERT_TRUE(fs::exists(socket));
  Outcome r = Quelmor({"--send", "Wox0", "scln", "Type from MIDI keyboard"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Received Apple Event class 'Wox0' ID 'scln' along with script line\n"
            "The script line ‘Type from MIDI keyboard’ failed: its command did not complete\n"
            "Cannot type from MIDI because MIDI input/output is inactive\n");
  // The code is the same as for a line that no command begins; the text of the reply tells the two
  // apart.
  EXPECT_EQ(r.err, "quelmor: the event 'Wox0' 'scln' failed (error -10000)\n");
  // A line that does its work still replies 0.
  r = Quelmor({"--send", "Wox0", "scln", "Metronome 90 beats in 60 seconds"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Quelmor({"--send", "aevt", "quit"}, options).status, 0);
  const Outcome s = Finish(session, sessionOptions);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.err.find("quelmor: remote event 'Wox0' 'scln' failed (-10000)\n"), std::string::npos) << s.err;
}

TEST_F(RemoteCommandLine, ARecordedScriptReplaysTheSameItemAndTheSameMidi) {
  // Works on a copy, because the recorded script is written next to the grammar further down.
  fs::copy(fs::path(QM_FIXTURES_DIR) / ".." / ".." / "examples" / "blues", dir + "/blues");
  // The first click on REC starts the recording and the second ends it. The script is dumped
  // before the data, so the output holds the recorded lines first and the item last.
  Outcome r = Quelmor({"--click", "Script dialog/REC", "--menu", "Produce items", "--menu", "Play selection", "--click",
                       "Script dialog/REC", "--dump", "Script", "--dump", "Data", "--midi-log", "rec.log",
                       "blues/-gr.blues"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t from = r.out.find("Metronome");
  const std::string last = "Play selection in window \"Data\" \n";
  const std::size_t to = r.out.find(last);
  ASSERT_NE(from, std::string::npos) << r.out;
  ASSERT_NE(to, std::string::npos) << r.out;
  // Cuts from the first "Metronome" up to and including the final "Play selection" line, which
  // leaves out whatever the dump prints before and the item after.
  const std::string script = r.out.substr(from, to + last.size() - from);
  EXPECT_EQ(script,
            "Metronome 1 beats in 1 seconds\nBuffer limit off\nQuantization 10 ms\nQuantize on\n"
            "MIDI set-up time 100 ms\nProduce items\nActivate window \"Data\" \nSelection start 0 \n"
            "Selection end 220 \nPlay selection in window \"Data\" \n");
  // Takes the last line with its newline. The search starts at size - 2 to step over the final
  // newline: in "x\nab\n", of size 5, it starts at 3, finds the newline at 1, and the substring
  // from 2 is "ab\n".
  const std::string item = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  Put("blues/+sc.rec", "// Quelmor version QM2.9.8\n" + script);
  r = Quelmor({"--menu", "Execute script", "--dump", "Data", "--midi-log", "rep.log", "blues/-gr.blues",
               "blues/+sc.rec"});
  ASSERT_EQ(r.status, 0) << r.err;
  // This run dumps the data alone, so its whole output must equal the one line kept from the first
  // run.
  EXPECT_EQ(r.out, item);
  EXPECT_EQ(Slurp(dir + "/rep.log"), Slurp(dir + "/rec.log"));
  // Two empty logs would also be equal, so the size shows that something was played.
  EXPECT_GT(Slurp(dir + "/rec.log").size(), 1000u);
}

// A script line of one program awaits the event that another program sends: the
// first sender's reply comes once the second one's event reached the session.
TEST_F(RemoteCommandLine, AScriptAwaitsTheEventAnotherProgramSends) {
  Enable();
  const Child session = StartSession({"--remote"});
  ASSERT_TRUE(fs::exists(socket)) << Slurp(dir + "/tmp/session-err");
  plat::RemoteClient waiter, sender;
  std::string why;
  ASSERT_TRUE(waiter.Connect(&why, socket)) << why;
  plat::HighLevel line;
  line.eventClass = plat::FourCharCode("Wox0");
  line.eventId = plat::FourCharCode("scln");
  line.text = "Await Apple event class 'Wox0' ID 'go!!'";
  ASSERT_TRUE(waiter.SendRaw(plat::EncodeRemoteEvent(line)));
  // Gives the session time to read the line and begin its wait. This is not guaranteed on a slow
  // machine, hence the repeated sending below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Another event does not end the wait; it runs meanwhile.
  ASSERT_TRUE(sender.Connect(&why, socket)) << why;
  EXPECT_EQ(Send(sender, "Wox0", "beep").error, 0);
  // Sent before the wait began, the event names no handler: it is sent again.
  Outcome go = Quelmor({"--send", "Wox0", "go!!"}, options);
  // Up to 50 more tries, 100 ms apart, allow at least 5 seconds for the wait to begin. The loop
  // stops at the first success, so the event does not go out again after it has ended the wait.
  for (int k = 0; k < 50 && go.status != 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    go = Quelmor({"--send", "Wox0", "go!!"}, options);
  }
  EXPECT_EQ(go.status, 0) << go.err;
  plat::RemoteReply awaited;
  ASSERT_TRUE(waiter.Receive(&awaited, &why)) << why;
  EXPECT_EQ(awaited.error, 0) << awaited.text;
  // A quit ends a wait that nothing else ends, and the session with it.
  ASSERT_TRUE(waiter.SendRaw(plat::EncodeRemoteEvent(line)));
  // Lets the second wait begin, so that the quit arrives during it and not before. The reply to
  // this second line is not read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Send(sender, "aevt", "quit").error, 0);
  EXPECT_EQ(Finish(session, sessionOptions).status, 0);
}

}  // namespace
