// The batch command line: quelmor [OPTIONS] [DOCUMENT...]
//
// The documents open as they do when the application is launched with them; then
// the commands given by --menu and --click run in the order given, each as the menu
// choice of its item text or as a click on a dialog's button; the windows named by
// --dump are printed at the end, as UTF-8 with LF line ends.

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/event_loop.h"
#include "app/open_documents.h"
#include "app/startup.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "frontends/batch_midi.h"
#include "frontends/midi_log.h"
#include "grammar/compiled_grammar.h"
#include "midi/endpoint_lists.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/remote_events.h"
#include "platform/responder.h"
#include "platform/windows.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: quelmor [OPTIONS] [DOCUMENT...]\n"
         "  --dump WINDOW     print the text of the window (by its name, e.g. Data) at the end\n"
         "  --menu TEXT       run the menu command whose item text is TEXT (or Menu/Item)\n"
         "  --click W/ITEM    click the item titled ITEM of the dialog window named W\n"
         "  --answer TEXT     queue an answer for the next prompt\n"
         "  --midi-log FILE   play to virtual MIDI and write each message sent to FILE\n"
         "  --midi-to NAME    play to the MIDI destination of that name (or a unique prefix)\n"
         "  --midi-list       list the MIDI destinations and sources, and exit\n"
         "  --version         print the version and exit\n"
         "  --help            this text\n";
}

// The window of that name (its WindowName, any case), or -1.
int WindowNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  for (int w = 0; w < WMAX; ++w)
    if (name == WindowName[w]) return w;
  for (int w = 0; w < WMAX; ++w)
    if (strcasecmp(name.c_str(), WindowName[w]) == 0) return w;
  return -1;
}

// A command of the command line: a menu choice, or a click on a dialog's item.
struct Command {
  bool click = false;
  std::string text;      // as given, UTF-8
  int32_t choice = 0;    // the menu choice
  int window = -1;       // the dialog window (-1 for a floating dialog) and its item
  plat::DialogPtr dialog = nullptr;
  int item = 0;
};

// The floating dialog (one without a window index) of that title, any case, or null.
plat::DialogPtr FloatingDialogNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  for (plat::DialogPtr d : {TuningPtr, DefaultPerformanceValuesPtr, StrikeModePtr, FileSavePreferencesPtr,
                            MIDIkeyboardPtr, CMSettings})
    if (d != nullptr && strcasecmp(d->title.c_str(), name.c_str()) == 0) return d;
  return nullptr;
}

// The dialog and the item of "Window/Item text" (the item's title, any case), or false.
bool DialogItemNamed(const std::string& utf8, Command* c) {
  const std::size_t slash = utf8.rfind('/');
  if (slash == std::string::npos) return false;
  const int w = WindowNamed(utf8.substr(0, slash));
  plat::DialogPtr d = w >= 0 ? (IsDialog[w] ? gpDialogs[w] : nullptr) : FloatingDialogNamed(utf8.substr(0, slash));
  if (d == nullptr) return false;
  const std::string title = macroman::FromUtf8(utf8.substr(slash + 1));
  const int count = plat::CountDITL(d);
  for (int item = 1; item <= count; ++item) {
    if (strcasecmp(plat::GetDialogItemText(d, item).c_str(), title.c_str()) != 0) continue;
    c->window = w;
    c->dialog = d;
    c->item = item;
    return true;
  }
  return false;
}

// The click, as the user makes it: the dialog comes to the front and the event loop
// takes the click. The code of the action.
int Click(int w, plat::DialogPtr d, int item) {
  if (w >= 0) {
    ShowWindowInFront(w);
  } else {
    plat::ShowWindow(d);
    plat::BringToFront(d);
  }
  plat::ClickDialogItem(d, item);
  int r = OK;
  plat::Event e;
  while (plat::EventAvail(plat::MaskOf(plat::mouseDown), &e)) {
    r = MainEvent();
    if (r != OK) break;
  }
  plat::FlushEvents(plat::everyEvent);
  return r;
}

