/*
 * Maps high-level events, by class and four-letter ID, to handlers that load texts into windows,
 * play, run scripts, change settings or steer a running task. InstallRemoteHandlers has to run
 * before DoHighLevelEvent can reach them. A handler that needs data first passes the event through
 * ReadText, then works through the loaders and players of other modules, and returns 0 or an error
 * code, mostly through Fail so that the user and the sender both learn the reason. Handlers share
 * EventState, the request left for the running task and the main program; once it is QUIT, text
 * and control events are ignored.
 */
#include "scripts/remote_control.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/document_header.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_types.h"
#include "core/interaction_document.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/midi_driver_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "midi/note_names.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/remote_events.h"
#include "platform/responder.h"
#include "platform/sound.h"
#include "scripts/execution.h"
#include "scripts/improvisation.h"
#include "scripts/script_line.h"
#include "timing/play_commands.h"

int Maxitems;
int ReceivedOpenAppEvent;
int LoadedScript;

namespace {

// The standard events (oapp, odoc, pdoc, quit) come under this class, the application's own
// commands under the next one.
constexpr uint32_t kCoreClass = plat::FourCharCode("aevt");
constexpr uint32_t kOwnClass = plat::FourCharCode("Wox0");
// GoodLeafName and ChangeNames both refuse a longer name rather than cut it, as a cut name could
// match another document.
constexpr int kMaxNameLength = 31;

// The highest byte is the first letter: 0x706C6179 gives "play".
std::string IdText(uint32_t id) {
  std::string s(4, ' ');
  for (int k = 0; k < 4; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>(id >> (24 - 8 * k));
  return s;
}

void Tell(const std::string& text) { ShowMessage(1, wMessage, text.c_str()); }

// A failure of the event, told as the running command's and in the Message window: code.
int Fail(int code, const std::string& why) {
  Tell(why);
  TellFailure(why.c_str());
  return code;
}

// An all-blank text gives an empty string, since b stops at a. The casts to unsigned char are
// needed because isspace is undefined for negative values, which accented Mac Roman characters
// have where char is signed.
std::string Trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// How a handler tells that its event carries no text: a line of the Trace window or an alert.
enum class MissingData { TraceLine, Alert };

// The event's text, as the handlers read it: false (with *p_result) when the handler
// ends here, for an event without text (told as missing, in the handler's way) or a
// text longer than the buffer it goes into, which is refused rather than cut.
bool ReadText(const plat::HighLevel& event, MissingData how, const char* missing, std::string* text, int* p_result) {
  if (event.text.empty()) {
    *p_result = kRemoteNoData;
    if (how == MissingData::Alert) Alert1(missing);
    else Print(wTrace, missing);
    TellFailure(("The remote event '" + IdText(event.eventId) + "' carries no text").c_str());
    return false;
  }
  // A text of exactly kMaxRemoteText characters still passes; at 32768 the event is refused and
  // *text stays as the caller left it.
  if (event.text.size() > static_cast<std::size_t>(kMaxRemoteText)) {
    *p_result = Fail(kRemoteBadData, "The text of the remote event '" + IdText(event.eventId) + "' holds " +
                                         std::to_string(event.text.size()) + " characters, more than the " +
                                         std::to_string(kMaxRemoteText) + " it may hold: nothing was done");
    return false;
  }
  *text = event.text;
  return true;
}

// A document name that an event gives: a plain leaf name of at most 31 characters.
bool GoodLeafName(const std::string& name, int id, int* p_result) {
  // The length is tested first, so a name that is both too long and holds a folder is told as too
  // long. An empty reason means that the name is good.
  const std::string why = name.size() > static_cast<std::size_t>(kMaxNameLength)
                              ? "is longer than 31 characters"
                          : !plat::IsLeafName(name) ? "is not a plain file name (no folder, no “..”)"_mr
                                                           : "";
  if (why.empty()) return true;
  *p_result = Fail(kRemoteBadData, "The name ‘"_mr + name.substr(0, 60) + "’ of the remote event '"_mr +
                                  IdText(static_cast<uint32_t>(id)) + "' " + why);
  return false;
}

// The window that a text event fills, or -1.
int TargetWindow(uint32_t id) {
  struct Target {
    const char* id;
    int w;
  };
  static constexpr Target kTargets[] = {{"gram", wGrammar},  {"alph", wAlphabet},    {"data", wData},
                                        {"glos", wGlossary}, {"inte", wInteraction}, {"scri", wScript}};
  // FourCharCode takes an array of five characters, but the table keeps plain pointers, hence the
  // cast back. Each id must therefore be a literal of exactly four letters and its null.
  for (const Target& t : kTargets)
    if (plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(t.id)) == id) return t.w;
  return -1;
}

// The default case serves wScript, the one target of TargetWindow without a case of its own. A
// window added to that table needs a case here, or it is announced as a script.
const char* LoadingText(int w) {
  switch (w) {
    case wGrammar: return "Received Apple Event class 'Wox0' ID 'gram'. Loading grammar…"_mr;
    case wAlphabet: return "Received Apple Event class 'Wox0' ID 'alph'. Loading alphabet…"_mr;
    case wData: return "Received Apple Event class 'Wox0' ID 'data'. Loading data…"_mr;
    case wGlossary: return "Received Apple Event class 'Wox0' ID 'glos'. Loading glossary…"_mr;
    case wInteraction: return "Received Apple Event class 'Wox0' ID 'inte'. Loading interaction…"_mr;
    default: return "Received Apple Event class 'Wox0' ID 'scri'. Loading script…"_mr;
  }
}

// Before a remote text replaces the text of window w: unsaved edits are offered for
// saving. Yes saves them, No gives them up, Cancel keeps them and the event is
// refused; nobody to answer (a batch session) keeps them too. 1 to go on.
int OfferToSaveBeforeReplacing(int w) {
  // A clean or empty window has nothing to lose, so the event goes on without a question.
  if (!Dirty[w] || IsEmpty(w)) return 1;
  plat::Prompt p;
  p.kind = plat::PromptKind::Question;
  char question[kMessageSize];
  // A window that has no file name yet is called by its default name in the question.
  std::snprintf(question, sizeof question, "Save changes for “%.31s” before a remote text replaces them ?"_mr,
                FileName[w][0] ? FileName[w] : DeftName[w]);
  p.text = question;
  p.buttons = {"Yes", "No", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 3;
  p.safeItem = 3;   // neither writes nor gives anything up
  // AlertOn is raised around the question alone and lowered before the reply is looked at, so
  // every return below leaves it balanced.
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  if (r.cancelled || r.item == 3) return 0;
  if (r.item == 2) return 1;
  // A save that fails counts as a refusal: the edits are still nowhere but in the window, so the
  // remote text must not replace them.
  return mSaveFile(w) == OK ? 1 : 0;
}

// The documents that the header lines of window w name, as a remote text brings them.
void LoadLinkedDocuments(int w) {
  int x = 0;
  // Works on the window's present text, so the remote text must already be in place. Grammar and
  // data share most of their links; a grammar also looks for an alphabet and a time base.
  if (w == wGrammar || w == wData) {
    if (w == wGrammar) CompiledAl = 0;
    if (GetSeName(w)) LoadSettings(1, 1, 0, 0, &x);
    LoadLinkedMidiDriverSettings(w);
    if (GetInName(w)) LoadInteraction(1);
    // A glossary named in the header only clears the two flags here, where the settings and the
    // interaction above call their loaders.
    if (GetGlName(w)) LoadedGl = CompiledGl = 0;
    if (w == wGrammar) {
      GetAlphaName(w);
      GetTimeBaseName(w);
    }
    GetCsName(w);
    GetFileNameAndLoadIt(wMIDIorchestra, w, Hooks.LoadMIDIorchestra);
  } else if (w == wAlphabet) {
    CompiledAl = 0;
    GetMiName();
    GetKbName(w);
    GetCsName(w);
    GetFileNameAndLoadIt(wMIDIorchestra, w, Hooks.LoadMIDIorchestra);
  } else if (w == wGlossary) {
    CompiledGl = 0;
  } else if (w == wInteraction) {
    // The interaction text is already in its window, so it counts as loaded, but what was compiled
    // from the former text no longer holds.
    CompiledIn = 0;
    LoadedIn = 1;
  }
}

// Guards the 'cont', 'fast', 'more', 'over' and 'skip' events: with none of these flags set they
// change nothing, and the sender still gets 0. Without the guard a request would stay in
// EventState or SkipFlag and hit the next task.
bool TaskRunning() {
  return ComputeOn || PolyOn || CompileOn || SoundOn || SelectOn || SetTimeOn || GraphicOn || PrintOn || HangOn ||
         ScriptExecOn;
}

}  // namespace

void InitRemoteControlGlobals() {
  AEventOn = 0;
  SkipFlag = 0;
  Maxitems = 0;
  ReceivedOpenAppEvent = LoadedScript = 0;
}

int DoHighLevelEvent(const plat::Event& e) {
  // A count and not a flag, so that an event dispatched while another is being handled does not
  // lower it too early. The test for a positive count below keeps it from going negative if it was
  // reset meanwhile. The handler's own result is not looked at here.
  ++AEventOn;
  plat::AEProcessAppleEvent(e);
  // After a quit the questions stay unasked until the program ends.
  if (EventState != QUIT && AEventOn > 0) --AEventOn;
  return 1;
}

int GoodEvent() { return 1; }

void InstallRemoteHandlers(int (*openDocuments)(const plat::HighLevel&)) {
  plat::AEInstallEventHandler(kCoreClass, plat::FourCharCode("oapp"), MyHandleOAPP);
  // Open and print requests go to the same function of the caller, which can tell them apart only
  // by the event's ID.
  plat::AEInstallEventHandler(kCoreClass, plat::FourCharCode("odoc"), openDocuments);
  plat::AEInstallEventHandler(kCoreClass, plat::FourCharCode("pdoc"), openDocuments);
  plat::AEInstallEventHandler(kCoreClass, plat::FourCharCode("quit"), MyHandleQUIT);
  // One handler serves the whole list and branches on the ID. An ID added here without a branch in
  // RemoteUseText is answered with errAEEventNotHandled, and the same holds for RemoteControl and
  // the list below.
  for (const char* id : {"play", "name", "gram", "alph", "glos", "inte", "data", "scri"})
    plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id)), RemoteUseText);
  plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode("csin"), RemoteLoadCsoundInstruments);
  plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode("scln"), RemoteDoScriptLine);
  plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode("sett"), RemoteLoadSettings);
  plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode("conv"), RemoteSetConvention);
  for (const char* id : {"impr", "dosc", "beep", "over", "more", "paus", "fast", "skip", "cont"})
    plat::AEInstallEventHandler(kOwnClass, plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id)), RemoteControl);
}

