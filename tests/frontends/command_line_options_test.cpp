// What the options of the command line do when the run does not go as they say: an
// answer that no prompt took, a file chosen in a dialog that isn't there, names
// written in another case, a setting of the environment that names nothing.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/qm_test.h"

namespace {

namespace fs = std::filesystem;

// A case run in an empty folder holding only its own files: the exit status, the
// whole standard error ("{dir}" for the folder) and the folder's files after the run.
struct FolderCase {
  // Names the case in the failure messages, since the expectations in Run are the same lines for
  // every case of a table.
  const char* what;
  std::map<std::string, std::string> files;   // put in the folder before the run
  std::vector<std::string> args;              // "{dir}" for the folder
  // The cases expect 0 for a run that went through, 1 for a command that failed or was refused as
  // it ran, and 2 for a wrong use, such as an unknown name or a command that isn't available.
  int status;
  // Compared after Finish has taken off the start-up lines of the virtual MIDI back end, so a case
  // without --midi-log doesn't list them.
  std::string err;
  // Must be in the byte order of a std::map's keys, as Names gives them: "-gr.t" before "-ho.t",
  // "out.mid" before "out.sco". The run's own "config" and "tmp" are left out.
  std::vector<std::string> after;             // the names of the folder's files after the run
  RunOptions options = {};
  // Left empty, it still is compared: the run must then print nothing on standard output.
  std::string out = "";
};

// Runs tables of cases, all in the one folder that SetUp makes for the test. Run empties the
// folder before each case and not after it, so a test can still read the files of its last case
// once Run returns.
class Options : public CommandLine {
 protected:
  // Empties the folder but for the run's own configuration and temporary folders.
  void Empty() const {
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      // "tmp" has to stay: Start opens tmp/out and tmp/err there, which creates files but no
      // folders. What an earlier case printed doesn't leak into the next, because Start truncates
      // both.
      if (name != "config" && name != "tmp") fs::remove_all(e.path());
    }
    // Made anew rather than kept, so that a configuration file left by one case can't change how
    // the next one starts.
    fs::remove_all(dir + "/config");
    fs::create_directory(dir + "/config");
  }
  // The keys of Files(), hence sorted; an entry inside a folder comes as its path relative to the
  // test's folder, and the folder itself is listed too.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Files()) names.push_back(name);
    return names;
  }
  // Uses EXPECT throughout, so a case that fails doesn't keep the following ones from running;
  // each begins from an emptied folder and depends on none before it.
  void Run(const std::vector<FolderCase>& cases) const {
    for (const FolderCase& c : cases) {
      Empty();
      // Put makes no folders and reports no failure, so these must be plain file names.
      for (const auto& [name, bytes] : c.files) Put(name, bytes);
      std::vector<std::string> args;
      // The arguments and the expected messages take the same real path, so they agree even if
      // TMPDIR leads through a symbolic link. Names without "{dir}" are found as well, since the
      // program is started inside the folder.
      for (const std::string& a : c.args) args.push_back(InDir(a, RealDir()));
      const Outcome r = Quelmor(args, c.options);
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
      EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
      EXPECT_EQ(r.out, c.out) << c.what;
      // Catches a file too many as well as one too few: a case that writes a log or a score into
      // the folder has to list it.
      EXPECT_EQ(Names(), c.after) << c.what;
      // The files put there are as they were, unless the run removed them.
      for (const auto& [name, bytes] : c.files) {
        // A file that is gone is passed over here because the comparison of names has already
        // judged whether it should be.
        if (!fs::exists(dir + "/" + name)) continue;
        // Compares bytes, CR line ends included, so a case in this table can't be one that is
        // meant to change a file it put there.
        EXPECT_EQ(Slurp(dir + "/" + name), bytes) << c.what << ": " << name;
      }
    }
  }
};

// The first line of "-gr.t" names the alphabet, which is opened along with it. The one rule gives
// the item "a b", so a case that produces an item and dumps the Data window expects "a b\n".
const std::map<std::string, std::string> kGrammar = {{"-ho.t", "a b\r"}, {"-gr.t", "-ho.t\rS <-> a b\r"}};

