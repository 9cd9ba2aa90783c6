// The batch command line: quelmor [OPTIONS] [DOCUMENT...]
//
// The documents open as they do when the application is launched with them; then
// the commands given by --menu and --click run in the order given, each as the menu
// choice of its item text or as a click on a dialog's button; the windows named by
// --dump are printed at the end, as UTF-8 with LF line ends, and the pictures of the
// windows named by --render are written as PNG files.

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
#include "app/menu_maintenance.h"
#include "app/open_documents.h"
#include "app/startup.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "frontends/batch_midi.h"
#include "frontends/command_line_options.h"
#include "frontends/help_entry.h"
#include "frontends/help_topics.h"
#include "frontends/midi_in_log.h"
#include "frontends/midi_log.h"
#include "frontends/option_names.h"
#include "frontends/progress_line.h"
#include "frontends/ui_session.h"
#include "app/remote_session.h"
#include "frontends/window_render.h"
#include "grammar/compiled_grammar.h"
#include "midi/input_queue.h"
#include "midi/midi_listener.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/remote_events.h"
#include "platform/responder.h"
#include "platform/windows.h"

namespace {

using CommandKind = CommandLineCommand::Kind;

// A command of the command line, found: a menu choice, a click on an item of a
// dialog, or a text typed into a field of one; the item is found when the command
// runs (an item may get its title from a command before it).
struct Command {
  CommandKind kind = CommandKind::Menu;
  std::string text;      // as given, UTF-8
  int32_t choice = 0;    // the menu choice
  bool option = false;   // chosen with the option key (the item's option variant)
  int window = -1;       // the dialog window (-1 for a floating dialog)
  plat::DialogPtr dialog = nullptr;
  std::string itemTitle;   // the item's title, or the field's name (UTF-8)
  std::string typed;       // the text typed into the field (UTF-8)
};

// An item (or a control that is no item) that the user can't click now: a button the
// dialog dims until it has something to do.
bool Dimmed(plat::DialogPtr d, int item, plat::ControlHandle control) {
  if (item != 0) {
    const plat::DialogItem* it = plat::DialogItemAt(d, item);
    if (it == nullptr || !it->enabled) return true;
    control = it->control;
  }
  return control != nullptr && !plat::IsControlActive(control);
}

// The clicks and keys queued, as the event loop takes them, then the idle turn that
// follows them (which reads the run-switch boxes of the window in front). The code of
// the first action that did not answer OK.
ReturnCode TakeQueuedInput() {
  ReturnCode r = OK;
  plat::Event e;
  const uint32_t input = plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::keyDown) | plat::MaskOf(plat::autoKey);
  while (plat::EventAvail(input, &e)) {
    r = MainEvent();
    if (r != OK) break;
  }
  plat::FlushEvents(plat::everyEvent);
  if (r == OK) MainEvent();   // with nothing queued, the turn only does its idle work
  return r;
}

// The dialog comes to the front as the user brings it there: a numbered dialog is
// activated, which commits the dialog being left (a refusal keeps that one in front:
// its code); a floating dialog is shown in front.
ReturnCode BringForward(int w, plat::DialogPtr d) {
  if (w >= 0) return app::QMActivateWindow(-10, w);
  plat::ShowWindow(d);
  plat::BringToFront(d);
  return OK;
}

// The click, as the user makes it, on an item or on a control that is no item (a
// run-switch box): the code of the action.
ReturnCode Click(int w, plat::DialogPtr d, int item, plat::ControlHandle control, int32_t row, bool option) {
  const ReturnCode r = BringForward(w, d);
  if (r != OK) return r;
  if (row >= 0) plat::ClickListRow(control, row);
  else if (item != 0) plat::ClickDialogItem(d, item, option ? plat::optionKey : 0);
  else plat::ClickControl(control);
  return TakeQueuedInput();
}

