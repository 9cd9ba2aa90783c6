// The File menu's project and document commands as a user runs them from the command
// line: each on a fresh copy of a small project, with what it asked and said, the
// windows it left, and every file of the folder it wrote or changed. The whole table
// is the golden file tests/fixtures/file_commands/commands.txt.

#include <map>
#include <string>
#include <vector>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: its title, and the arguments handed to the program. The test turns a row
// into text by putting the project down afresh, keeping the folder's bytes, running the command,
// and then passing the output through Indented and the folder through Changes, which shows files
// with Shown. Whatever differs from one run to the next must be masked on the way, since the text
// is compared with a stored one.
struct ShownCommand {
  const char* what;
  std::vector<std::string> args;
};

// A file's bytes as a reader of the table takes them: every line end shown ("\r",
// "\n"), bytes outside ASCII in hexadecimal, the date of a saved header masked.
std::string Shown(std::string bytes) {
  // The search goes on 6 bytes further because the replacement itself begins with "Date: "; from
  // the same place it would find its own text for ever.
  for (std::size_t at = bytes.find("Date: "); at != std::string::npos; at = bytes.find("Date: ", at + 6)) {
    const std::size_t end = bytes.find_first_of("\r\n", at);
    // The line end stays out of the replaced stretch: "Date: x\r16" becomes "Date: (the
    // date)\r16". A date that ends the file is masked up to the last byte.
    bytes.replace(at, (end == std::string::npos ? bytes.size() : end) - at, "Date: (the date)");
  }
  std::string out = "    ";
  for (const char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and print
    // with more than two digits.
    const unsigned char u = static_cast<unsigned char>(c);
    // The marker is followed by a real line break and the next line's indent, so "a\r\nb" takes
    // three lines: "a\r", "\n" and "b".
    if (c == '\r') out += "\\r\n    ";
    else if (c == '\n') out += "\\n\n    ";
    else if (u < 0x20 || u >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A last line without a line end gets a break but no marker, which is how the table tells the
  // two apart. An empty file gives an empty string.
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// Every line of a text indented under its title.
std::string Indented(const std::string& title, const std::string& text) {
  // Without text the title goes too, so a silent command leaves no empty heading.
  if (text.empty()) return "";
  std::string out = title + "\n";
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without "\n", end is npos and the huge count is cut to what remains.
    out += "    " + text.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

class FileCommands : public CommandLine {
 protected:
  // Run before each command, so that no row sees what an earlier one wrote.
  void PutFileProject() const {
    Put("-gr.p", "-ho.p\r-or.p\rS --> A B\rA --> a\rB --> b\r");
    Put("-ho.p", "a b\r");
    std::string orchestra = "// Quelmor version QM2.9.8\r// MIDI orchestra file saved as '-or.p'. Date: x\r16\r";
    for (int ch = 1; ch <= 16; ++ch) orchestra += std::to_string(ch) + "\r";
    Put("-or.p", orchestra);
    // The glossary named here, -gl.gone, is deliberately not written: a row loads this grammar to
    // show what happens then.
    Put("-gr.m", "-ho.p\r-gl.gone\rS --> a\r");
    Put("notes.qmda", "// Quelmor version QM2.9.8\r// Data file saved as 'notes.qmda'. Date: Tue, Mar 5, 2024 -- 14:07\ra b a\r");
    // Unlike notes.qmda, this has no header lines and ends in "\n" instead of "\r".
    Put("other.qmda", "b b\n");
    // The second line is the count: 15 numbers follow it, with 240 second among them, so a row can
    // show where sending starts.
    Put("dump.txt", "QM2 decimal MIDI dump\r15\r1\r240\r67\r16\r1\r2\r3\r4\r5\r6\r7\r8\r9\r247\r2\r");
    // Announces 9 numbers but holds only 2.
    Put("short.txt", "QM2 decimal MIDI dump\r9\r240\r1\r");
  }
  // The folder's files as a table shows them: the new and changed ones with their bytes.
  std::string Changes(const std::map<std::string, std::string>& before) const {
    std::string out;
    for (const auto& [name, bytes] : Files()) {
      const auto was = before.find(name);
      // Files are compared by content, so one rewritten with the same bytes counts as untouched.
      if (was != before.end() && was->second == bytes) continue;
      out += (was == before.end() ? "  new " : "  changed ") + name + "\n" + Shown(bytes);
    }
    // The opposite direction: names that were there before and are gone now, listed after the new
    // and changed ones.
    for (const auto& [name, bytes] : before)
      if (Files().count(name) == 0) out += "  removed " + name + "\n";
    return out.empty() ? "  (the folder is as it was)\n" : out;
  }
};

TEST_F(FileCommands, TheTableOfCommands) {
  // The rows run and are written in this order, so moving or retitling one changes the golden
  // file. An answer stands before the menu command that asks for it.
  const std::vector<ShownCommand> commands = {
      {"Load project: the grammar, then the alphabet and the orchestra its header lines name",
       {"--answer", "-gr.p", "--menu", "Load project...", "--dump", "Grammar", "--dump", "Alphabet"}},
      {"Load project: a grammar whose header line names a glossary that is not there",
       {"--answer", "-gr.m", "--menu", "Load project..."}},
      {"Load project: a data document refused twice as a grammar",
       {"--answer", "notes.qmda", "--answer", "No", "--answer", "notes.qmda", "--answer", "No", "--menu",
        "Load project..."}},
      {"New project", {"--menu", "New project", "--dump", "Grammar", "-gr.p"}},
      {"Open file into the empty grammar of a new project",
       {"--menu", "New project", "--answer", "-gr.p", "--menu", "Open file...", "--dump", "Grammar", "--dump",
        "Alphabet"}},
      {"Open file into the Data window, cleared: the window's document is the file, saved once changed",
       {"--answer", "Yes", "--answer", "other.qmda", "--menu", "Open file...", "--menu", "Select all", "--menu", "Copy",
        "--menu", "Paste", "--menu", "Save", "--dump", "Data", "notes.qmda"}},
      {"Open file appended to the Data window, then Save: the window's own file is written",
       {"--answer", "No", "--answer", "other.qmda", "--menu", "Open file...", "--menu", "Save", "--dump", "Data",
        "notes.qmda"}},
      {"Open file of another kind, refused", {"--answer", "Yes", "--answer", "-gr.p", "--menu", "Open file...", "notes.qmda"}},
      {"Clear window", {"--menu", "Clear window", "--dump", "Data", "notes.qmda"}},
      {"Revert to saved after an appended file",
       {"--answer", "No", "--answer", "other.qmda", "--menu", "Open file...", "--answer", "Yes", "--menu",
        "Revert to saved", "--dump", "Data", "notes.qmda"}},
      {"Revert to saved, declined",
       {"--answer", "No", "--answer", "other.qmda", "--menu", "Open file...", "--menu", "Revert to saved", "--dump",
        "Data", "notes.qmda"}},
      {"Revert to saved in a window without a file", {"--menu", "New project", "--menu", "Revert to saved"}},
      {"Get info", {"--menu", "Get info", "--dump", "Message", "--dump", "Info", "notes.qmda"}},
      {"Save as", {"--answer", "copy.qmda", "--menu", "Save as...", "notes.qmda"}},
      {"Send MIDI data: system exclusive, from its first 240 on",
       {"--midi-log", "log.txt", "--answer", "dump.txt", "--menu", "Send MIDI data..."}},
      {"Send MIDI data: a dump shorter than its count sends nothing",
       {"--midi-log", "log.txt", "--answer", "short.txt", "--menu", "Send MIDI data..."}},
      {"Send MIDI data without a MIDI driver", {"--answer", "dump.txt", "--menu", "Send MIDI data..."}},
      {"Receive MIDI data: a batch run has no MIDI input source", {"--midi-log", "log.txt", "--menu", "Receive MIDI data..."}},
      {"Load time pattern without MIDI output", {"--menu", "Load time pattern...", "-gr.p"}},
      {"Print into a text file", {"--answer", "printout=notes.txt", "--menu", "Print...", "notes.qmda"}},
      {"Page setup", {"--menu", "Page setup..."}},
      {"Object prototypes: the default prototypes of the alphabet",
       {"--menu", "Object prototypes", "-gr.p"}},
      {"Quit after an appended file, saving",
       {"--answer", "No", "--answer", "other.qmda", "--menu", "Open file...", "--answer", "Yes", "--menu", "Quit",
        "notes.qmda"}},
  };
  PutFileProject();
  std::string table = "The project:\n";
  for (const auto& [name, bytes] : Files()) table += "  " + name + "\n" + Shown(bytes);
  for (const ShownCommand& c : commands) {
    // This takes the config and tmp folders away as well, hence their making again before the run.
    fs::remove_all(dir);
    fs::create_directories(dir + "/config");
    fs::create_directories(dir + "/tmp");
    PutFileProject();
    // Taken after the project is put down and before the run, so that Changes reports only the
    // command's own work.
    const auto before = Files();
    const Outcome r = Quelmor(c.args);
    std::string line = "quelmor";
    // Arguments holding a space are quoted for the reader: --menu "New project".
    for (const std::string& a : c.args) line += a.find(' ') != std::string::npos ? " \"" + a + "\"" : " " + a;
    std::string err = r.err;
    const std::string real = RealDir();
    // The test folder's path is replaced by {dir}, so that the text doesn't depend on where the
    // test ran.
    for (std::size_t at = err.find(real); at != std::string::npos; at = err.find(real, at)) err.replace(at, real.size(), "{dir}");
    // The status goes into the table instead of being checked here, as some rows show refusals.
    // The last character of each output, its final line break, is cut before indenting.
    table += "\n== " + std::string(c.what) + "\n" + line + "\nstatus " + std::to_string(r.status) + "\n" +
             Indented("standard error:", err.substr(0, err.empty() ? 0 : err.size() - 1)) +
             Indented("windows:", r.out.substr(0, r.out.empty() ? 0 : r.out.size() - 1)) + "files:\n" + Changes(before);
  }
  // Compared once, after the loop, so a row that differs doesn't keep the later ones from running.
  ExpectGolden(table, "file_commands/commands.txt");
}

}  // namespace