int MyHandleOAPP(const plat::HighLevel& /*event*/) {
  ReceivedOpenAppEvent = 1;
  return 0;
}

int MyHandleQUIT(const plat::HighLevel& event) {
  // A quit that is not remote skips all questions here and goes straight to setting EventState.
  if (event.remote) {
    // The questions are asked for real: a remote quit loses nothing unasked.
    const int raised = AEventOn;
    // DoHighLevelEvent has raised the count, which would keep the questions from being asked. The
    // saved value is put back before either way out, so that the caller's decrement still matches
    // its increment.
    AEventOn = 0;
    int r = CheckSettings();
    // The loop stops at the first ABORT, and an ABORT from CheckSettings keeps it from starting.
    // Documents saved before a cancel stay saved.
    for (int w = 0; w < WMAX && r != ABORT; ++w) {
      // An index that FindGoodIndex maps to another window is passed over, so that one document is
      // not asked about twice.
      if (!NeedSave[w] || w == wTrace || !Dirty[w] || FileName[w][0] == '\0' || FindGoodIndex(w) != w) continue;
      char question[kMessageSize];
      std::snprintf(question, sizeof question, "Save changes for “%.31s”"_mr, FileName[w]);
      r = AnswerSave(question, 'Y');
      if (r == YES) {
        // A failed save is turned into ABORT, which calls off the quit instead of losing the
        // changes.
        r = mSaveFile(w) == OK ? OK : ABORT;
        if (r == OK) Dirty[w] = 0;
      } else if (r == NO) {
        // Left changed, so that the end of the session tells it too.
        Tell("The changes to ‘"_mr + std::string(FileName[w]) + "’ were not saved"_mr);
      }
    }
    AEventOn = raised;
    if (r == ABORT) return Fail(kRemoteCanceled, "The remote quit was cancelled: the documents keep their changes");
  }
  // The handler only leaves the request; it does not end the program itself. From now on
  // RemoteUseText and RemoteControl return 0 without acting.
  EventState = QUIT;
  Tell("Received Apple Event of class 'aevt' ID 'quit'. Quitting QM2…"_mr);
  return 0;
}

