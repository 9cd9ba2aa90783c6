// Documents as a user opens, changes and saves them from the command line: what is
// asked, what is written, and in which form.

#include "tests/frontends/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

// The alphabet a grammar names is not there; the user locates another one and agrees
// to the change: the grammar now names it, so it has changed and is offered for saving.
TEST_F(CommandLine, AnAlphabetLocatedUnderAnotherNameChangesTheGrammar) {
  const std::string located = "quelmor: open dialog \"Select a file:\" -> " + dir +
                              "/-ho.real (answered)\n"
                              "quelmor: question \"Changing alphabet file ?\" -> Yes (answered)\n";
  Put("-ho.real", "a b\r");
  Put("-gr.x", "-ho.old\rS --> a b\r");
  const auto before = Files();
  Outcome r = Quelmor({"--answer", dir + "/-ho.real", "--answer", "Yes", "--menu", "Quit", "--dump", "Grammar", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, located +
                       "quelmor: question \"Save changes for “-gr.x” ?\" -> No (a batch run writes nothing unasked)\n");
  EXPECT_EQ(r.out, "-ho.real\nS --> a b\n");
  EXPECT_EQ(Files(), before);
  // Left unsaved, the run says so; saved, the grammar names the new alphabet.
  r = Quelmor({"--answer", dir + "/-ho.real", "--answer", "Yes", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, located + "quelmor: the changes to " + RealDir() + "/-gr.x were not saved\n");
  r = Quelmor({"--answer", dir + "/-ho.real", "--answer", "Yes", "--answer", "Yes", "--menu", "Quit", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, located + "quelmor: question \"Save changes for “-gr.x” ?\" -> Yes (answered)\n");
  const std::string saved = Slurp(dir + "/-gr.x");
  EXPECT_EQ(saved.substr(saved.find("\r-ho.") + 1), "-ho.real\rS --> a b\r");
}

// The Trace window holds the program's reports: closing it empties it, and neither
// closing it nor quitting offers it for saving.
TEST_F(CommandLine, TheTraceWindowIsNeverOfferedForSaving) {
  Put("-ho.t", "a b\r");
  Put("-gr.t", "-ho.t\rS <-> A B\rA <-> a\rB <-> b\r");
  Put("x.qmda", "b b b\r");
  const struct {
    const char* command;
    std::string err;
    const char* trace;
  } cases[] = {
      {"Quit", "quelmor: question \"Save changes for “x.qmda” ?\" -> No (a batch run writes nothing unasked)\n",
       "\nItem rejected by grammar…\nResult of failed analysis:\nB B B\n"},
      {"Close window", "quelmor: the changes to " + RealDir() + "/x.qmda were not saved\n", ""},
  };
  for (const auto& c : cases) {
    const auto before = Files();
    const Outcome r = Quelmor({"--menu", "Select all", "--menu", "Analyze selection", "--menu", c.command, "--dump",
                               "Trace", "-gr.t", "x.qmda"});
    EXPECT_EQ(r.status, 0) << c.command << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.command;
    EXPECT_EQ(r.out, c.trace) << c.command;
    EXPECT_EQ(Files(), before) << c.command;
  }
}

// A header line that names something other than a plain file name of the folder is
// refused whatever the kind it names, and fails the opening; the loaders that read
// the document at once say so in their alert too.
TEST_F(CommandLine, AHeaderLineThatIsNoPlainFileNameFailsForEveryKind) {
  const auto alert = [](const std::string& name) {
    return "quelmor: alert \"‘" + name +
           "’ is not a plain file name. A document may only name a file without '/', '..' or NUL\" -> OK (default)\n";
  };
  const auto refused = [](const std::string& name, const char* kind, const char* in) {
    return "quelmor: some documents could not be opened\nCan't open ‘" + name + "’ (the " + kind + " named in ‘" +
           in + "’): it is not a plain file name\n";
  };
  fs::create_directory(dir + "/p");
  Put("x", "a b\r");
  const struct {
    const char* line;   // in the grammar, or (with the "-ho.t" form) in its alphabet
    std::string err;
  } cases[] = {
      {"-ho.:../x", alert("../x") + refused("../x", "alphabet", "g.qmgr")},
      {"-gl.../x", refused("-gl.../x", "glossary", "g.qmgr")},
      {"-in.../x", refused("-in.../x", "interaction", "g.qmgr")},
      {"-se./etc/passwd", alert("-se./etc/passwd") + refused("-se./etc/passwd", "settings", "g.qmgr")},
      {"-md.../x", alert("-md.../x") + refused("-md.../x", "MIDI driver settings", "g.qmgr")},
      {"-or.../x", alert("-or.../x") + refused("-or.../x", "MIDI orchestra", "g.qmgr")},
      {"-ho.t -mi.../x", refused("-mi.../x", "sound-objects", "-ho.t")},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    if (line.rfind("-ho.t ", 0) == 0) {
      Put("p/-ho.t", line.substr(6) + "\ra b\r");
      Put("p/g.qmgr", "-ho.t\rS --> a b\r");
    } else {
      Put("p/-ho.t", "a b\r");
      Put("p/g.qmgr", line + "\r-ho.t\rS --> a b\r");
    }
    const auto before = Files();
    const Outcome r = Quelmor({"p/g.qmgr"});
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.err, c.err) << c.line;
    EXPECT_EQ(Files(), before) << c.line;
  }
}

// Save and Save as save the front window's own document: when the front window holds
// none, nothing is written under the name given (the menus don't offer them with a
// message in front; the Trace window refuses them).
TEST_F(CommandLine, SavingAWindowThatHoldsNoDocumentIsRefused) {
  const auto refusal = [](const char* command, const char* window) {
    const std::string text = std::string("The ‘") + window + "’ window holds no document: there is nothing to save";
    return "quelmor: alert \"" + text + "\" -> OK (default)\nquelmor: '" + command + "': " + text + "\n";
  };
  Put("-mi.rt", "// Quelmor version QM2.9.8\r// Prototypes\rnot a number\r");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {"the MIDI orchestra, which can't come up without a MIDI driver",
       {"--menu", "MIDI orchestra", "--menu", "Save as...", "--answer", "-or.t2"},
       "quelmor: alert \"MIDI output is inactive (check the ‘Devices’ menu)\" -> OK (default)\n"
       "quelmor: ‘Save as...’ is not available now: the front window, ‘Message’, holds no document text\n"
       "quelmor: answer ‘-or.t2’ was not used\n", 2},
      {"a document that could not be opened", {"--menu", "Save as...", "--answer", "-mi.a", "-mi.rt"},
       "quelmor: alert \"File ‘-mi.rt’ may be corrupted or in some unknown format\" -> OK (default)\n"
       "quelmor: some documents could not be opened\nAn error occured while reading ‘-mi.rt’\n"
       "You may read the file to the ‘Scrap’ window and try to fix inconsistencies.\n"
       "quelmor: File ‘-mi.rt’ may be corrupted or in some unknown format\n" +
           refusal("Save as...", "Trace") + "quelmor: answer ‘-mi.a’ was not used\n",
       1},
  };
  for (const auto& c : cases) {
    const auto before = Files();
    const Outcome r = Quelmor(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(Files(), before) << c.what;
  }
}

// A document saved again keeps the line ends and the character set it was read with;
// one made new, or read in the system's own form, is written in that form (Mac Roman
// with CR line ends). The header lines the save writes take the same form.
TEST_F(CommandLine, ADocumentKeepsTheFormItWasReadIn) {
  // The document after its two header lines, and the end of its first header line.
  const auto split = [](const std::string& saved, const std::string& eol) {
    const std::size_t first = saved.find(eol);
    const std::size_t second = first == std::string::npos ? first : saved.find(eol, first + eol.size());
    return std::make_pair(saved.substr(0, first == std::string::npos ? 0 : first + eol.size()),
                          second == std::string::npos ? "(no header)" : saved.substr(second + eol.size()));
  };
  Put("-ho.t", "a b\r");
  const struct {
    const char* what;
    const char* name;
    std::string read;
    std::string eol;
    std::string version;   // the first header line as written, with its line end
    std::string body;
  } cases[] = {
      {"UTF-8 with LF line ends, as an editor of this host writes", "g.qmgr", "-ho.t\nS --> a b [café]\n", "\n",
       "// Quelmor version QM2.9.8\n", "-ho.t\nS --> a b [café]\n"},
      {"plain ASCII with LF line ends", "g.qmgr", "-ho.t\nS --> a b\n", "\n", "// Quelmor version QM2.9.8\n",
       "-ho.t\nS --> a b\n"},
      {"UTF-8 with its mark", "g.qmgr", "\xEF\xBB\xBF-ho.t\r\nS --> a b [é]\r\n", "\r\n",
       "\xEF\xBB\xBF// Quelmor version QM2.9.8\r\n", "-ho.t\r\nS --> a b [é]\r\n"},
      {"the DOS character set with CR LF line ends", "d.qmda", "x\r\ny caf\x82\r\n", "\r\n",
       "// Quelmor version QM2.9.8\r\n", "x\r\ny caf\x82\r\n"},
      {"the system's own form", "d.qmda", "x\ry caf\x8E\r", "\r", "// Quelmor version QM2.9.8\r",
       "x\ry caf\x8E\r"},
  };
  for (const auto& c : cases) {
    Put(c.name, c.read);
    for (const std::vector<std::string>& save : {Touched({"--menu", "Save", c.name}),
                                                  std::vector<std::string>{"--answer", "copy", "--menu", "Save as...", c.name}}) {
      fs::remove(dir + "/copy");
      const Outcome r = Quelmor(save);
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
      const std::string saved = Slurp(dir + "/" + (save[0] == "--answer" ? "copy" : c.name));
      const auto [version, body] = split(saved, c.eol);
      EXPECT_EQ(version, c.version) << c.what << " " << save[save.size() - 2];
      EXPECT_EQ(body, c.body) << c.what << " " << save[save.size() - 2];
      Put(c.name, c.read);
    }
  }
  // An item printed into a Data window of no document, saved: the system's own form.
  Put("g.qmgr", "-ho.t\nS --> a b\n");
  const Outcome r = Quelmor({"--menu", "Produce items", "--answer", "new.qmda", "--menu", "Save as...", "--menu",
                             "Produce items", "g.qmgr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(split(Slurp(dir + "/new.qmda"), "\r").second, "a b\r");
}

}  // namespace