// The dialog takes the answer and says so before the opening fails, hence the order of the lines
// and the status 1. In the last case no command opens the dialog: it comes from loading "g.qmgr",
// whose first line names an alphabet that isn't in the folder.
TEST_F(Options, AFileChosenInAnOpenDialogThatIsNotThereFailsTheCommand) {
  Run({
      {"settings",
       {},
       {"--menu", "Load settings...", "--answer", "/no/such/-se.x"},
       1,
       "quelmor: open dialog \"Select a file:\" -> /no/such/-se.x (answered)\n"
       "quelmor: 'Load settings...': Can't open /no/such/-se.x: No such file or directory\n",
       {}},
      {"weights, from the control panel's button",
       kGrammar,
       {"--click", "Control pannel/Load weights", "--answer", "{dir}/gone.wg", "-gr.t"},
       1,
       "quelmor: open dialog \"Select a file:\" -> {dir}/gone.wg (answered)\n"
       "quelmor: 'Control pannel/Load weights': Can't open {dir}/gone.wg: No such file or directory\n",
       {"-gr.t", "-ho.t"}},
      {"a folder",
       {},
       {"--menu", "Load settings...", "--answer", "{dir}"},
       1,
       "quelmor: open dialog \"Select a file:\" -> {dir} (answered)\n"
       "quelmor: 'Load settings...': Can't open {dir}: not a regular file\n",
       {}},
      {"a missing alphabet located where it isn't",
       {{"g.qmgr", "-ho.gone\rS --> a b\r"}},
       {"--answer", "{dir}/-ho.nothere", "g.qmgr"},
       1,
       "quelmor: open dialog \"Select a file:\" -> {dir}/-ho.nothere (answered)\n"
       "quelmor: some documents could not be opened\n"
       "Can't open ‘-ho.gone’ (the alphabet named in ‘g.qmgr’): no such file in {dir}\n"
       "quelmor: Can't open {dir}/-ho.nothere: No such file or directory\n",
       {"g.qmgr"}},
  });
}

// With both file outputs on, the score's dialog comes first, then the MIDI file's;
// each says what it saves and the name it proposes.
TEST_F(Options, TheSaveDialogsOfTheTwoFileOutputsSayWhatTheySave) {
  // The MIDI file is switched on first, yet the score's dialog comes first. The answers name no
  // prompt, so they are taken in the order of the dialogs: "out.sco", then "out.mid". The proposed
  // names come from the grammar's: "-gr.x" gives "x.sco" and "x.mid".
  Run({
      {"in the order they come",
       {{"-gr.x", "S --> C4 D4\r"}},
       {"--menu", "Write MIDI file", "--menu", "Write Csound score", "--answer", "out.sco", "--answer", "out.mid",
        "--menu", "Produce items", "--menu", "Play selection", "-gr.x"},
       0,
       "quelmor: save dialog \"Save file as:\" (Csound score, default name \"x.sco\") -> out.sco (answered)\n"
       "quelmor: save dialog \"Save file as:\" (MIDI file, default name \"x.mid\") -> out.mid (answered)\n"
       "quelmor: question \"Play again ?\" -> No (default)\n",
       {"-gr.x", "out.mid", "out.sco"}},
  });
  // The files of the case above are still there. A standard MIDI file opens with the four bytes
  // "MThd".
  EXPECT_EQ(Slurp(dir + "/out.mid").substr(0, 4), "MThd");
  // Fifteen characters: the fourteen of the score's first line and the CR that ends it.
  EXPECT_EQ(Slurp(dir + "/out.sco").substr(0, 15), "; Csound score\r");
}

// The unknown name stops the run before the log is created: "t.log" is among the files of the
// second case and not of the first.
TEST_F(Options, AMidiBackEndSettingThatNamesNoBackEndIsAnError) {
  RunOptions bogus;
  // Start drops its own "QUELMOR_MIDI_BACKEND=virtual" when the name is given again, so the
  // program sees this value alone.
  bogus.env = {"QUELMOR_MIDI_BACKEND=coremidi"};
  RunOptions empty;
  // Start compares names up to and including the '=', so this entry with nothing after it still
  // replaces the default one, and the variable is set but empty.
  empty.env = {"QUELMOR_MIDI_BACKEND="};
  Run({
      {"an unknown name",
       kGrammar,
       {"--midi-log", "t.log", "--menu", "Produce items", "-gr.t"},
       2,
       "quelmor: QUELMOR_MIDI_BACKEND is 'coremidi', which names no MIDI back end (it takes alsa, jack or "
       "virtual)\n",
       {"-gr.t", "-ho.t"},
       bogus},
      // (played to the log, so that the run is the same whatever MIDI system the
      // machine has)
      {"an empty setting is no setting",
       kGrammar,
       {"--midi-log", "t.log", "--menu", "Produce items", "--dump", "Data", "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t", "t.log"},
       empty,
       "a b\n"},
  });
}

