#pragma once
// The options of the batch command line, quelmor [OPTIONS] [DOCUMENT...], read into
// one plain struct before anything starts. Only "--" begins an option, since document
// names begin with their kind's prefix ("-gr.blues"). An option is one row of the
// table in command_line_options.cpp (its name, its argument, what it sets, its line
// of the usage) and, when it keeps something for the run, a field here.

#include <iosfwd>
#include <string>
#include <vector>

// A --menu, --click, --field or --do, as given (UTF-8); its command or dialog is
// found when the run starts, its dialog item when it runs.
struct CommandLineCommand {
  enum class Kind { Menu, Click, Field, ScriptLine };   // ScriptLine: --do, a script line
  Kind kind = Kind::Menu;
  std::string text;
};

struct CommandLineOptions {
  bool printVersion = false;                   // --version: print the version and stop
  bool printHelp = false;                      // --help: print the usage and stop
  std::string helpTopic;                       // --help TOPIC: "menus", "windows" or "dialogs"
  bool printHelpEntry = false;                 // --help-topic TEXT: print the help file's entry and stop
  std::string helpEntry;                       // its TEXT: a menu item, a button's title or a word
  std::vector<std::string> answers;            // --answer, in the order given
  std::vector<CommandLineCommand> commands;    // --menu, --click, --field and --do, in the order given
  std::vector<int> dumps;                      // --dump: the text windows to print at the end
  std::string midiLog;                         // --midi-log FILE; empty: no log
  std::string midiInLog;                       // --midi-in-log FILE: input replayed on the virtual source
  std::string midiTo;                          // --midi-to NAME: the MIDI destination of the run
  bool listMidi = false;                       // --midi-list: list the MIDI destinations and sources, and stop
  // --render WINDOW=FILE: the graphic windows whose pictures are written as PNG at the end.
  struct Render {
    int window;
    std::string path;
  };
  std::vector<Render> renders;
  std::vector<std::string> documents;          // the documents to open, in the order given
  bool ui = false;                             // --ui: an interactive session shown in the browser
  bool remote = false;                         // --remote: wait for remote events after the commands
  // --send CLASS ID [TEXT]: send one event to the remote session, print its reply, and stop.
  bool send = false;
  std::vector<std::string> sendArguments;      // the class, the ID, then the text or the files
};

// Reads the arguments into *options, stopping at --version or --help. No argument at
// all, a wrong option or a missing argument is told on standard error with the usage:
// false.
bool Parse(int argc, char** argv, CommandLineOptions* options);

// The usage and the options, one line each.
void Usage(std::ostream& out);
