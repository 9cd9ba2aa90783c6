/*
 * Turns the command line into a CommandLineOptions by way of one table of options. Parse looks
 * each argument up in the table and calls the row's take function, which stores the value or
 * prints an error and returns false; --help and --send are handled in Parse itself because they
 * treat the arguments after them differently. Arguments that are not options become documents.
 * Usage prints the same table, so the accepted options and their description stay together.
 */
#include "frontends/command_line_options.h"

#include <iomanip>
#include <iostream>

#include "core/window_table.h"
#include "frontends/help_topics.h"
#include "frontends/option_names.h"

namespace {

bool TakeAnswer(const std::string& a, CommandLineOptions* o) {
  o->answers.push_back(a);
  return true;
}

// Menu, click, field and script-line options share one list, so the order in which they were mixed
// on the command line is kept.
bool TakeMenu(const std::string& a, CommandLineOptions* o) {
  o->commands.push_back({CommandLineCommand::Kind::Menu, a});
  return true;
}

bool TakeClick(const std::string& a, CommandLineOptions* o) {
  o->commands.push_back({CommandLineCommand::Kind::Click, a});
  return true;
}

bool TakeField(const std::string& a, CommandLineOptions* o) {
  o->commands.push_back({CommandLineCommand::Kind::Field, a});
  return true;
}

bool TakeScriptLine(const std::string& a, CommandLineOptions* o) {
  o->commands.push_back({CommandLineCommand::Kind::ScriptLine, a});
  return true;
}

bool TakeMidiLog(const std::string& a, CommandLineOptions* o) {
  o->midiLog = a;
  return true;
}

bool TakeMidiInLog(const std::string& a, CommandLineOptions* o) {
  o->midiInLog = a;
  return true;
}

bool TakeMidiTo(const std::string& a, CommandLineOptions* o) {
  o->midiTo = a;
  return true;
}

bool TakeMidiList(const std::string&, CommandLineOptions* o) {
  o->listMidi = true;
  return true;
}

// The name is resolved to a window index here, so a misspelt window is refused while the options
// are read. The negative test must come first, as it guards the index into Editable.
bool TakeDump(const std::string& a, CommandLineOptions* o) {
  const int w = WindowNamed(a);
  if (w < 0 || !Editable[w]) {
    std::cerr << "quelmor: no text window named '" << a << "'" << NearestNames(a, TextWindowNames(), "windows")
              << "\n";
    return false;
  }
  o->dumps.push_back(w);
  return true;
}

// Splits at the first '=', so the path may itself contain one. In 'Graphic=out.png' the '=' is at
// 7 and the path starts at 8; 'Graphic=' has size 8 and is refused for its empty path. Without '='
// w is -1, and the test stops before eq + 1 could wrap around to 0.
bool TakeRender(const std::string& a, CommandLineOptions* o) {
  const std::size_t eq = a.find('=');
  const int w = eq == std::string::npos ? -1 : WindowNamed(a.substr(0, eq));
  if (w < 0 || !GrafWindow[w] || eq + 1 >= a.size()) {
    std::cerr << "quelmor: --render needs a graphic window and a file: 'Graphic=FILE.png', not '" << a << "'\n";
    return false;
  }
  o->renders.push_back({w, a.substr(eq + 1)});
  return true;
}

bool TakeRemote(const std::string&, CommandLineOptions* o) {
  o->remote = true;
  return true;
}

// Its arguments are the rest of the command line (Parse takes them).
bool TakeSend(const std::string&, CommandLineOptions* o) {
  o->send = true;
  return true;
}

bool TakeVersion(const std::string&, CommandLineOptions* o) {
  o->printVersion = true;
  return true;
}

bool TakeHelpEntry(const std::string& a, CommandLineOptions* o) {
  o->printHelpEntry = true;
  o->helpEntry = a;
  return true;
}

bool TakeUi(const std::string&, CommandLineOptions* o) {
  o->ui = true;
  return true;
}

bool TakeHelp(const std::string&, CommandLineOptions* o) {
  o->printHelp = true;
  return true;
}

struct OptionSpec {
  const char* name;
  const char* argument;   // its name in the usage; null: the option takes none
  // Parse also compares this pointer with TakeHelp and TakeSend to recognise those options, so
  // both --help and -h match through the one function.
  bool (*take)(const std::string& argument, CommandLineOptions* options);   // false: told, wrong
  const char* meaning;    // null: not in the usage
};

const OptionSpec kOptions[] = {
    {"--dump", "WINDOW", TakeDump, "print the text of the window (by its name, e.g. Data) at the end"},
    {"--menu", "TEXT", TakeMenu, "run the menu command whose item text is TEXT (or Menu/Item)"},
    {"--click", "W/ITEM[@X,Y]", TakeClick, "click the item titled ITEM of the dialog window named W (at its point X,Y)"},
    {"--field", "W/FIELD=TEXT", TakeField, "type TEXT into the field FIELD (its label or number) of dialog W"},
    {"--do", "LINE", TakeScriptLine, "run LINE as a script line (an instruction or a menu command's text)"},
    {"--answer", "TEXT", TakeAnswer, "queue an answer for the next prompt"},
    {"--midi-log", "FILE", TakeMidiLog, "play to virtual MIDI (or to --midi-to's) and write each message sent to FILE"},
    {"--midi-in-log", "FILE", TakeMidiInLog, "with --midi-log: replay FILE's \"MS: HEX BYTES\" lines as MIDI input"},
    {"--midi-to", "NAME", TakeMidiTo, "play to the MIDI destination of that name (or a unique prefix)"},
    {"--midi-list", nullptr, TakeMidiList, "list the MIDI destinations and sources, and exit"},
    {"--render", "W=FILE", TakeRender, "write the picture of the graphic window W (e.g. Graphic) to FILE as PNG"},
    {"--ui", nullptr, TakeUi, "after the commands, go on as a session shown in the browser (its address is printed)"},
    {"--remote", nullptr, TakeRemote, "then wait for remote events on the user's socket, until a quit or Ctrl-C"},
    {"--send", "CLASS ID [TEXT]", TakeSend, "send one remote event to the session, print its result, and exit"},
    {"--version", nullptr, TakeVersion, "print the version and exit"},
    {"--help", "[TOPIC]", TakeHelp, "this text; TOPIC menus, windows or dialogs: their names"},
    {"--help-topic", "TEXT", TakeHelpEntry, "print the help entry of a menu item, button or word"},
    {"-h", nullptr, TakeHelp, nullptr},
};

// The whole argument must match, so '--dump=Data' is not found and Parse reports it as unknown.
const OptionSpec* OptionNamed(const std::string& name) {
  for (const OptionSpec& spec : kOptions)
    if (name == spec.name) return &spec;
  return nullptr;
}

}  // namespace

