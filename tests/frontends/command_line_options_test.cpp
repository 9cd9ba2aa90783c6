// What the options of the command line do when the run does not go as they say: an
// answer that no prompt took, a file chosen in a dialog that isn't there, names
// written in another case, a setting of the environment that names nothing.

#include <filesystem>
#include <map>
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
  const char* what;
  std::map<std::string, std::string> files;   // put in the folder before the run
  std::vector<std::string> args;              // "{dir}" for the folder
  int status;
  std::string err;
  std::vector<std::string> after;             // the names of the folder's files after the run
  RunOptions options = {};
  std::string out = "";
};

class Options : public CommandLine {
 protected:
  // Empties the folder but for the run's own configuration and temporary folders.
  void Empty() const {
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "config" && name != "tmp") fs::remove_all(e.path());
    }
    fs::remove_all(dir + "/config");
    fs::create_directory(dir + "/config");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Files()) names.push_back(name);
    return names;
  }
  void Run(const std::vector<FolderCase>& cases) const {
    for (const FolderCase& c : cases) {
      Empty();
      for (const auto& [name, bytes] : c.files) Put(name, bytes);
      std::vector<std::string> args;
      for (const std::string& a : c.args) args.push_back(InDir(a, RealDir()));
      const Outcome r = Quelmor(args, c.options);
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
      EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
      EXPECT_EQ(r.out, c.out) << c.what;
      EXPECT_EQ(Names(), c.after) << c.what;
      // The files put there are as they were, unless the run removed them.
      for (const auto& [name, bytes] : c.files) {
        if (!fs::exists(dir + "/" + name)) continue;
        EXPECT_EQ(Slurp(dir + "/" + name), bytes) << c.what << ": " << name;
      }
    }
  }
};

const std::map<std::string, std::string> kGrammar = {{"-ho.t", "a b\r"}, {"-gr.t", "-ho.t\rS <-> a b\r"}};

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
  EXPECT_EQ(Slurp(dir + "/out.mid").substr(0, 4), "MThd");
  EXPECT_EQ(Slurp(dir + "/out.sco").substr(0, 15), "; Csound score\r");
}

TEST_F(Options, AMidiBackEndSettingThatNamesNoBackEndIsAnError) {
  RunOptions bogus;
  bogus.env = {"QUELMOR_MIDI_BACKEND=coremidi"};
  RunOptions empty;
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
      {"an empty setting is no setting",
       kGrammar,
       {"--menu", "Produce items", "--dump", "Data", "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t"},
       empty,
       "a b\n"},
  });
}

TEST_F(Options, MenuCommandsWindowsAndDialogItemsAreNamedInAnyCase) {
  Run({
      {"a menu command, a window, a dialog item",
       kGrammar,
       {"--menu", "produce ITEMS", "--menu", "action/COMPILE", "--click", "tempo/smooth TIME", "--dump", "DATA",
        "-gr.t"},
       0,
       "",
       {"-gr.t", "-ho.t"},
       {},
       "a b\n"},
  });
}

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
       "quelmor: no dialog item 'Note names/H'\n",
       {"-gr.t", "-ho.t"}},
      {"an unknown dialog is told before anything runs",
       kGrammar,
       {"--menu", "Produce items", "--click", "Nowhere/OK", "--dump", "Data", "-gr.t"},
       2,
       "quelmor: no dialog item 'Nowhere/OK'\n",
       {"-gr.t", "-ho.t"}},
  });
}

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