int RemoteUseText(const plat::HighLevel& event) {
  if (EventState == QUIT) return 0;
  std::string text;
  int result = 0;
  if (!ReadText(event, MissingData::TraceLine, "\rData of Apple Event is missing. Check client application!\r", &text,
                &result))
    return result;
  if (event.eventId == plat::FourCharCode("play")) {
    Tell("Received Apple Event class 'Wox0' ID 'play'. Playing text score…"_mr);
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, text.c_str()) != 1) return Fail(kRemoteFailed, "Not enough memory to play the text");
    const ReturnCode r = PlayHandle(&h, 0);
    MyDisposeHandle(&h);
    // QUIT is kept in EventState and the sender gets 0. Another failure, such as ABORT, is put
    // back to NO just below, so that it isn't taken for a pending request later, and reaches the
    // sender as kRemoteFailed.
    EventState = r == OK ? NO : r;
    if (r != OK && r != QUIT) {
      if (EventState != QUIT) EventState = NO;
      return Fail(kRemoteFailed, "The text sent by the remote event 'play' could not be played");
    }
    return 0;
  }
  if (event.eventId == plat::FourCharCode("name")) {
    Tell("Received Apple Event class 'Wox0' ID 'name'. Changing names…"_mr);
    const int r = ChangeNames(text.c_str());
    EventState = NO;
    // ChangeNames has already told what was wrong, so Fail is not used. The sender gets
    // kRemoteBadData even when some of the names in the text were accepted and changed.
    return r == 1 ? 0 : kRemoteBadData;
  }
  const int w = TargetWindow(event.eventId);
  if (w < 0) return plat::errAEEventNotHandled;
  Tell(LoadingText(w));
  // Asked before anything is touched, so that a cancel leaves the window's text and its file name
  // as they were.
  if (OfferToSaveBeforeReplacing(w) != 1)
    return Fail(kRemoteCanceled, "The " + std::string(WindowName[w]) +
                                   " window keeps its unsaved changes: the remote text did not replace them");
  Dirty[w] = 0;
  if (ClearWindow(0, w) != 1) return Fail(kRemoteFailed, "The " + std::string(WindowName[w]) + " window can't be cleared");
  // The new text does not come from the window's former file; if the name stayed, a later save
  // could write over that file.
  ForgetFileName(w);
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, text.c_str()) != 1) return Fail(kRemoteFailed, "Not enough memory for the text");
  const int printed = PrintHandle(w, h);
  MyDisposeHandle(&h);
  // Cleared again after printing, so that the text just received counts as unchanged and a further
  // remote text replaces it without a question.
  Dirty[w] = 0;
  if (printed != OK) return Fail(kRemoteFailed, "The text could not be put into the " + std::string(WindowName[w]) + " window");
  // Both calls need the printed text, since the names of the linked documents stand in its header
  // lines.
  GetHeader(w);
  LoadLinkedDocuments(w);
  return 0;
}

