// The Edit, Search, Misc and Windows commands from the command line, and the menus
// that tell a batch run what the state does not allow.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/qm_test.h"

namespace {

class EditCommandLine : public CommandLine {
 protected:
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out;
  };
  void Run(const std::vector<Case>& cases) const {
    for (const Case& c : cases) {
      const Outcome r = Quelmor(c.args);
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
      EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
      EXPECT_EQ(r.out, c.out) << c.what;
    }
  }
};

// A command the menus don't offer in the state it would run in fails the run (status 2)
// with the reason the state gives; the commands after it don't run, the windows are
// still printed.
TEST_F(EditCommandLine, ACommandTheMenusDontOfferNowIsRefusedWithItsReason) {
  Put("g.qmgr", "-ho.t\rS --> a b\r");
  Put("-ho.t", "a b\r");
  Put("x.qmda", "a b\r");
  Run({
      {"no grammar", {"--menu", "Templates"}, 2,
       "quelmor: ‘Templates’ is not available now: there is no grammar\n", ""},
      {"a grammar not compiled yet", {"--menu", "Templates", "--menu", "Produce items", "--dump", "Data", "g.qmgr"}, 2,
       "quelmor: ‘Templates’ is not available now: the grammar is not compiled yet (Compile)\n", ""},
      {"compiled already", {"--menu", "Compile", "--menu", "compile", "g.qmgr"}, 2,
       "quelmor: ‘compile’ is not available now: the grammar and the glossary are compiled already\n", ""},
      {"nothing selected", {"--menu", "Cut", "x.qmda"}, 2,
       "quelmor: ‘Cut’ is not available now: nothing is selected in the ‘Data’ window\n", ""},
      {"the front window", {"--menu", "Graphic", "--menu", "Paste", "x.qmda"}, 2,
       "quelmor: ‘Paste’ is not available now: the front window, ‘Graphic’, holds no document text\n", ""},
      {"a dialog in front", {"--menu", "Random sequence...", "--menu", "Save as...", "x.qmda"}, 2,
       "quelmor: ‘Save as...’ is not available now: the front window, ‘Weight’, is a dialog\n", ""},
      {"no task to stop", {"--menu", "Stop"}, 2, "quelmor: ‘Stop’ is not available now: no task is running\n", ""},
      {"nothing to undo", {"--menu", "Undo", "x.qmda"}, 2,
       "quelmor: ‘Undo’ is not available now: there is nothing to undo\n", ""},
      {"a document unchanged since it was saved", {"--menu", "Save", "x.qmda"}, 2,
       "quelmor: ‘Save’ is not available now: the ‘Data’ document has no changes since it was saved\n", ""},
  });
}

// A command the menus offer but that refuses with an alert fails the run (status 1).
TEST_F(EditCommandLine, ACommandRefusedWithAnAlertFailsTheRun) {
  Run({
      {"typing from MIDI without the MIDI output", {"--menu", "Type from MIDI keyboard"}, 1,
       "quelmor: alert \"Cannot type from MIDI because MIDI input/output is inactive\" -> OK (default)\n"
       "quelmor: 'Type from MIDI keyboard': Cannot type from MIDI because MIDI input/output is inactive\n", ""},
      {"searching a graphic", {"--menu", "Graphic", "--menu", "Find and replace..."}, 1,
       "quelmor: alert \"You can search only text window…\" -> OK (default)\n"
       "quelmor: 'Find and replace...': You can search only text window…\n", ""},
  });
}

TEST_F(EditCommandLine, TheClipboardAndUndo) {
  Put("x.qmda", "C4 D4\r");
  Run({
      {"cut, then undone", {"--menu", "Select all", "--menu", "Cut", "--menu", "Undo", "--dump", "Data", "x.qmda"}, 0,
       "", "C4 D4\n"},
      // The text copied from the Data window is pasted into the Scrap window, brought forward.
      {"copied into another window",
       {"--menu", "Select all", "--menu", "Copy", "--menu", "Scrap", "--menu", "Paste", "--menu", "Paste", "--dump",
        "Scrap", "x.qmda"},
       0, "", "C4 D4\nC4 D4\n"},
      // A cut that empties the window leaves a document without a name, which the run
      // tells at its end.
      {"cut whole", {"--menu", "Select all", "--menu", "Cut", "--dump", "Data", "x.qmda"}, 0, "", ""},
      {"a control picked", {"--menu", "Pick performance control...", "--answer", "_vel", "--dump", "Data", "x.qmda"},
       0, "quelmor: question \"Choose\" -> _vel (answered)\nquelmor: the changes to {dir}/x.qmda were not saved\n",
       " _vel(•)C4 D4\n"},
  });
}

// The Find dialog's strings typed with their escapes: "^p" a return, "^t" a tab.
TEST_F(EditCommandLine, FindAndReplaceWithSpecialCharacters) {
  Put("x.qmda", "C4 D4\rE4 D4\r");
  Run({
      {"every occurrence replaced",
       {"--menu", "Find and replace...", "--field", "Find-replace/Find=D4^p", "--field",
        "Find-replace/Replace with=F4^t", "--click", "Find-replace/Replace all", "--dump", "Data", "--dump", "Message",
        "x.qmda"},
       0,
       "quelmor: alert \"End of document reached\" -> OK (default)\n"
       "quelmor: the changes to {dir}/x.qmda were not saved\n",
       "C4 F4\tE4 F4\t\n2 occurrence(s) found…\n"},
      {"each occurrence asked about",
       {"--menu", "Find and replace...", "--field", "Find-replace/Find=d4", "--field", "Find-replace/Replace with=G4",
        "--click", "Find-replace/Find", "--answer", "Skip", "--answer", "Replace", "--dump", "Data", "x.qmda"},
       0,
       "quelmor: question \"Replace\" -> Skip (answered)\nquelmor: question \"Replace\" -> Replace (answered)\n"
       "quelmor: alert \"End of document reached\" -> OK (default)\n"
       "quelmor: the changes to {dir}/x.qmda were not saved\n",
       "C4 D4\nE4 G4\n"},
  });
}

TEST_F(EditCommandLine, TheListingsAndTheCompiledGrammar) {
  Put("g.qmgr", "-ho.t\rS --> A X\rA --> a\rB --> b\r");
  Put("-ho.t", "a b\r");
  Run({
      {"variables", {"--menu", "Check variables", "--dump", "Notice", "g.qmgr"}, 0, "",
       "VARIABLES USED IN GRAMMAR:\nA X B \n\nUNDEFINED VARIABLES:\nX \n\nUNREACHABLE VARIABLES:\nB \n"},
      {"terminals", {"--menu", "List terminals", "--dump", "Notice", "g.qmgr"}, 0, "",
       "\nTERMINAL SYMBOLS (ALPHABET):\na b \n"},
      {"the compiled grammar, with the option key",
       {"--menu", "Tokenized grammar", "--dump", "Trace", "g.qmgr"}, 0, "",
       "\n\nRND\n_mm(60.0000) _striated\n[1] <127> RND S --> A X\n[2] <127> RND A --> a\n[3] <127> RND B --> b\n"
       "// 0 error(s)\n"},
  });
}

}  // namespace