// Typing into a field as the user does: the field is clicked and its text selected
// whole, the text typed key by key (an empty text deletes it), and the field left
// with Tab. The dialog is not
// committed here: it is when it is left.
ReturnCode TypeIntoField(int w, plat::DialogPtr d, int item, const std::string& typedUtf8) {
  ReturnCode r = BringForward(w, d);
  if (r != OK) return r;
  plat::ClickDialogItem(d, item);
  r = TakeQueuedInput();
  if (r != OK) return r;
  plat::SelectDialogItemText(d, item, 0, 32767);
  // Nothing to type clears the field, as the user deletes its selected text.
  if (typedUtf8.empty()) plat::PostKey('\b');
  else plat::TypeKeys(macroman::FromUtf8(typedUtf8));
  plat::PostKey('\t');
  return TakeQueuedInput();
}

// A window text as the terminal takes it.
std::string Printable(const std::string& macroman) { return macroman::ToUtf8Lines(macroman); }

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
ReturnCode ChooseFromMenu(int32_t choice, bool option) {
  plat::PostMenuChoice(static_cast<int16_t>(static_cast<uint32_t>(choice) >> 16), static_cast<int16_t>(choice & 0xFFFF),
                       option ? plat::optionKey : 0);
  return MainEvent();
}

// The menus of the state the command would run in leave its item enabled; otherwise
// the run is told why, as far as the state says.
bool AvailableNow(const Command& c) {
  app::MaintainMenus();
  plat::MenuHandle menu = plat::GetMenuHandle(static_cast<int16_t>(static_cast<uint32_t>(c.choice) >> 16));
  if (menu == nullptr || plat::IsMenuItemEnabled(menu, static_cast<int>(c.choice & 0xFFFF))) return true;
  const std::string why = app::WhyNotAvailable(c.choice);
  std::cerr << "quelmor: ‘" << c.text << "’ is not available now" << (why.empty() ? "" : ": " + macroman::ToUtf8(why))
            << "\n";
  return false;
}

// The host path of window w's document (its name alone when its folder is unknown).
std::string DocumentPath(int w) {
  plat::FSSpec spec;
  const int err = plat::FSMakeFSSpec(TheVRefNum[w], WindowParID[w], FileName[w], &spec);
  std::string path = err == 0 || err == plat::fnfErr ? plat::SpecPath(spec) : std::string();
  return path.empty() ? macroman::ToUtf8(FileName[w]) : path;
}

// A document whose name tells no kind (no prefix such as "-gr.", no extension such as
// ".qmgr") went where its extension or its contents took it: the run says where, so
// that the next command's complaint ("grammar is empty") makes sense.
void TellWhereOpened(const std::vector<std::string>& leaves) {
  for (const std::string& leaf : leaves) {
    for (int w = 0; w < WMAX; ++w) {
      if (leaf != FileName[w]) continue;
      std::cerr << "quelmor: ‘" << macroman::ToUtf8(leaf) << "’ opened into the " << WindowName[w]
                << " window: its name tells no kind of document (a grammar is named -gr.NAME or NAME.qmgr)\n";
      break;
    }
  }
}

// The documents whose changes the run leaves unsaved are told: nothing is lost silently.
void TellUnsaved() {
  for (const int w : ChangedDocuments())
    std::cerr << "quelmor: the changes to " << DocumentPath(w) << " were not saved\n";
}

// The batch responder, behind the progress line: a prompt's log line stands alone.
class ProgressAwareResponder : public plat::Responder {
 public:
  explicit ProgressAwareResponder(plat::BatchResponder* batch) : batch_(batch) {}
  plat::Reply Respond(const plat::Prompt& p) override {
    ClearProgressLine();
    return batch_->Respond(p);
  }

 private:
  plat::BatchResponder* batch_;
};

// One run of the command line, step by step: the application starts, the commands
// are found, the documents open, the commands run, the windows are printed, and the
// session ends.
class BatchRun {
 public:
  explicit BatchRun(const CommandLineOptions& options)
      : options_(options), responder_(&std::cerr), logging_(&responder_) {}