int RemoteDoScriptLine(const plat::HighLevel& event) {
  std::string text;
  int result = 0;
  if (!ReadText(event, MissingData::TraceLine, "\rData of 'scln' Apple Event is missing. Check client application!\r",
                &text, &result))
    return result;
  Tell("Received Apple Event class 'Wox0' ID 'scln' along with script line");
  const ReturnCode r = RunScriptLine(text.c_str());
  // A line that quits the program gets a code of its own, which lets the sender tell it from a
  // plain success and from a failure.
  if (r == QUIT) return kRemoteQuitResult;
  // A command that stopped without doing its work failed, for the sender, even
  // though a script would go on after it.
  if (r == OK && LastScriptLineCommandResult() == NO)
    return Fail(kRemoteFailed, "The script line ‘"_mr + text.substr(0, 100) + "’ failed: its command did not complete"_mr);
  // The message quotes at most 100 characters of the line and adds the reason kept by the script
  // runner when there is one.
  if (r != OK) {
    const std::string why = LastScriptLineFailure();
    return Fail(kRemoteFailed, "The script line ‘"_mr + text.substr(0, 100) + "’ failed"_mr + (why.empty() ? "" : ": " + why));
  }
  return 0;
}

int RemoteLoadSettings(const plat::HighLevel& event) {
  std::string text;
  int result = 0;
  if (!ReadText(event, MissingData::Alert, "Data of 'sett' Apple Event is missing. Check client application!", &text,
                &result))
    return result;
  const std::string name = Trimmed(text);
  // An empty name, or the name of the settings already in use, succeeds without loading anything
  // again.
  if (name.empty() || name == FileName[wSettings]) return 0;
  if (!GoodLeafName(name, static_cast<int>(event.eventId), &result)) return result;
  int x = 0;
  int loaded = 0;
  // The start-up settings are asked for by the third argument of LoadSettings, so FileName is not
  // prepared for them as it is for other names.
  if (name == std::string(FilePrefix[wSettings]) + "startup") {
    loaded = LoadSettings(1, 1, 1, 0, &x);
  } else {
    // LoadSettings has no argument for the name, so the name goes into FileName first. The former
    // one is kept and put back on failure, so that the window does not name settings that were
    // never loaded.
    char previous[kFileNameSize];
    std::snprintf(previous, sizeof previous, "%s", FileName[wSettings]);
    std::snprintf(FileName[wSettings], kFileNameSize, "%s", name.c_str());
    loaded = LoadSettings(1, 1, 0, 0, &x);
    if (loaded != OK) std::snprintf(FileName[wSettings], kFileNameSize, "%s", previous);
  }
  if (loaded != OK) return Fail(kRemoteFileNotFound, "The settings ‘"_mr + name + "’ could not be loaded"_mr);
  return 0;
}