// A window text as the terminal takes it.
std::string Printable(const std::string& macroman) {
  std::string text = macroman::ToUtf8(macroman);
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// Ctrl-C stops the running task as the Stop command does. The handler only posts
// the request; it is reset as it runs, so that a second Ctrl-C ends the program.
void OnInterrupt(int) { plat::PostInterrupt(); }

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

// Tells the failures that the last steps left, with their reasons: true when there were any.
bool TellFailures(const std::string& step) {
  const std::vector<std::string> failures = TakeFailures();
  for (const std::string& f : failures)
    std::cerr << "quelmor: " << (step.empty() ? "" : "'" + step + "': ") << macroman::ToUtf8(f) << "\n";
  return !failures.empty();
}

// The run goes through the application's own event loop: its documents arrive as the
// open-documents event, each command as a choice from the menu bar, and the end as
// the quit event, as the system sends them to an application.
constexpr uint32_t kCoreEvents = plat::FourCharCode("aevt");

// Chooses the command from the menu bar and lets the event loop dispatch it: the
// command's result.
int ChooseFromMenu(int32_t choice) {
  plat::PostMenuChoice(static_cast<int16_t>(static_cast<uint32_t>(choice) >> 16), static_cast<int16_t>(choice & 0xFFFF));
  return MainEvent();
}

// The documents whose changes the run leaves unsaved are told: nothing is lost silently.
void TellUnsaved() {
  for (const int w : ChangedDocuments()) {
    plat::FSSpec spec;
    const int err = plat::FSMakeFSSpec(TheVRefNum[w], WindowParID[w], FileName[w], &spec);
    std::string path = err == 0 || err == plat::fnfErr ? plat::SpecPath(spec) : std::string();
    if (path.empty()) path = macroman::ToUtf8(FileName[w]);
    std::cerr << "quelmor: the changes to " << path << " were not saved\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> answers;
  std::vector<int> dumps;
  std::vector<std::string> documents;
  std::vector<Command> commands;
  std::string midiLog, midiTo;
  bool midiList = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--version") {
      std::printf("Quelmor version %s\n", VersionName[Version]);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    if ((a == "--answer" || a == "--dump" || a == "--menu" || a == "--click" || a == "--midi-log" ||
         a == "--midi-to") &&
        i + 1 >= argc) {
      std::cerr << "quelmor: " << a << " needs an argument\n";
      Usage(std::cerr);
      return 2;
    }
    if (a == "--answer") {
      answers.emplace_back(argv[++i]);
      continue;
    }
    if (a == "--menu" || a == "--click") {
      Command c;
      c.click = a == "--click";
      c.text = argv[++i];
      commands.push_back(c);
      continue;
    }
    if (a == "--midi-log") {
      midiLog = argv[++i];
      continue;
    }
    if (a == "--midi-to") {
      midiTo = argv[++i];
      continue;
    }
    if (a == "--midi-list") {
      midiList = true;
      continue;
    }
    if (a == "--dump") {
      const std::string name = argv[++i];
      const int w = WindowNamed(name);
      if (w < 0 || !Editable[w]) {
        std::cerr << "quelmor: no text window named '" << name << "'\n";
        return 2;
      }
      dumps.push_back(w);
      continue;
    }
    // Document names begin with their kind's prefix ("-gr.blues"), so only "--" begins
    // an option.
    if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      std::cerr << "quelmor: unknown option '" << a << "'\n";
      Usage(std::cerr);
      return 2;
    }
    if (a == "--") {
      for (++i; i < argc; ++i) documents.emplace_back(argv[i]);
      break;
    }
    documents.push_back(a);
  }

  // Real MIDI, unless the log's virtual destination is asked for.
  if (!midiLog.empty() && !midiTo.empty()) {
    std::cerr << "quelmor: --midi-to and --midi-log can't be given together\n";
    return 2;
  }
  if (midiLog.empty()) ChooseBatchMidi();
  else plat::UseVirtualClock();
  if (midiList) return ListMidiEndpoints(std::cout, std::cerr);
  CatchInterrupts();
  plat::BatchResponder responder(&std::cerr);
  for (const std::string& a : answers) responder.QueueAnswer(a);
  plat::SetResponder(&responder);
  // Every way out after start-up ends the session before the responder goes. An
  // answer that fitted no prompt is a wrong use of the options.
  auto finish = [&responder](int status) {
    FinishBatchMidi();
    if (!FinishMidiLog()) {
      std::cerr << "quelmor: the MIDI log could not be written\n";
      if (status == 0) status = 1;
    }
    Shutdown();
    plat::SetResponder(nullptr);
    if (!responder.Mistake().empty()) {
      std::cerr << "quelmor: " << responder.Mistake() << "\n";
      return 2;
    }
    return status;
  };

  if (Inits() != OK) {
    std::cerr << "quelmor: start-up failed\n";
    plat::SetResponder(nullptr);
    return 1;
  }
  if (!midiLog.empty()) {
    std::string error;
    if (!StartMidiLog(midiLog, &error)) {
      std::cerr << "quelmor: " << error << "\n";
      return finish(1);
    }
  }

  // Every command is known before anything runs.
  for (Command& c : commands) {
    if (c.click) {
      if (!DialogItemNamed(c.text, &c)) {
        std::cerr << "quelmor: no dialog item '" << c.text << "'\n";
        return finish(2);
      }
      continue;
    }
    c.choice = MenuChoiceOf(macroman::FromUtf8(c.text).c_str());
    if (c.choice == 0) {
      std::cerr << "quelmor: no menu command '" << c.text << "'\n";
      return finish(2);
    }
    if (!HasCommand(c.choice)) {
      std::cerr << "quelmor: the menu command '" << c.text << "' is not available in this version\n";
      return finish(2);
    }
  }

  int status = 0;
  std::vector<std::string> files;
  for (const std::string& path : documents) {
    plat::FSSpec spec;
    const int err = plat::MakeSpecFromPath(path, &spec);
    if (err != 0) {
      std::cerr << "quelmor: can't open '" << path << "': "
                << (err == plat::fnfErr ? "no such file" : "not a file name") << "\n";
      status = 1;
      continue;
    }
    files.push_back(path);
  }
  const int32_t traceStart = GetTextLength(wTrace);
  if (!files.empty()) plat::PostAppleEvent(kCoreEvents, plat::FourCharCode("odoc"), files);
  const int started = StartUp();
  if (started == ABORT) {
    std::cerr << "quelmor: start-up failed\n";
    status = 1;
  }
  if (started != ABORT && !TellMidiStartup(midiTo, std::cerr)) return finish(2);
  if (DocumentsNotOpened) {
    const std::string trace = WindowText(wTrace).substr(static_cast<std::size_t>(traceStart));
    std::cerr << "quelmor: some documents could not be opened\n" << Printable(trace);
    status = 1;
  }
  if (TellFailures("")) status = 1;
  // The commands, as the menus would run them in the front window.
  bool interrupted = false;
  bool quit = started != OK;
  for (std::size_t k = 0; k < commands.size() && !quit && responder.Mistake().empty(); ++k) {
    const Command& c = commands[k];
    const std::string& text = c.text;
    if (plat::InterruptCount() > 0) {
      std::cerr << "quelmor: interrupted: '" << text << "' was not run\n";
      interrupted = true;
      status = 1;
      break;
    }
    // A compilation's errors go to the Trace window only: they are told here too.
    N_err = 0;
    const int32_t before = GetTextLength(wTrace);
    const int r = c.click ? Click(c.window, c.dialog, c.item) : ChooseFromMenu(c.choice);
    if (!responder.Mistake().empty()) break;
    if (N_err > 0) {
      const int32_t from = std::min(before, GetTextLength(wTrace));
      std::cerr << "quelmor: '" << text << "': the compilation found errors:\n"
                << Printable(WindowText(wTrace).substr(static_cast<std::size_t>(from)));
      status = 1;
      break;
    }
    if (TellFailures(text)) {
      status = 1;
      break;
    }
    if (r == STOP && plat::InterruptCount() > 0) {
      std::cerr << "quelmor: '" << text << "' was stopped by an interrupt\n";
      interrupted = true;
      status = 1;
      break;
    }
    if (r == ABORT || r == STOP) {
      std::cerr << "quelmor: '" << text << "' did not complete\n";
      status = 1;
      break;
    }
    quit = r == QUIT || EventState == QUIT;
  }
  if (!interrupted && plat::InterruptCount() > 0) {
    std::cerr << "quelmor: interrupted\n";
    status = 1;
  }
  // The windows as the commands left them, also after a stop (not after a wrong
  // answer: the run was misused). A dump that can't be written fails the run.
  if (!responder.Mistake().empty()) dumps.clear();
  for (int w : dumps) {
    const std::string text = Printable(WindowText(w));
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "quelmor: can't write the standard output: " << std::strerror(errno) << "\n";
    status = 1;
  }
  // The run ends as a session does: the quit event ends the event loop, then the
  // shut-down steps; what was left unsaved is told. A misused run runs nothing more.
  if (responder.Mistake().empty() && started != ABORT) {
    if (!quit) {
      plat::PostAppleEvent(kCoreEvents, plat::FourCharCode("quit"));
      RunEventLoop();
    }
    QuitSession();
    TellUnsaved();
  }
  return finish(status);
}
