// Runs whose command fails, is refused or is abandoned: each says why on standard
// error and fails the run, and the folder holds what the user asked for, no more.

#include "tests/frontends/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

class RunFailures : public CommandLine {
 protected:
  // The default settings document, saved by a run as "-se.a", with line `line`
  // (counted from 1, CR-separated) replaced by `value`, written as `name`.
  void PutSettings(const std::string& name, std::initializer_list<std::pair<int, std::string>> changes) {
    const Outcome saved = Quelmor({"--menu", "Save settings as...", "--answer", dir + "/-se.a"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<std::string> lines;
    std::stringstream in(Slurp(dir + "/-se.a"));
    for (std::string l; std::getline(in, l, '\r');) lines.push_back(l);
    for (const auto& [line, value] : changes) {
      ASSERT_LT(static_cast<std::size_t>(line - 1), lines.size());
      lines[static_cast<std::size_t>(line - 1)] = value;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r";
    Put(name, text);
    fs::remove(dir + "/-se.a");
  }
  // Line `line` of a settings document (counted from 1).
  std::string LineOf(const std::string& name, int line) const {
    std::stringstream in(Slurp(dir + "/" + name));
    std::string l;
    for (int i = 0; i < line && std::getline(in, l, '\r'); ++i) {
    }
    return l;
  }
};

// The metronome is held as two terms of at most 2147483647 (its beats and its
// seconds): a larger one is refused as a line that can't be read, and nothing of the
// document is taken; one at the bound is held exactly.
TEST_F(RunFailures, AMetronomeTheTimeBaseCantHoldIsRefused) {
  constexpr int kPclockLine = 10, kQclockLine = 11;
  PutSettings("-se.p", {{kPclockLine, "2147483648"}});
  Put("-ho.t", "a\r");
  Put("-gr.x", "-se.p\r-ho.t\rS --> C4 D4\r");
  const auto before = Files();
  Outcome r = Quelmor({"--menu", "Load settings...", "--answer", dir + "/-se.p", "--menu", "Save settings as...",
                       "--answer", dir + "/-se.out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: open dialog \"Select a file:\" -> " + dir +
                       "/-se.p (answered)\n"
                       "quelmor: alert \"Error reading ‘-se.p’ settings file…\" -> OK (default)\n"
                       "quelmor: 'Load settings...': Error reading ‘-se.p’ settings file…\n"
                       "quelmor: answer ‘" + dir + "/-se.out’ was not used\n");
  EXPECT_EQ(Files(), before);
  // Named by a grammar: the tempo in force stays.
  r = Quelmor({"--menu", "Produce items", "--dump", "Grammar", "-gr.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: alert \"Error reading ‘-se.p’ settings file…\" -> OK (default)\n"
            "quelmor: Error reading ‘-se.p’ settings file…\n");
  EXPECT_EQ(r.out, "-se.p\n-ho.t\nRND\n_mm(60.0000) _striated\ngram#1[1] S --> C4 D4\n");
  EXPECT_EQ(Files(), before);

  PutSettings("-se.p", {{kPclockLine, "2147483647"}, {kQclockLine, "2"}});
  r = Quelmor({"--menu", "Load settings...", "--answer", dir + "/-se.p", "--menu", "Save settings as...",
               "--answer", dir + "/-se.out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LineOf("-se.out", kPclockLine), "2147483647");
  EXPECT_EQ(LineOf("-se.out", kQclockLine), "2");
}

// The start-up documents are written into the preferences folder: when it can't be
// made (a file stands where it should be), each save fails with the path it tried.
TEST_F(RunFailures, AStartUpDocumentThatCantBeWrittenFailsWithItsPath) {
  fs::remove_all(dir + "/config");
  Put("config", "not a folder\n");
  const std::string app = fs::path(QM_BINARY).parent_path().string();
  const struct {
    const char* command;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"the MIDI devices dialog's button", {"--answer", "Yes", "--click", "MIDI devices/Save as start-up"},
       "quelmor: question \"Save the current Midi driver settings as your startup settings ?\" -> Yes (answered)\n"
       "quelmor: 'MIDI devices/Save as start-up': Can't save {dir}/config/Quelmor/-md.startup: Not a directory\n"},
      {"the File menu's command", {"--answer", "Yes", "--menu", "Save start-up settings"},
       "quelmor: question \"Save current settings as startup ?\" -> Yes (answered)\n"
       "quelmor: alert \"Could not open startup settings file -se.startup.\" -> OK (default)\n"
       "quelmor: 'Save start-up settings': Can't save {dir}/config/Quelmor/-se.startup: Not a directory\n"},
  };
  for (const auto& c : cases) {
    const auto before = Files();
    const Outcome r = Quelmor(c.args);
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.command;
    EXPECT_EQ(Files(), before) << c.command;
    EXPECT_EQ(Slurp(dir + "/config"), "not a folder\n") << c.command;
    for (const char* name : {"-md.startup", "-se.startup"}) EXPECT_FALSE(fs::exists(app + "/" + name)) << name;
  }
}

// A button's command that is abandoned fails the run as the menu's command does:
// learning weights from an item the grammar rejects stops at that item.
TEST_F(RunFailures, AnAbandonedCommandOfAButtonFailsTheRun) {
  Put("-ho.t", "a b\r");
  Put("-gr.t", "-ho.t\rS <-> A B\rA <-> a\rB <-> b\r");
  Put("x.qmda", "b b b\r");
  const auto before = Files();
  const Outcome r = Quelmor({"--menu", "Select all", "--click", "Control pannel/Learn weights", "--click",
                             "Control pannel/Save weights", "--dump", "Trace", "-gr.t", "x.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: 'Control pannel/Learn weights' did not complete\n");
  EXPECT_EQ(r.out, "\nItem rejected by grammar…\nResult of failed analysis:\nB B B\n");
  EXPECT_EQ(Files(), before);
}

// MIDI interaction needs an interaction document, which this version can't read:
// a production with the "Interactive" switch on says so, turns it off and fails.
TEST_F(RunFailures, AProductionThatNeedsInteractionSaysWhyItStops) {
  constexpr int kInteractiveLine = 32;   // the 20th run switch
  PutSettings("-se.i", {{kInteractiveLine, "1"}});
  Put("-ho.t", "a b\r");
  Put("-gr.x", "-se.i\r-ho.t\rS --> a b\r");
  const auto before = Files();
  const Outcome r = Quelmor({"--menu", "Produce items", "--menu", "Produce items", "--dump", "Data", "-gr.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: open dialog \"Select a file:\" -> cancel (default)\n"
            "quelmor: 'Produce items': The ‘Interactive’ switch is on, but no interaction document was given: the "
            "switch was turned off\n");
  EXPECT_EQ(r.out, "-se.i\n");
  EXPECT_EQ(Files(), before);
}

// A grammar with errors and a glossary, opened in either order: the errors are told
// once for the command, whose compilation starts no other one while it reports them.
TEST_F(RunFailures, AGrammarWithErrorsAndAGlossaryFailTheCommand) {
  Put("g.qmgr", "ORD\r/f S --> C4\r");
  Put("-gl.t", "X --> C4\r");
  const std::string errors =
      "the compilation found errors:\n\n"
      "§§§ Error code 52: Missing slash after /flag/ in gram#1 rule 1\n\n"
      "§§§ Error code 15: argument syntax in gram#1 rule 1\n"
      "??? /f S --> C4\n";
  // The glossary opened after the grammar writes its name into the grammar's header.
  const std::string unsaved = "quelmor: the changes to " + RealDir() + "/g.qmgr were not saved\n";
  const auto before = Files();
  for (const char* command : {"Produce items", "Compile"}) {
    for (const bool grammarFirst : {true, false}) {
      const std::vector<std::string> documents =
          grammarFirst ? std::vector<std::string>{"g.qmgr", "-gl.t"} : std::vector<std::string>{"-gl.t", "g.qmgr"};
      std::vector<std::string> args = {"--menu", command, "--dump", "Data"};
      args.insert(args.end(), documents.begin(), documents.end());
      const Outcome r = Quelmor(args);
      const std::string what = std::string(command) + (grammarFirst ? ", grammar first" : ", glossary first");
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.signal, 0) << what;
      EXPECT_EQ(r.err, "quelmor: '" + std::string(command) + "': " + errors + (grammarFirst ? unsaved : ""))
          << what;
      EXPECT_EQ(r.out, "-gl.t\n") << what;   // the Data window names the glossary
      EXPECT_EQ(Files(), before) << what;
    }
  }
}

// A play that the polymetric expansion abandons fails with the expansion's report,
// and no file is written.
TEST_F(RunFailures, APlayTheExpansionAbandonsFailsWithItsReport) {
  const struct {
    const char* rule;
    const char* report;
  } items[] = {
      {"S --> {C4 /3/2 , {_ *3/2 D4}}", "Conflicting field duration (field 2)…"},
      {"S --> {*3/2 C4 . … D4 E4}", "Not enough time for undetermined rest (beat 2)"},
  };
  // The files are asked for only when a performance begins: the answers are not used.
  const std::pair<std::vector<std::string>, std::string> outputs[] = {
      {{"--midi-log", "tmp/t.log"}, ""},
      {{"--menu", "Write MIDI file", "--answer", "out.mid"}, "quelmor: answer ‘out.mid’ was not used\n"},
      {{"--menu", "Write Csound score", "--answer", "out.sco"}, "quelmor: answer ‘out.sco’ was not used\n"},
  };
  Put("-ho.t", "a\r");
  for (const auto& item : items) {
    Put("-gr.t", std::string("-ho.t\r") + item.rule + "\r");
    const auto before = Files();
    for (const auto& [output, unused] : outputs) {
      std::vector<std::string> args = output;
      for (const char* a : {"--menu", "Produce items", "--menu", "Play selection", "-gr.t"}) args.emplace_back(a);
      const Outcome r = Quelmor(args);
      EXPECT_EQ(r.status, 1) << item.rule << " " << output[1];
      EXPECT_EQ(r.err, std::string("quelmor: 'Play selection': ") + item.report + "\n" + unused)
          << item.rule << " " << output[1];
      EXPECT_EQ(Files(), before) << item.rule << " " << output[1];
    }
  }
}

// A Csound score that can't be made, or can't be completed, fails the run with the
// path and the reason, as a MIDI file does; nothing is left under the chosen name.
TEST_F(RunFailures, AScoreThatCantBeWrittenFailsWithItsPath) {
  Put("-ho.t", "a\r");
  Put("-gr.t", "-ho.t\rS --> C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5\r");
  RunOptions small;
  small.fileSizeLimit = 600;   // the score is longer; the standard error is shorter
  const struct {
    const char* what;
    std::vector<std::string> answers;
    RunOptions options;
    std::string err;
  } cases[] = {
      {"a device", {"/dev/full", "Yes"}, {},
       "quelmor: save dialog \"Save file as:\" (Csound score, default name \"t.sco\") -> /dev/full (answered)\n"
       "quelmor: question \"“full” already exists. Do you want to replace it?\" -> Yes (answered)\n"
       "quelmor: 'Play selection': Can't save /dev/full: not a regular file\n"},
      {"a folder that isn't there", {"/proc/nowhere/out.sco"}, {},
       "quelmor: save dialog \"Save file as:\" (Csound score, default name \"t.sco\") -> /proc/nowhere/out.sco (answered)\n"
       "quelmor: 'Play selection': Can't save /proc/nowhere/out.sco: No such file or directory\n"},
      {"a disk that fills up", {"out.sco"}, small,
       "quelmor: save dialog \"Save file as:\" (Csound score, default name \"t.sco\") -> out.sco (answered)\n"
       "quelmor: alert \"Error saving ‘out.sco’\" -> OK (default)\n"
       "quelmor: Can't save {dir}/out.sco: File too large\n"},
  };
  for (const auto& c : cases) {
    const auto before = Files();
    std::vector<std::string> args = {"--menu", "Write Csound score"};
    for (const std::string& a : c.answers) args.insert(args.end(), {"--answer", a});
    for (const char* a : {"--menu", "Produce items", "--menu", "Play selection", "-gr.t"}) args.emplace_back(a);
    const Outcome r = Quelmor(args, c.options);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
    EXPECT_EQ(Files(), before) << c.what;
  }
}

// With "Display items" off, "Produce items" performs the item and the end alert's Done
// produces another: where nobody answers, the run stops after the item asked for and
// closes the file at its end, which fails the run when it can't be completed.
TEST_F(RunFailures, ABatchRunPerformsTheItemItAskedForOnce) {
  constexpr int kDisplayItemsLine = 22;   // the 10th run switch
  PutSettings("-se.d", {{kDisplayItemsLine, "0"}});
  Put("-ho.t", "a\r");
  Put("-gr.x", "-se.d\r-ho.t\rS --> C4 D4\r");
  const std::string played =
      "quelmor: save dialog \"Save file as:\" (MIDI file, default name \"x.mid\") -> out.mid (answered)\n"
      "quelmor: alert \"The item has been played.\" -> Done (default)\n";
  const std::vector<std::string> args = {"--menu", "Write MIDI file", "--answer", "out.mid", "--menu", "Produce items",
                                         "-gr.x"};
  RunOptions bounded;
  bounded.timeLimit = 30;
  Outcome r = Quelmor(args, bounded);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 1000);
  EXPECT_EQ(r.err, played);
  const std::string file = Slurp(dir + "/out.mid");
  EXPECT_EQ(file.rfind("MThd", 0), 0u);
  EXPECT_NE(file.find("\x90\x3C"), std::string::npos);   // C4 on
  EXPECT_NE(file.find("\x3E"), std::string::npos);        // D4
  fs::remove(dir + "/out.mid");

  RunOptions small = bounded;
  // The file is longer; the standard error (the driver's start-up lines with it) shorter.
  small.fileSizeLimit = 400;
  const auto before = Files();
  r = Quelmor(args, small);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, played + "quelmor: Can't save " + RealDir() + "/out.mid: File too large\n");
  EXPECT_EQ(Files(), before);
}

// "Show periods" prints into the Data window, which holds at most 16 MiB of text: an
// expansion that would pass it stops there, told, and the command fails; a rest
// longer than an item can hold is refused before anything is made for it.
TEST_F(RunFailures, ShowPeriodsStopsWhereTheTextOrTheItemCantHoldIt) {
  const std::string full = "The ‘Data’ window can hold at most 16777216 characters of text: what would go beyond it "
                           "was left out";
  const struct {
    const char* what;
    const char* item;
    std::string err;
  } cases[] = {
      {"an expansion of 148 MB", "{Eb5 Eb4 C4 {{2 100/3 . 1/2 C#3} - {_ F#3 C5 0} F3} . 100/3 1/2 G4}",
       "quelmor: alert \"" + full + "\" -> OK (default)\nquelmor: 'Show periods': " + full +
           "\nquelmor: the changes to {dir}/x.qmda were not saved\n"},
      {"a rest of 2^32 - 1 beats", "C4 4294967295 D4",
       "quelmor: 'Show periods': A rest of 4294967295 beats is longer than an item can hold\n"},
  };
  RunOptions bounded;
  bounded.timeLimit = 60;
  for (const auto& c : cases) {
    Put("x.qmda", std::string(c.item) + "\r");
    const auto before = Files();
    const Outcome r = Quelmor({"--menu", "Select all", "--menu", "Show periods", "x.qmda"}, bounded);
    EXPECT_EQ(r.signal, 0) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
    EXPECT_EQ(Files(), before) << c.what;
  }
  // A document that a window's text can't hold is not read.
  Put("big.qmda", std::string(static_cast<std::size_t>(16 * 1024 * 1024) + 1, 'a'));
  const Outcome r = Quelmor({"--dump", "Data", "big.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("quelmor: alert \"" + full + "\" -> OK (default)\nquelmor: some documents could not be opened\n", 0),
            0u)
      << r.err;
}

}  // namespace