int RemoteLoadCsoundInstruments(const plat::HighLevel& event) {
  std::string text;
  int result = 0;
  if (!ReadText(event, MissingData::Alert, "Data of 'csin' Apple Event is missing. Check client application!", &text,
                &result))
    return result;
  const std::string name = Trimmed(text);
  if (name.empty() || name == FileName[wCsoundInstruments]) return 0;
  if (!GoodLeafName(name, static_cast<int>(event.eventId), &result)) return result;
  FileNameBuffer file;
  std::snprintf(file, sizeof file, "%s", name.c_str());
  plat::FSSpec spec;
  int16_t refnum = -1;
  // The window's own folder is tried first, for reading only. If the file can't be specified or
  // opened there, CheckFileName gets its turn to find it, and both ways leave the open file in
  // refnum.
  bool opened = plat::FSMakeFSSpec(TheVRefNum[wCsoundInstruments], WindowParID[wCsoundInstruments], file, &spec) == 0 &&
                MyOpen(&spec, plat::fsRdPerm, &refnum) == 0;
  if (!opened)
    opened = CheckFileName(wCsoundInstruments, file, &spec, &refnum, gFileType[wCsoundInstruments], 1) == 1;
  if (!opened) return Fail(kRemoteFileNotFound, "The Csound instruments ‘"_mr + name + "’ were not found"_mr);
  char previous[kFileNameSize];
  std::snprintf(previous, sizeof previous, "%s", FileName[wCsoundInstruments]);
  // The name is changed before loading and put back when the loader fails. SetName comes only
  // after success, so the window title never shows the rejected name.
  std::snprintf(FileName[wCsoundInstruments], kFileNameSize, "%s", file);
  if (Hooks.LoadCsoundInstruments(refnum, 0) != 1) {
    std::snprintf(FileName[wCsoundInstruments], kFileNameSize, "%s", previous);
    return Fail(kRemoteFileNotFound, "The Csound instruments ‘"_mr + name + "’ could not be loaded"_mr);
  }
  SetName(wCsoundInstruments, 1, 0);
  return 0;
}