  // The settings of the environment that the run reads: false (told) when one is wrong.
  static bool CheckEnvironment() {
    const std::string backend = plat::UnknownMidiBackendSetting();
    if (backend.empty()) return true;
    std::cerr << "quelmor: QUELMOR_MIDI_BACKEND is '" << backend << "', which names no MIDI back end (it takes "
              << plat::kMidiBackendSettingNames << ")\n";
    return false;
  }

  // The clock, Ctrl-C, the answers and the application's start-up: false when start-up failed.
  bool StartApplication() {
    // Real MIDI plays on the real clock; the log's virtual destination on the virtual one.
    if (options_.midiLog.empty() || !options_.midiTo.empty()) ChooseBatchMidi();
    else plat::UseVirtualClock();
    CatchInterrupts();
    for (const std::string& a : options_.answers) responder_.QueueAnswer(a);
    plat::SetResponder(&logging_);
    if (Inits() == OK) {
      InstallProgressLine();
      return true;
    }
    std::cerr << "quelmor: start-up failed\n";
    plat::SetResponder(nullptr);
    return false;
  }

  // The MIDI log, when one is asked for, with its driver unless the run plays to real MIDI.
  // With it the input log's lines, scheduled on the log's clock: false (told) when the
  // input log can't be read.
  bool StartMidiLog() {
    if (options_.midiLog.empty()) return true;
    const bool withInput = !options_.midiInLog.empty();
    ::StartMidiLog(!options_.midiTo.empty(), withInput);
    if (!withInput) return true;
    std::string error;
    if (ScheduleMidiInLog(options_.midiInLog, MidiLogZero(), &error)) return true;
    std::cerr << "quelmor: " << error << "\n";
    status_ = 1;
    return false;
  }

  // Each message queued, one call of the listener each, as the idle loop takes them.
  static void HearQueuedInput() {
    plat::DeliverMIDIInput();
    for (int turn = 0; turn < 100000 && !QueueEmpty; ++turn) ListenMIDI(0, 0, 0);
  }

  // The input of the input log still to come is heard as the idle loop hears it, at
  // its dates: what it steers after the last command happens before the run ends.
  void ListenToInputLog() {
    if (options_.midiInLog.empty()) return;
    uint64_t due = 0;
    while (plat::vmidi::NextScheduledInput(&due)) {
      const uint64_t now = plat::HostTimeNanos();
      if (due > now) plat::AdvanceClock((due - now + 999u) / 1000u);
      plat::vmidi::DeliverDueInput();
      HearQueuedInput();
    }
    HearQueuedInput();
  }

  // The MIDI log's file, opened once the documents are read and never onto one of
  // them: false (told) when it can't be, with the status of the run.
  bool OpenMidiLog() {
    if (options_.midiLog.empty()) return true;
    bool isDocument = false;
    std::string error;
    if (OpenMidiLogFile(options_.midiLog, Documents(), &isDocument, &error)) return true;
    std::cerr << "quelmor: " << error << "\n";
    if (isDocument) misused_ = true;
    status_ = 1;
    return false;
  }