void Usage(std::ostream& out) {
  out << "usage: quelmor [OPTIONS] [DOCUMENT...]\n";
  for (const OptionSpec& spec : kOptions) {
    if (spec.meaning == nullptr) continue;
    // The head is padded to 22 columns: '--dump WINDOW' has 13 characters and gets 9 blanks.
    // '--send CLASS ID [TEXT]' has exactly 22, so it takes the added blank and its meaning starts
    // one column later.
    const std::string head = std::string(spec.name) + (spec.argument ? std::string(" ") + spec.argument : "");
    // A long head keeps one blank before its meaning.
    out << "  " << std::left << std::setw(22) << (head.size() < 22 ? head : head + " ") << spec.meaning << "\n";
  }
}

bool Parse(int argc, char** argv, CommandLineOptions* options) {
  // A run with nothing to open and nothing to do is a wrong use: it is shown the usage.
  if (argc <= 1) {
    Usage(std::cerr);
    return false;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (const OptionSpec* spec = OptionNamed(a)) {
      // The topic of --help may be left out.
      if (spec->take == TakeHelp) {
        options->printHelp = true;
        if (i + 1 < argc) options->helpTopic = HelpTopicNamed(argv[i + 1]);
        return true;
      }
      // Two more arguments must follow: with --send at index 1 and only a class after it, argc is
      // 3 and 1 + 2 >= 3 refuses it. The rest is taken as it stands, even words that look like
      // options.
      if (spec->take == TakeSend) {
        // The event is the whole of the rest: its class, its ID, its text or files.
        if (i + 2 >= argc) {
          std::cerr << "quelmor: --send needs a class and an ID ('--send Wox0 beep')\n";
          Usage(std::cerr);
          return false;
        }
        options->send = true;
        for (++i; i < argc; ++i) options->sendArguments.emplace_back(argv[i]);
        return true;
      }
      // Only the presence of a next argument is checked, not its form: '--dump --help' takes
      // '--help' as the window name.
      if (spec->argument != nullptr && i + 1 >= argc) {
        std::cerr << "quelmor: " << a << " needs an argument\n";
        Usage(std::cerr);
        return false;
      }
      const std::string argument = spec->argument != nullptr ? argv[++i] : "";
      if (!spec->take(argument, options)) return false;
      // These options end the reading at once, so later arguments are neither read nor checked,
      // and the MIDI check at the end is skipped.
      if (options->printVersion || options->printHelp || options->printHelpEntry) return true;
      continue;
    }
    // Document names begin with their kind's prefix ("-gr.blues"), so only "--" begins
    // an option.
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      std::cerr << "quelmor: unknown option '" << a << "'\n";
      Usage(std::cerr);
      return false;
    }
    // Everything after a bare '--' is a document, even a name that begins with two dashes. The
    // loop is left with break, not return, so the MIDI check below still runs.
    if (a == "--") {
      for (++i; i < argc; ++i) options->documents.emplace_back(argv[i]);
      break;
    }
    options->documents.push_back(a);
  }
  // The input is dated on the log's virtual clock.
  if (!options->midiInLog.empty() && (options->midiLog.empty() || !options->midiTo.empty())) {
    // The check waits until the arguments are read, so the three MIDI options may come in any
    // order.
    std::cerr << "quelmor: --midi-in-log replays its input on the virtual clock of --midi-log, without --midi-to\n";
    Usage(std::cerr);
    return false;
  }
  return true;
}