// The item "a b" on standard output shows that the names were not just accepted: the command ran
// and the window was found.
TEST_F(Options, MenuCommandsWindowsAndDialogItemsAreNamedInAnyCase) {
  Run({
      {"a menu command, a window, a dialog item",
       kGrammar,
       {"--menu", "action/COMPILE", "--menu", "produce ITEMS", "--click", "tempo/smooth TIME", "--dump", "DATA",
        "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t"},
       {},
       "a b\n"},
  });
}

// Answers left over are told at the end, in the order given, and don't fail the run. Unlike the
// names of commands, an alert's answer is compared with its case: "ok" is left over where "OK" is
// taken.
TEST_F(Options, AnAnswerThatNoPromptTookIsTold) {
  Run({
      {"nothing asked",
       kGrammar,
       {"--answer", "Yes", "--answer", "out.mid", "--menu", "Produce items", "-gr.t"},
       0,
       "quelmor: answer ‘Yes’ was not used\nquelmor: answer ‘out.mid’ was not used\n",
       {"-gr.t", "-ho.t"}},
      // A notice takes only its button's title: a number is left for the next prompt.
      {"an alert takes OK, and nothing else",
       {},
       {"--answer", "1", "--answer", "cancel", "--answer", "ok", "--menu", "Produce items"},
       0,
       "quelmor: alert \"Can't produce items because grammar is empty\" -> OK (default)\n"
       "quelmor: answer ‘1’ was not used\nquelmor: answer ‘cancel’ was not used\n"
       "quelmor: answer ‘ok’ was not used\n",
       {}},
      {"OK, taken by the alert",
       {},
       {"--answer", "OK", "--menu", "Produce items"},
       0,
       "quelmor: alert \"Can't produce items because grammar is empty\" -> OK (answered)\n",
       {}},
  });
}

// The radios of the "Note names" dialog get their titles from the note convention:
// the click is resolved when it is made, after the command that titles them.
TEST_F(Options, AClickIsResolvedWhenItRuns) {
  // The item of a dialog is looked up when its click comes, because a command before it may have
  // given the item its title; the dialog's own name is looked up before the run. Both failing
  // cases expect nothing on standard output, although they ask for a dump of Data.
  Run({
      {"titled by the command before",
       {},
       {"--menu", "French note convention", "--click", "Note names/reb", "--click", "Note names/OK"},
       0,
       "",
       {}},
      {"an item that no command titles stops the run there",
       kGrammar,
       {"--menu", "Produce items", "--click", "Note names/H", "--menu", "Produce items", "--dump", "Data", "-gr.t"},
       2,
       "quelmor: no dialog item 'Note names/H' (nearest: 'OK'; --help dialogs lists them all)\n",
       {"-gr.t", "-ho.t"}},
      {"an unknown dialog is told before anything runs",
       kGrammar,
       {"--menu", "Produce items", "--click", "Nowhere/OK", "--dump", "Data", "-gr.t"},
       2,
       "quelmor: no dialog item 'Nowhere/OK': no dialog named 'Nowhere' (--help dialogs lists them all)\n",
       {"-gr.t", "-ho.t"}},
  });
}