  // Every command is known before anything runs: false (told) when one is not.
  bool FindCommands() {
    for (const CommandLineCommand& given : options_.commands) {
      Command c;
      c.kind = given.kind;
      c.text = given.text;
      if (c.kind == CommandKind::ScriptLine) {
        // A line that names nothing is a wrong command, told before anything runs.
        if (!NamesScriptLine(macroman::FromUtf8(c.text).c_str())) {
          std::cerr << "quelmor: --do '" << c.text << "': no script instruction or menu command begins it\n";
          return false;
        }
        commands_.push_back(c);
        continue;
      }
      if (c.kind == CommandKind::Field) {
        if (!FindField(&c)) return false;
        commands_.push_back(c);
        continue;
      }
      if (c.kind == CommandKind::Click) {
        const std::size_t slash = c.text.rfind('/');
        if (slash != std::string::npos) {
          c.dialog = DialogNamed(c.text.substr(0, slash), &c.window);
          c.itemTitle = c.text.substr(slash + 1);
          // "option-ITEM" clicks with the option key held.
          constexpr char kOption[] = "option-";
          if (c.itemTitle.size() > 7 && strncasecmp(c.itemTitle.c_str(), kOption, 7) == 0) {
            c.itemTitle.erase(0, 7);
            c.option = true;
          }
        }
        if (c.dialog == nullptr) {
          std::cerr << "quelmor: no dialog item '" << c.text << "'";
          if (slash == std::string::npos) std::cerr << ": a click names WINDOW/ITEM\n";
          else std::cerr << ": no dialog named '" << c.text.substr(0, slash) << "'"
                         << NearestNames(c.text.substr(0, slash), DialogNames(), "dialogs") << "\n";
          return false;
        }
        commands_.push_back(c);
        continue;
      }
      c.choice = MenuCommandNamed(c.text);
      if (c.choice == 0) c.choice = app::VariantChoiceOf(macroman::FromUtf8(c.text), &c.option);
      if (c.choice == 0) {
        std::cerr << "quelmor: no menu command '" << c.text << "'"
                  << NearestNames(c.text, MenuCommandNames(c.text.find('/') != std::string::npos), "menus") << "\n";
        return false;
      }
      if (!HasCommand(c.choice)) {
        std::cerr << "quelmor: the menu command '" << c.text << "' is not available in this version\n";
        return false;
      }
      commands_.push_back(c);
    }
    return true;
  }

  // The documents arrive as the open-documents event, and the session starts.
  void OpenDocuments() {
    std::vector<std::string> files;
    std::vector<std::string> untold;   // leaf names (Mac Roman) that tell no kind
    for (const std::string& path : options_.documents) {
      plat::FSSpec spec;
      const int err = plat::MakeSpecFromPath(path, &spec);
      if (err != 0) {
        std::cerr << "quelmor: can't open '" << path << "': "
                  << (err == plat::fnfErr ? "no such file" : "not a file name") << "\n";
        status_ = 1;
        continue;
      }
      files.push_back(path);
      if (FindMatchingFileNamePrefix(spec.name) < 0 && FindMatchingFileNameExtension(spec.name) < 0)
        untold.emplace_back(spec.name);
    }
    const int32_t traceStart = GetTextLength(wTrace);
    // Launched with documents, the application opens them; launched plainly, it runs
    // the start-up script (or offers the start-up choice). A script document opens
    // into the Script window, for the commands to run or check.
    if (!files.empty()) plat::PostAppleEvent(kCoreEvents, plat::FourCharCode("odoc"), files);
    else if (options_.documents.empty()) plat::PostAppleEvent(kCoreEvents, plat::FourCharCode("oapp"));
    RunScriptOfLaunch = false;
    OfferStartUpChoice = false;
    started_ = StartUp();
    if (started_ == ABORT) {
      std::cerr << "quelmor: start-up failed\n";
      status_ = 1;
    }
    if (DocumentsNotOpened) {
      const std::string trace = WindowText(wTrace).substr(static_cast<std::size_t>(traceStart));
      std::cerr << "quelmor: some documents could not be opened\n" << Printable(trace);
      status_ = 1;
    }
    if (TellFailures("")) status_ = 1;
    if (started_ != ABORT && !TellMidiStartup(options_.midiTo, std::cerr)) misused_ = true;
    TellWhereOpened(untold);
    quit_ = started_ != OK;
  }

  // The commands, as the menus would run them in the front window; the first that
  // fails ends them.
  void RunCommands() {
    bool failed = false;
    for (std::size_t k = 0; k < commands_.size() && !quit_ && !Misused(); ++k) {
      if (!LeaveTypedDialog(&commands_[k]) || !RunCommand(commands_[k])) {
        failed = true;
        break;
      }
    }
    if (!failed && !quit_ && !Misused()) LeaveTypedDialog(nullptr);
    if (!interrupted_ && plat::InterruptCount() > 0) {
      std::cerr << "quelmor: interrupted\n";
      status_ = 1;
    }
  }