int RemoteSetConvention(const plat::HighLevel& event) {
  std::string text;
  int result = 0;
  if (!ReadText(event, MissingData::Alert, "Data of 'conv' Apple Event is missing. Check client application!", &text,
                &result))
    return result;
  std::string name = Trimmed(text);
  // The names are compared in upper case, so "french" matches FRENCH; the whole word must match,
  // not just its beginning.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < kConventions; ++i) {
    if (name != ConventionString[i]) continue;
    // The position in ConventionString is itself the convention's value, so the order of that
    // table must agree with the convention constants.
    NoteConvention = i;
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Received Apple Event class 'Wox0' ID 'conv'. Changed convention to %s",
                  ConventionString[i]);
    Tell(line);
    return 0;
  }
  char line[kLineBuffSize];
  std::snprintf(line, sizeof line,
                "\rQM2 received a 'conv' Apple Event from a distant client, but could not interpret its data ‘%.80s’ as a note convention\r"_mr,
                name.c_str());
  // Without a match NoteConvention stays as it was. The Trace window gets the refused name, cut to
  // 80 characters, and the names that would be accepted.
  Print(wTrace, line);
  Print(wTrace, "Note conventions recognized by this version are:\r");
  for (const char* c : ConventionString) {
    Print(wTrace, c);
    Print(wTrace, "\r");
  }
  Print(wTrace, "\r");
  return Fail(kRemoteBadData, "‘"_mr + name.substr(0, 80) + "’ names no note convention (ENGLISH, FRENCH, INDIAN, KEYS)"_mr);
}