// The same file is reached in three ways: by the name given to open, by a path with "./" in it,
// and through a header line. A comparison of the names as text would miss the second. Run then
// checks that the documents still hold their bytes.
TEST_F(Options, TheMidiLogIsNeverOneOfTheRunsDocuments) {
  const std::map<std::string, std::string> grammar = {{"-gr.n", "S --> C4\r"}};
  Run({
      {"a document given to open",
       grammar,
       {"--midi-log", "-gr.n", "--menu", "Produce items", "-gr.n"},
       2,
       "quelmor: the MIDI log '-gr.n' is the document '-gr.n' of this run, which the log would replace\n",
       {"-gr.n"}},
      {"under another path",
       grammar,
       {"--midi-log", "{dir}/./-gr.n", "-gr.n"},
       2,
       "quelmor: the MIDI log '{dir}/./-gr.n' is the document '-gr.n' of this run, which the log would replace\n",
       {"-gr.n"}},
      {"a document that a header line names",
       kGrammar,
       {"--midi-log", "-ho.t", "--menu", "Produce items", "-gr.t"},
       2,
       "quelmor: the MIDI log '-ho.t' is the document '{dir}/-ho.t' of this run, which the log would replace\n",
       {"-gr.t", "-ho.t"}},
      {"another file is written",
       grammar,
       {"--midi-log", "play.log", "--menu", "Produce items", "-gr.n"},
       0,
       "",
       {"-gr.n", "play.log"}},
  });
}

}  // namespace