  // The windows as the commands left them, also after a stop (not after a wrong
  // answer: the run was misused). A dump that can't be written fails the run.
  void PrintDumps() {
    if (!Misused()) {
      for (int w : options_.dumps) {
        const std::string text = Printable(WindowText(w));
        std::fwrite(text.data(), 1, text.size(), stdout);
      }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::cerr << "quelmor: can't write the standard output: " << std::strerror(errno) << "\n";
      status_ = 1;
    }
  }

  // The pictures of the windows as the commands left them (not after a wrong answer).
  // A picture that can't be written fails the run.
  void WriteRenders() {
    if (Misused()) return;
    for (const CommandLineOptions::Render& r : options_.renders) {
      bool isDocument = false;
      std::string error;
      if (RenderWindow(r.window, r.path, Documents(), &isDocument, &error)) continue;
      std::cerr << "quelmor: " << error << "\n";
      if (isDocument) misused_ = true;
      status_ = 1;
    }
  }

  // The run ends as a session does: the quit event ends the event loop, then the
  // shut-down steps; what was left unsaved is told. A misused run runs nothing more.
  void EndSession() {
    if (Misused() || started_ == ABORT) return;
    if (!quit_) {
      plat::PostAppleEvent(kCoreEvents, plat::FourCharCode("quit"));
      RunEventLoop();
    }
    QuitSession();
    // The shut-down script's failures are the run's.
    if (TellFailures("")) status_ = 1;
    TellUnsaved();
  }

  // An answer that no prompt took is told: the run did not go as its options said.
  void TellUnusedAnswers() const {
    if (Misused()) return;
    for (const std::string& a : responder_.UnusedAnswers())
      std::cerr << "quelmor: answer ‘" << a << "’ was not used\n";
  }

  // Every way out after start-up ends here, before the responder goes: the exit
  // status. An answer that fitted no prompt is a wrong use of the options.
  int Finish(int status) {
    FinishBatchMidi();
    if (!FinishMidiLog()) {
      std::cerr << "quelmor: the MIDI log could not be written\n";
      if (status == 0) status = 1;
    }
    Shutdown();
    // The output files close at the end: a score or MIDI file that could not be completed fails the run.
    if (TellFailures("") && status == 0) status = 1;
    plat::SetResponder(nullptr);
    if (!responder_.Mistake().empty()) std::cerr << "quelmor: " << responder_.Mistake() << "\n";
    return Misused() ? 2 : status;
  }

  int Status() const { return status_; }

  // The session goes on in the browser until the user quits there: false (told)
  // when the display could not start.
  void RunInBrowser() {
    if (Misused() || started_ == ABORT || quit_) return;
    ClearProgressLine();
    std::string folder;
    if (!options_.documents.empty()) {
      const std::size_t slash = options_.documents[0].rfind('/');
      folder = slash == std::string::npos ? "." : options_.documents[0].substr(0, slash);
    }
    // The user is there: time is the real one, unless the run logs its MIDI, which
    // plays on the virtual clock as in batch.
    if (options_.midiLog.empty()) plat::UseRealClock();
    if (!RunUiSession(folder, std::cout, std::cerr)) {
      status_ = 1;
      return;
    }
    // What failed in the session was shown to the user on the page, who went on:
    // it is not the run's failure.
    TakeFailures();
    quit_ = true;
  }

  // The session waits for remote events once its commands ran (not after a failed
  // one); a remote quit ends it as the quit event does.
  void ServeRemote() {
    if (quit_ || Misused() || status_ != 0) return;
    if (ServeRemoteSession(std::cerr) != 0) {
      status_ = 1;
      return;
    }
    if (TellFailures("")) status_ = 1;
    quit_ = EventState == QUIT;
  }