int RemoteControl(const plat::HighLevel& event) {
  if (EventState == QUIT) return 0;
  const std::string id = IdText(event.eventId);
  const bool running = TaskRunning();
  if (id == "beep") {
    Tell("Received Apple Event class 'Wox0' ID 'beep'");
    plat::SysBeep(10);
  } else if (id == "cont") {
    // Resuming needs a task that is both running and paused; otherwise the event is ignored with
    // result 0.
    if (running && PauseOn) {
      Tell("Received Apple Event class 'Wox0' ID 'cont'. Resuming…"_mr);
      Hooks.mResume(wData);
      // Set after the hook has run, so that RESUME is what remains whatever the hook left there.
      EventState = RESUME;
    }
  } else if (id == "dosc") {
    Tell("Received Apple Event class 'Wox0' ID 'dosc'. Executing script…"_mr);
    const int r = RunScript(wScript, 1);
    // As for 'play', QUIT stays in EventState, while another failure is reset to NO and told to
    // the sender.
    EventState = r == OK ? NO : r;
    if (r != OK && r != QUIT) {
      EventState = NO;
      return Fail(kRemoteFailed, "The script of the Script window failed");
    }
  } else if (id == "fast") {
    if (running) {
      Tell("Received Apple Event class 'Wox0' ID 'fast', meaning 'Quick!'");
      EventState = QUICK;
    }
  } else if (id == "impr") {
    Tell("Received Apple Event class 'Wox0' ID 'impr'. Improvizing…"_mr);
    // The order matters: the interaction is prepared, then the project is compiled, and Improvise
    // runs only when both returned OK. A failure of either returns before this code touches
    // EventState.
    if (PrepareImprovisation(0) != OK) return Fail(1, "The interaction could not be loaded");
    if (CompileCheck() != OK) return Fail(kRemoteFailed, "The project does not compile: nothing was improvised");
    const int r = Improvise(/*midiOutput=*/false);
    EventState = r == OK ? NO : r;
  } else if (id == "more") {
    if (running) {
      Tell("Received Apple Event class 'Wox0' ID 'more', meaning 'Play again'");
      EventState = AGAIN;
    }
  } else if (id == "over") {
    if (running) {
      Tell("Received Apple Event class 'Wox0' ID 'over'. Aborting…"_mr);
      // Set before the hook is called, so that mStop already finds ABORT there.
      EventState = ABORT;
      Hooks.mStop(wData);
    }
  } else if (id == "paus") {
    // A request still waiting, such as QUICK, is dropped before the pause. Unlike the other
    // commands to a performance, this one does not ask whether a task is running.
    EventState = NO;
    Tell("Received Apple Event class 'Wox0' ID 'paus', meaning 'Pause'");
    Hooks.mPause(wData);
  } else if (id == "skip") {
    if (running) {
      Tell("Received Apple Event class 'Wox0' ID 'skip'. Skipping next item…"_mr);
      // Skipping has a flag of its own, so it leaves a request waiting in EventState untouched.
      SkipFlag = 1;
    }
  } else {
    return plat::errAEEventNotHandled;
  }
  return 0;
}

int ChangeNames(const char* text) {
  // The prefixes are tried in this order and the first that fits decides the document.
  static constexpr int kKinds[] = {wGrammar,    wAlphabet, wData,  wInteraction, wGlossary,     wSettings,
                                   wKeyboard,   wTimeBase, wScript, wPrototypes, wCsoundInstruments, wMIDIorchestra};
  int result = 1;
  const char* s = text == nullptr ? "" : text;
  while (*s != '\0') {
    while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s))) ++s;
    const char* end = s;
    while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Reached when only blanks followed the last name.
    if (end == s) break;
    const std::string name(s, static_cast<std::size_t>(end - s));
    s = end;
    char line[kLineBuffSize];
    // A name that is too long ends the whole change: the names before it are already applied,
    // those after it are not read.
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) {
      std::snprintf(line, sizeof line, "\rToo long name: %.31s… [max %ld chars]\r"_mr, name.c_str(), 31L);
      Print(wTrace, line);
      // The leading return is there for the Trace window only, so the failure text starts one
      // character later.
      TellFailure(line + 1);
      return 0;
    }
    int w = -1;
    // The first four characters of the name must equal the whole prefix, so a shorter name fits no
    // four-letter prefix.
    for (const int kind : kKinds)
      if (name.compare(0, 4, FilePrefix[kind]) == 0) {
        w = kind;
        break;
      }
    if (w < 0 || !plat::IsLeafName(name)) {
      std::snprintf(line, sizeof line, "\rIncorrect name: %s…\r"_mr, name.c_str());
      Print(wTrace, line);
      TellFailure(line + 1);
      // Unlike a name that is too long, an unknown prefix or a name with a folder only costs that
      // name: the rest are still applied, and the result is 0.
      result = 0;
      continue;
    }
    std::snprintf(FileName[w], kFileNameSize, "%s", name.c_str());
    SetName(w, 1, 0);
  }
  return result;
}