namespace {

// The example project, whose play asks two questions before any save dialog.
std::string Blues() { return std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues"; }

// Both come from Play selection. They are asked one after the other when the first gets Yes; a
// case that answers it No or leaves it with cancel writes its lines out, since the second question
// doesn't come then.
const std::string kBluesQuestions =
    "quelmor: question \"Selection contains variables. Use grammar to derive them ?\" -> Yes (default)\n"
    "quelmor: question \"Reset random sequence ?\" -> No (default)\n";

// A plain answer goes to the prompts in turn, while PROMPT=ANSWER waits for the prompt it names:
// "play again=no" is given first and taken last. The name may be in any case, and may be a save
// dialog's subject or a piece of a question's text, such as "selection contains". A named answer
// that doesn't fit ends the run with status 2 instead of being left over.
TEST_F(Options, AnAnswerMayNameItsPrompt) {
  // The example is opened by its full path and not copied into the folder, so the cases start with
  // no files and list just what the run writes.
  const std::vector<std::string> play = {"--menu", "Produce items", "--menu", "Play selection", Blues()};
  // Puts a case's own arguments before the common ones, so the file outputs are switched on before
  // the item is played.
  const auto with = [&play](std::vector<std::string> args) {
    args.insert(args.end(), play.begin(), play.end());
    return args;
  };
  Run({
      {"the save dialog named by its subject, after two questions that take their defaults",
       {},
       with({"--menu", "Write Csound score", "--answer", "csound SCORE=out.sco"}),
       0,
       kBluesQuestions +
           "quelmor: save dialog \"Save file as:\" (Csound score, default name \"blues.sco\") -> out.sco (answered)\n"
           "quelmor: question \"Play again ?\" -> No (default)\n",
       {"out.sco"}},
      {"two save dialogs, answered in the other order, and a question by its text",
       {},
       with({"--menu", "Write MIDI file", "--menu", "Write Csound score", "--answer", "play again=no", "--answer",
             "MIDI file=o.mid", "--answer", "Csound score=o.sco"}),
       0,
       kBluesQuestions +
           "quelmor: save dialog \"Save file as:\" (Csound score, default name \"blues.sco\") -> o.sco (answered)\n"
           "quelmor: save dialog \"Save file as:\" (MIDI file, default name \"blues.mid\") -> o.mid (answered)\n"
           "quelmor: question \"Play again ?\" -> No (answered)\n",
       {"o.mid", "o.sco"}},
      {"a file name holding '=' is a plain answer when a '/' comes before it",
       {},
       with({"--menu", "Write Csound score", "--answer", "No", "--answer", "./a=b.sco"}),
       0,
       "quelmor: question \"Selection contains variables. Use grammar to derive them ?\" -> No (answered)\n"
       "quelmor: save dialog \"Save file as:\" (Csound score, default name \"blues.sco\") -> ./a=b.sco (answered)\n"
       "quelmor: question \"Play again ?\" -> No (default)\n",
       {"a=b.sco"}},
      {"a named answer that fits none of its prompt's answers is a wrong use",
       {},
       with({"--menu", "Write Csound score", "--answer", "selection contains=maybe"}),
       2,
       "quelmor: question \"Selection contains variables. Use grammar to derive them ?\" -> cancel (the queued "
       "answer fits none)\n"
       "quelmor: --answer 'selection contains=maybe' fits no answer of the question \"Selection contains "
       "variables. Use grammar to derive them ?\" (Yes, No, Cancel)\n",
       {}},
  });
}

// The expected list is built from the resource file itself, so an item added to a menu there must
// show up in the help without a change here. The windows and dialogs are checked by samples.
TEST_F(Options, TheHelpListsTheProgramsOwnNames) {
  // Every item of the menus, in their order, as the resource file has them.
  std::string expected;
  std::istringstream menus(Slurp(std::string(QM_SOURCE_DIR) + "/resources/menus.qmr"));
  std::string title;
  for (std::string line; std::getline(menus, line);) {
    // The title is what lies between the first quote and the last: in a line `menu "Action"` these
    // are at 5 and 12, so 12 - 5 - 1 = 6 characters are taken.
    if (line.rfind("menu ", 0) == 0) title = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
    const std::size_t item = line.find("  item \"");
    // Anything but 0 is passed over, both a line without the text and one that has it further on.
    if (item != 0) continue;
    // `  item "` is eight characters long, so the item's title starts at 8 and runs to the next
    // quote; what follows on the line is ignored.
    const std::string text = line.substr(8, line.find('"', 8) - 8);
    // Of the Script menu, the help lists this one command.
    if (title == "Script" && text != "Check script") continue;
    expected += title + "/" + text + "\n";
  }
  Outcome r = Quelmor({"--help", "menus"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string listed;
  std::istringstream lines(r.out);
  // The note on commands that aren't available is cut off, as the resource file doesn't have it. A
  // line without the note is kept whole, since find then gives npos.
  for (std::string line; std::getline(lines, line);)
    listed += line.substr(0, line.find(" (not available in this version)")) + "\n";
  // Compares the whole lists, so an item out of its order fails as much as one left out.
  EXPECT_EQ(listed, expected);
  // These are looked for in the uncut output, so the last one checks the note that the loop above
  // removed.
  for (const char* line : {"Action/Produce items\n", "File/New project\n", "Search/Find again\n",
                           "Devices/MIDI through the system driver (not available in this version)\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;

  // Each line gives the window's title, its kind and the menu item that opens it, if there is one:
  // "Info" has none. Title and menu item may differ, as "Tempo" and "Metronome..." do.
  r = Quelmor({"--help", "windows"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Grammar (text; Windows/Grammar)\n", "Tempo (dialog; Settings/Metronome...)\n",
                           "Control pannel (dialog; Windows/Control panel)\n", "Info (text)\n",
                           "MIDI orchestra (dialog; Devices/MIDI orchestra)\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  // Fixes the number of lines, so a window added to the list or dropped from it needs a new number
  // here even when the samples above are still found.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 39);

  // The topic is taken in any case. Fields are listed by number, with their label if they have
  // one; the number can stand for the field in --field too, as in "Control pannel/19=x" below.
  r = Quelmor({"--help", "DIALOGS"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* text : {"Tempo (Settings/Metronome...)\n", "  radio button: Smooth time\n",
                           "Control pannel (Windows/Control panel)\n  button: Produce items\n",
                           "Tuning (Settings/Tuning...)\n", "MIDI devices (Devices/MIDI devices...)\n",
                           "  button: Save as start-up\n", "  field 1: Metronome\n", "  check box: Display items\n",
                           "  field 19\n"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
  r = Quelmor({"--help"});
  EXPECT_NE(r.out.find("--help [TOPIC]"), std::string::npos) << r.out;
}

// "Metronome" here is the dialog titled "Tempo", named by the item that opens it, with or without
// its menu and its dots. In "Settings/Metronome.../Striated time" the last part is the item
// clicked. The two dumps are printed in the order they were asked for.
TEST_F(Options, AWindowOrDialogIsNamedByItsMenuItemToo) {
  Run({
      {"the Settings menu's items, with or without their dots",
       kGrammar,
       {"--click", "Metronome/Smooth time", "--click", "Settings/Metronome.../Striated time", "--click",
        "tuning.../OK", "--click", "Buffer size.../Limit the buffer", "--menu", "Produce items", "--dump",
        "Show messages", "--dump", "Data", "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t"},
       {},
       "Computing item…\na b\n"},
      {"the Windows menu's",
       kGrammar,
       {"--click", "Control panel/Produce items", "--dump", "Data", "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t"},
       {},
       "a b\n"},
  });
}

// The suggestion has the form of what was typed: with the menu if the menu was given, without it
// if not. "Metronom" gets the menu item 'Metronome...' and not the title "Tempo", and "Dance" is
// near nothing, so the message has no suggestion.
TEST_F(Options, AnUnknownNameIsAnsweredWithTheNearestNames) {
  Run({
      {"a menu command", {}, {"--menu", "Produce itemz"}, 2,
       "quelmor: no menu command 'Produce itemz' (nearest: 'Produce items'; --help menus lists them all)\n", {}},
      {"with its menu", {}, {"--menu", "Action/Produce itemz"}, 2,
       "quelmor: no menu command 'Action/Produce itemz' (nearest: 'Action/Produce items'; --help menus lists "
       "them all)\n",
       {}},
      {"a window to print", {}, {"--dump", "Dat"}, 2,
       "quelmor: no text window named 'Dat' (nearest: 'Data'; --help windows lists them all)\n", {}},
      {"a dialog", {}, {"--click", "Metronom/Smooth time"}, 2,
       "quelmor: no dialog item 'Metronom/Smooth time': no dialog named 'Metronom' (nearest: 'Metronome...'; "
       "--help dialogs lists them all)\n",
       {}},
      {"an item of a dialog", {}, {"--click", "Control pannel/Lern weights"}, 2,
       "quelmor: no dialog item 'Control pannel/Lern weights' (nearest: 'Learn weights'; --help dialogs lists them "
       "all)\n",
       {}},
      {"nothing near", {}, {"--menu", "Dance"}, 2, "quelmor: no menu command 'Dance' (--help menus lists them all)\n",
       {}},
  });
}

// The notices don't fail the run. Only Data is dumped, so the text that went into the Scrap window
// must not appear on standard output.
TEST_F(Options, ADocumentWhoseNameTellsNoKindSaysWhereItOpened) {
  Run({
      {"a text file goes into the Scrap window, a file without extension into the Data window",
       {{"mypiece.txt", "S --> C4\n"}, {"notes", "C4 D4\n"}},
       {"--dump", "Data", "mypiece.txt", "notes"},
       0,
       "quelmor: ‘mypiece.txt’ opened into the Scrap window: its name tells no kind of document (a grammar is "
       "named -gr.NAME or NAME.qmgr)\n"
       "quelmor: ‘notes’ opened into the Data window: its name tells no kind of document (a grammar is named "
       "-gr.NAME or NAME.qmgr)\n",
       {"mypiece.txt", "notes"},
       {},
       "C4 D4\n"},
      {"a name that tells its kind says nothing", {{"-gr.x", "S --> C4\r"}}, {"-gr.x"}, 0, "", {"-gr.x"}},
  });
}

// The log is created before the command is refused, so "t.log" is there in the first case. Where
// Real-time MIDI fails, the next command doesn't run: otherwise Produce items would add its alert
// about the empty grammar. With --midi-log a driver is running, and the two choices switch it off
// and on again.
TEST_F(Options, ACommandThatCantDoWhatItWasChosenForFails) {
  Run({
      {"Play selection with nothing selected",
       {{"x.qmda", "C4 D4\r"}},
       {"--midi-log", "t.log", "--menu", "Play selection", "x.qmda"},
       2,
       "quelmor: ‘Play selection’ is not available now: nothing is selected in the ‘Data’ window\n",
       {"t.log", "x.qmda"}},
      {"Piano roll chosen before an item exists is a switch", {}, {"--menu", "Piano roll"}, 0, "", {}},
      {"Piano roll with an item", {{"x.qmda", "C4 D4\r"}}, {"--menu", "Piano roll", "x.qmda"}, 0, "", {"x.qmda"}},
      {"Real-time MIDI with no driver", {}, {"--menu", "Real-time MIDI", "--menu", "Produce items"}, 1,
       "quelmor: 'Real-time MIDI': Real-time MIDI can't be switched on: no MIDI driver is running\n", {}},
      {"Real-time MIDI switched off and on with the log's driver", kGrammar,
       {"--midi-log", "t.log", "--menu", "Real-time MIDI", "--menu", "Real-time MIDI", "-gr.t"}, 0, "",
       {"-gr.t", "-ho.t", "t.log"}},
  });
  // The usage, in place of a run that was asked nothing.
  const Outcome r = Quelmor({});
  EXPECT_EQ(r.status, 2);
  // rfind from position 0 finds the text at the very start or not at all.
  EXPECT_EQ(r.err.rfind("usage: quelmor [OPTIONS] [DOCUMENT...]\n", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

// Two performances, each of which starts the driver clock again: the log's dates
// still only go forwards.
TEST_F(Options, TheMidiLogsDatesNeverGoBackwards) {
  Put("x.qmda", "C4 D4 E4\r{F4 G4, A4}\r");
  const Outcome r = Quelmor({"--midi-log", "t.log", "--menu", "Select all", "--menu", "Play selection", "--menu",
                             "Play selection", "x.qmda"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream log(Slurp(dir + "/t.log"));
  // Below every date, so a first date of 0 passes. Equal dates pass as well; just a step back
  // fails.
  long last = -1;
  int lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    // The date is what stands before the first colon. std::stol throws on a line that doesn't
    // begin with a number, which fails the test too.
    const long date = std::stol(line.substr(0, line.find(':')));
    EXPECT_GE(date, last) << "line " << lines + 1 << ": " << line;
    last = date;
  }
  // Without this an empty or very short log would pass, as the loop would have little or nothing
  // to compare.
  EXPECT_GT(lines, 40);
}

// Reads what the program writes on its terminal until text comes (ten seconds at most).
bool ReadUntil(int terminal, const std::string& text, std::string* seen) {
  // A thousand turns of at most 10 ms each make the ten seconds. The search covers all that was
  // read so far, so a text split between two reads is still found.
  for (int i = 0; i < 1000 && seen->find(text) == std::string::npos; ++i) {
    pollfd p{terminal, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char block[1024];
    const ssize_t n = ::read(terminal, block, sizeof block);
    // Reading fails once the program has closed its terminal; the text wasn't there at the start
    // of this turn and can't come any more.
    if (n <= 0) return false;
    seen->append(block, static_cast<std::size_t>(n));
  }
  return seen->find(text) != std::string::npos;
}

TEST_F(Options, ALongTaskShowsItsProgressOnATerminal) {
  Put("-ho.t", "a\r");
  Put("-gr.e", "-ho.t\rS --> a S\r");   // a derivation that never ends
  RunOptions terminal;
  terminal.stderrTerminal = true;
  const Child c = Start(QM_BINARY, {"--menu", "Produce items", "-gr.e"}, terminal);
  ASSERT_GE(c.errTerminal, 0);
  std::string seen;
  // Kept and checked later: the program is interrupted and waited for first, so a run that shows
  // nothing isn't left going when the test fails.
  const bool shown = ReadUntil(c.errTerminal, "(1 s)", &seen);
  ::kill(c.pid, SIGINT);
  const Outcome r = Finish(c, terminal);
  // Finish reads just what was left on the terminal, so the two parts together are the whole.
  seen += r.err;
  ASSERT_TRUE(shown) << seen;
  // The status is 1 and not -1: the program handles the interrupt and exits by itself instead of
  // being ended by the signal.
  EXPECT_EQ(r.status, 1);
  // The CR goes back to the start of the line and "\033[K" erases the rest, so the progress is
  // rewritten in place. Parts are searched for rather than the whole compared, since ReadUntil
  // leaves the MIDI start-up lines in its part.
  EXPECT_NE(seen.find("\rquelmor: 'Produce items': Computing item… (1 s)\033[K"), std::string::npos) << seen;
  // Cleared before the next line, which stands alone.
  EXPECT_NE(seen.find("\r\033[Kquelmor: 'Produce items' was stopped by an interrupt"), std::string::npos) << seen;
}

}  // namespace

namespace {

// Typing into the fields of the dialogs: the text typed, the field left with Tab, the
// dialog read when the run leaves it; a refusal fails the run with the dialog's message.
TEST_F(Options, FieldsAreTypedAndTheirDialogsReadWhenLeft) {
  // A field's text is judged when its dialog is left, yet the message names the --field that typed
  // it. A value brought into range, such as 1 raised to 2 symbols, gives an alert and status 0; a
  // refused one gives status 1, and the commands after it don't run, so no "a b" is printed. A
  // wrong name or form gives 2.
  const std::vector<std::string> project = {"-gr.t", "-ho.t"};
  Run({
      {"the metronome, read before the next command",
       kGrammar,
       {"--field", "Tempo/Metronome=90", "--menu", "Produce items", "--dump", "Grammar", "-gr.t"},
       0,
       "",
       project,
       {},
       "-ho.t\nRND\n_mm(90.0000) _striated\ngram#1[1] S <-> a b\n"},
      {"a field named by its label without its unit, a value brought into its range",
       kGrammar,
       {"--field", "Buffer/buffer size=1", "--menu", "Produce items", "--dump", "Data", "-gr.t"},
       0,
       "quelmor: alert \"Minimum initial buffer size: 2 symbols\" -> OK (default)\n",
       project,
       {},
       "a b\n"},
      {"a floating dialog and its OK button",
       kGrammar,
       {"--field", "Tuning/MIDI key of C4=64", "--click", "Tuning/OK", "-gr.t"},
       0,
       "",
       project},
      {"a refused metronome: the commands after it don't run",
       kGrammar,
       {"--field", "Tempo/Metronome=fast", "--menu", "Produce items", "--dump", "Data", "-gr.t"},
       1,
       "quelmor: alert \"Incorrect numerical value\" -> OK (default)\n"
       "quelmor: 'Tempo/Metronome=fast': Incorrect numerical value\n",
       project},
      {"a refused default volume, read when the run ends",
       kGrammar,
       {"--field", "Default performance values/Volume=200", "-gr.t"},
       1,
       "quelmor: alert \"Default volume should be in range 1..127 (typ. 90). Can't accept 200\" -> OK (default)\n"
       "quelmor: 'Default performance values/Volume=200': Default volume should be in range 1..127 (typ. 90). "
       "Can't accept 200\n",
       project},
      {"a field named by its item number",
       kGrammar,
       {"--field", "Control pannel/19=x", "-gr.t"},
       1,
       "quelmor: alert \"Incorrect numerical value\" -> OK (default)\n"
       "quelmor: 'Control pannel/19=x': Incorrect numerical value\n",
       project},
      {"a field that is not there",
       kGrammar,
       {"--field", "Tempo/Tempo=90", "-gr.t"},
       2,
       "quelmor: no dialog field 'Tempo/Tempo' (--help dialogs lists them all)\n",
       project},
      {"a dialog that is not there", {}, {"--field", "Tempx/Metronome=9"}, 2,
       "quelmor: no dialog field 'Tempx/Metronome': no dialog named 'Tempx' (nearest: 'Tempo'; --help dialogs lists "
       "them all)\n",
       {}},
      {"no field named", {}, {"--field", "Tempo=90"}, 2,
       "quelmor: --field 'Tempo=90': a field is given as WINDOW/FIELD=TEXT\n", {}},
  });
}

// One click turns the box off, as it starts switched on; Data is then dumped empty. A dimmed
// button gives status 1 and not 2, because its name is right and just the moment is wrong: after
// Compile the same click works, and the grammar appears in the Trace window.
TEST_F(Options, TheRunSwitchBoxesAndTheDimmedButtonsTakeClicksAsTheUserMakesThem) {
  const std::vector<std::string> project = {"-gr.t", "-ho.t"};
  Run({
      {"display items switched off: the item is not printed",
       kGrammar,
       {"--click", "Computation settings/Display items", "--menu", "Produce items", "--dump", "Data", "-gr.t"},
       0,
       "",
       project},
      {"a button dimmed until a grammar is compiled",
       kGrammar,
       {"--click", "Control pannel/Show grammar", "-gr.t"},
       1,
       "quelmor: 'Control pannel/Show grammar': the item is dimmed: it can't be clicked now\n",
       project},
      {"then not",
       kGrammar,
       {"--menu", "Compile", "--click", "Control pannel/Show grammar", "--dump", "Trace", "-gr.t"},
       0,
       "",
       project,
       {},
       "\n\nRND\n_mm(60.0000) _striated\n[1] <127:127> RND S <-> a b\n// 0 error(s)\n"},
  });
}

}  // namespace