 private:
  // A --field "WINDOW/FIELD=TEXT": its dialog, and the field's name and the text; false
  // (told) when it names no dialog.
  static bool FindField(Command* c) {
    const std::size_t eq = c->text.find('=');
    const std::size_t slash = eq == std::string::npos ? std::string::npos : c->text.rfind('/', eq);
    if (slash == std::string::npos) {
      std::cerr << "quelmor: --field '" << c->text << "': a field is given as WINDOW/FIELD=TEXT\n";
      return false;
    }
    const std::string window = c->text.substr(0, slash);
    c->dialog = DialogNamed(window, &c->window);
    c->itemTitle = c->text.substr(slash + 1, eq - slash - 1);
    c->typed = c->text.substr(eq + 1);
    if (c->dialog != nullptr) return true;
    std::cerr << "quelmor: no dialog field '" << c->text.substr(0, eq) << "': no dialog named '" << window << "'"
              << NearestNames(window, DialogNames(), "dialogs") << "\n";
    return false;
  }

  // The dialog the last --field typed into is left once the run goes on elsewhere,
  // and at the end: a numbered dialog is read back as leaving it reads it, a floating
  // one (which the system reads only by its own buttons) is closed with its close
  // box, which reads its values. false (told) when a value was refused.
  bool LeaveTypedDialog(const Command* next) {
    if (typed_ == nullptr) return true;
    if (next != nullptr && next->kind != CommandKind::Menu && next->dialog == typed_->dialog) return true;
    const Command& c = *typed_;
    typed_ = nullptr;
    bool kept = false;
    if (c.window >= 0) {
      kept = app::GetDialogValues(c.window) != OK;
    } else if (c.dialog->visible) {
      plat::ClickCloseBox(c.dialog);
      TakeQueuedInput();
      kept = c.dialog->visible;
    }
    if (!TellFailures(c.text) && !kept) return true;
    status_ = 1;
    return false;
  }

  // The run was misused (an answer that fitted no prompt, a name that the options
  // gave wrong): nothing more runs, and the status is 2.
  bool Misused() const { return misused_ || !responder_.Mistake().empty(); }

  // The run's documents, as host paths: those it was given and those its windows hold.
  std::vector<std::string> Documents() const {
    std::vector<std::string> documents = options_.documents;
    for (int w = 0; w < WMAX; ++w)
      if (FileName[w][0] != '\0') documents.push_back(DocumentPath(w));
    return documents;
  }

  // Runs one command: false when the commands after it must not run.
  bool RunCommand(const Command& c) {
    const std::string& text = c.text;
    if (plat::InterruptCount() > 0) {
      std::cerr << "quelmor: interrupted: '" << text << "' was not run\n";
      interrupted_ = true;
      status_ = 1;
      return false;
    }
    // A compilation's errors go to the Trace window only: they are told here too.
    N_err = 0;
    const int32_t before = GetTextLength(wTrace);
    int item = 0;
    plat::ControlHandle control = nullptr;
    int32_t row = -1;   // a row of a list box, clicked by its text
    if (c.kind == CommandKind::Click && (item = DialogItemTitled(c.dialog, c.itemTitle)) == 0 &&
        (control = DialogControlTitled(c.dialog, c.itemTitle)) == nullptr &&
        (control = DialogListRowTitled(c.dialog, c.itemTitle, &row)) == nullptr) {
      std::cerr << "quelmor: no dialog item '" << text << "'"
                << NearestNames(c.itemTitle, DialogItemNames(c.dialog), "dialogs") << "\n";
      misused_ = true;
      return false;
    }
    if (c.kind == CommandKind::Click && Dimmed(c.dialog, item, control)) {
      std::cerr << "quelmor: '" << text << "': the item is dimmed: it can't be clicked now\n";
      status_ = 1;
      return false;
    }
    if (c.kind == CommandKind::Field && (item = plat::FieldNamed(c.dialog, c.itemTitle)) == 0) {
      std::cerr << "quelmor: no dialog field '" << text.substr(0, text.find('=')) << "'"
                << NearestNames(c.itemTitle, FieldNames(c.dialog), "dialogs") << "\n";
      misused_ = true;
      return false;
    }
    if (c.kind == CommandKind::Menu && !AvailableNow(c)) {
      status_ = 2;
      return false;
    }
    BeginProgress(text);
    ReturnCode r = OK;
    switch (c.kind) {
      case CommandKind::Menu: r = ChooseFromMenu(c.choice, c.option); break;
      case CommandKind::Click: r = Click(c.window, c.dialog, item, control, row, c.option); break;
      case CommandKind::Field:
        r = TypeIntoField(c.window, c.dialog, item, c.typed);
        typed_ = &c;
        break;
      case CommandKind::ScriptLine: r = RunScriptLine(macroman::FromUtf8(text).c_str()); break;
    }
    EndProgress();
    if (c.kind == CommandKind::ScriptLine && r != OK && r != QUIT && r != STOP && !LastScriptLineFailure().empty())
      TellFailure(LastScriptLineFailure().c_str());
    if (Misused()) return false;
    if (N_err > 0) {
      const int32_t from = std::min(before, GetTextLength(wTrace));
      std::cerr << "quelmor: '" << text << "': the compilation found errors:\n"
                << Printable(WindowText(wTrace).substr(static_cast<std::size_t>(from)));
      status_ = 1;
      return false;
    }
    if (TellFailures(text)) {
      status_ = 1;
      return false;
    }
    if (r == STOP && plat::InterruptCount() > 0) {
      std::cerr << "quelmor: '" << text << "' was stopped by an interrupt\n";
      interrupted_ = true;
      status_ = 1;
      return false;
    }
    if (r == ABORT || r == STOP) {
      std::cerr << "quelmor: '" << text << "' did not complete\n";
      status_ = 1;
      return false;
    }
    quit_ = r == QUIT || EventState == QUIT;
    return true;
  }

  const CommandLineOptions& options_;
  plat::BatchResponder responder_;
  ProgressAwareResponder logging_;
  std::vector<Command> commands_;
  const Command* typed_ = nullptr;   // the --field whose dialog is not left yet
  int status_ = 0;
  ReturnCode started_ = OK;
  bool quit_ = false;
  bool interrupted_ = false;
  bool misused_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  CommandLineOptions options;
  if (!Parse(argc, argv, &options)) return 2;
  if (options.printVersion) {
    std::printf("Quelmor version %s\n", VersionName[Version]);
    return 0;
  }
  if (options.printHelp && options.helpTopic.empty()) {
    Usage(std::cout);
    return 0;
  }
  if (options.send) {
    const std::vector<std::string>& a = options.sendArguments;
    return SendRemoteCommand(a[0], a[1], std::vector<std::string>(a.begin() + 2, a.end()), std::cout, std::cerr);
  }
  if (!BatchRun::CheckEnvironment()) return 2;
  if (options.listMidi) {
    ChooseBatchMidi();
    return ListMidiEndpoints(std::cout, std::cerr);
  }
  BatchRun run(options);
  if (!run.StartApplication()) return 1;
  // The lists come from the tables of the started program.
  if (options.printHelp) {
    PrintHelpTopic(options.helpTopic, std::cout);
    return run.Finish(0);
  }
  if (options.printHelpEntry) {
    std::string entry;
    const int status = HelpEntry(options.helpEntry, &entry, std::cerr);
    if (!entry.empty()) std::cout << Printable(entry) << std::flush;
    return run.Finish(status);
  }
  if (!run.StartMidiLog()) return run.Finish(run.Status());
  if (!run.FindCommands()) return run.Finish(2);
  run.OpenDocuments();
  if (!run.OpenMidiLog()) return run.Finish(run.Status());
  run.RunCommands();
  run.ListenToInputLog();
  if (options.ui) run.RunInBrowser();
  if (options.remote) run.ServeRemote();
  run.PrintDumps();
  run.WriteRenders();
  run.EndSession();
  run.TellUnusedAnswers();
  return run.Finish(run.Status());
}
