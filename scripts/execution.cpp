/*
 * Runs scripts line by line, from a window's text or from a file, and keeps track of their
 * nesting. RunScript and RunScriptOnDisk share one cycle: read a line, offer a pause, look for a
 * stop or a pending event, then hand the line to ExecScriptLine and act on its code. ScriptExecOn
 * holds the depth, raised by the callers and lowered by EndScript; at 0 the loops of the Script
 * window and of files end. The running-script list holds the names in progress, and
 * ResetScriptQueue clears both. A check of a file also collects its lines, to write them back if
 * some were rewritten.
 */
#include "scripts/execution.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/settings_document.h"
#include "core/special_files.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "midi/tick_cycles.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/do_script.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "scripts/timed_wait.h"
#include "scripts/used_keys.h"

int16_t CurrentVref;
int32_t CurrentDir;
uint32_t WhenItStarted;
int CurrentChannel;
int StepScript;

namespace {

constexpr int kFreshStringList = 10;   // names a list made anew holds
// StartScript hides these items and EndScript shows them again, so both must walk the same list.
constexpr int kScriptDialogControls[] = {1, 3, 4, 6, 5};
constexpr int kRunningButton = 1;

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

bool IsStartOrEndScript(const char* name) {
  return std::strcmp(name, "+sc.startup") == 0 || std::strcmp(name, "+sc.shutdown") == 0;
}

void TraceText(const char* format, const char* a, const char* b = "") {
  // The lengths of the format and both texts, plus 16, exceed the formatted length, because each
  // %s is replaced by a text already counted. A format with a single %s leaves b unused.
  std::string line(std::strlen(format) + std::strlen(a) + std::strlen(b) + 16, '\0');
  std::snprintf(line.data(), line.size(), format, a, b);
  Print(wTrace, line.c_str());
}

// A line of a script that failed, told as a failure of the command that ran it: the
// script, the line's number and text, and why.
void TellLineFailure(const char* script, int lineNumber, const char* line, bool window = false) {
  std::string text = window ? "the Script window (‘"_mr : "script ‘"_mr;
  text += script;
  text += window ? "’), line "_mr : "’, line "_mr;
  text += std::to_string(lineNumber);
  text += ": ‘"_mr;
  text += line;
  text += "’"_mr;
  // The reason is added only when the line left one, so the message can end with the quoted line.
  if (!LastScriptLineFailure().empty()) text += ": " + LastScriptLineFailure();
  TellFailure(text.c_str());
}

// The running-script list without name: a file that ended leaves the chain.
void LeaveChain(const char* name) {
  if (p_StringList == nullptr) return;
  // Searches from the end, so that of two equal names the one added last goes. The entries above
  // it move down one place and the freed slot becomes null: A, B, C without B leaves A, C, null,
  // and NrStrings falls from 3 to 2.
  for (int i = NrStrings - 1; i >= 0; --i) {
    CStringHandle h = (*p_StringList)[i];
    if (h == nullptr || std::strcmp(*h, name) != 0) continue;
    MyDisposeHandle(&(*p_StringList)[i]);
    for (int k = i; k + 1 < NrStrings; ++k) (*p_StringList)[k] = (*p_StringList)[k + 1];
    (*p_StringList)[NrStrings - 1] = nullptr;
    --NrStrings;
    return;
  }
}

// Opens the script file in the Script window's folder, else in the running script's.
int OpenScriptFile(const char* name, plat::FSSpec* spec, int16_t* refnum) {
  // A file that exists here but can't be opened also falls through to the second folder.
  if (MakeNamedFileSpec(TheVRefNum[wScript], WindowParID[wScript], name, spec) == 0 &&
      MyOpen(spec, plat::fsRdPerm, refnum) == 0)
    return 0;
  const int err = MakeNamedFileSpec(CurrentVref, CurrentDir, name, spec);
  if (err == 0 && MyOpen(spec, plat::fsRdPerm, refnum) == 0) return 0;
  // An open failure in the second folder comes back as fnfErr; RunScriptOnDisk only tests for
  // nonzero.
  return err != 0 ? err : plat::fnfErr;
}

// The pause offered between two lines: OK to go on, or the code that ends the run.
// poll is MyButton's answer; the script's window comes to the front meanwhile.
ReturnCode PauseBetweenLines(int poll, int window) {
  if (poll == STOP) {
    // OK does not mean that the run goes on: the callers test ScriptExecOn and EventState right
    // after this function, and that is where the effect of the Stop command is met.
    RunMenuCommand(window, "Stop");
    return OK;
  }
  // Poll 1 asks for a pause, and step mode pauses before each line even when the poll is 0.
  if (poll != 1 && !StepScript) return poll == 0 ? OK : poll;
  const int front = Nw;
  BringToFront(window);
  int r = InterruptScript();
  if (r == STOP) {
    RunMenuCommand(window, "Stop");
    r = OK;
  }
  // The window that was in front returns there only after a resume or a stop, and only if its
  // index is still valid.
  if (r == OK && IsWindowIndex(front)) BringToFront(front);
  return r;
}

int32_t LineNumberAt(int w, int32_t pos) {
  int32_t n = 1;
  for (int32_t k = 0; k < pos && k < GetTextLength(w); ++k)
    if (GetTextChar(w, k) == '\r') ++n;
  return n;
}

}  // namespace

void InitScriptGlobals() {
  ScriptExecOn = ScriptRecOn = 0;
  CurrentChannel = 1;
  StepScript = 0;
  // The pointer is dropped without releasing a list, so this belongs at start-up, before a list
  // has been made. ResetScriptQueue makes the first one.
  p_StringList = nullptr;
  NrStrings = SizeStringList = 0;
  WhenItStarted = 0;
  plat::DefaultFolder(&CurrentVref, &CurrentDir);
  InitDoScriptGlobals();
}

ReturnCode StartScript() {
  // ScriptExecOn is left alone here: callers raise it themselves, and EndScript takes it down
  // again.
  EndWriteScript();
  for (int item : kScriptDialogControls) HidePannel(wScriptDialog, item);
  SwitchOn(nullptr, wScriptDialog, kRunningButton);
  return OK;
}

ReturnCode EndScript() {
  HideWindowOf(wMessage);
  if (ScriptExecOn > 0) --ScriptExecOn;
  // An inner script that ends leaves the dialog in its running look; the controls come back when
  // the outermost level ends.
  if (ScriptExecOn == 0) {
    for (int item : kScriptDialogControls) ShowPannel(wScriptDialog, item);
    SwitchOff(nullptr, wScriptDialog, kRunningButton);
  }
  return OK;
}

ReturnCode ResetScriptQueue() {
  ScriptExecOn = 0;
  if (p_StringList != nullptr) {
    // Goes over the whole allocated list rather than the first NrStrings names, skipping the null
    // slots.
    const int32_t n = HandleCount(p_StringList);
    for (int32_t i = 0; i < n; ++i)
      if ((*p_StringList)[i] != nullptr) MyDisposeHandle(&(*p_StringList)[i]);
    MyDisposeHandle(&p_StringList);
  }
  NrStrings = SizeStringList = 0;
  p_StringList = GiveSpaceFor<CStringHandle>(kFreshStringList);
  if (p_StringList == nullptr) return ABORT;
  // Unused slots must be null, since the release loop above and LeaveChain both test for it.
  for (int i = 0; i < kFreshStringList; ++i) (*p_StringList)[i] = nullptr;
  SizeStringList = kFreshStringList;
  return DoSystem();
}

ReturnCode InterruptScript() {
  Interrupted = 1;
  // ResumeStopOn is set for exactly as long as the dialog is shown, and is cleared whatever ends
  // the wait.
  ResumeStopOn = 1;
  ShowFloatingDialog(FloatingDialog::ResumeStop, true);
  const int r = WaitForResume(true);
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ResumeStopOn = 0;
  if (r == RESUME) {
    // A resume drops the pending event. Otherwise the caller's test of EventState would end the
    // run just after the user chose to go on.
    EventState = NO;
    return OK;
  }
  return r;
}

int RunScript(int window, int quiet) {
  // Refuses an index out of range, a window that can't be edited and one without text, before
  // anything is changed.
  if (!IsWindowIndex(window) || !Editable[window] || TEH[window] == nullptr) return 0;
  if (window != wScript && window != wGlossary && window != wInteraction) return 0;
  plat::WaitMouseUp();
  // Script lines may change the note convention and mark the settings as changed; both are put
  // back after the run.
  const int convention = NoteConvention, settingsChanged = Dirty[wSettings];
  const bool scriptWindow = window == wScript;
  char** usedKeys = NewUsedKeys();
  if (usedKeys == nullptr) return ABORT;
  int result = OK;
  // With a script already running, the text is not executed and the result stays OK.
  if (ScriptExecOn == 0) {
    StartScript();
    // Once go is false the remaining preparations and the line loop are skipped, but control still
    // reaches the restoring code at the end. A plain refusal leaves result at OK; ABORT is set
    // apart.
    bool go = true;
    if (scriptWindow) {
      OutputWindow = wData;
      StepScript = 0;
      ScriptW = 0;
      if (!quiet) {
        ShowWindowInFront(wScriptDialog);
        BringToFront(wScript);
        if (SaveCheck(wScript) != OK) go = false;
        else if (FileName[wScript][0] == '\0') {
          Alert1("You should first load a script or save the current one");
          go = false;
        } else if (ClearWindow(1, wTrace) != 1) {
          go = false;
        }
      }
    }
    int32_t start = 0, end = GetTextLength(window);
    if (go && scriptWindow) {
      // The queue is reset before the script's name is added and before ScriptExecOn becomes 1,
      // because the reset empties the list and sets the depth to 0.
      if (ResetScriptQueue() != OK) {
        result = ABORT;
        go = false;
      } else if (FileName[wScript][0] != '\0' && AppendStringList(FileName[wScript]) != OK) {
        result = ABORT;
        go = false;
      }
    }
    if (go && scriptWindow && !quiet) {
      int32_t s = 0, e = 0;
      TextGetSelection(&s, &e, TEH[window]);
      // An empty selection raises no question, and answering no keeps the range of the whole text.
      if (s < e) {
        ShowSelect(1, window);
        const int a = Answer("Execute only the current selection", 'Y');
        if (a == ABORT) {
          result = ABORT;
          go = false;
        } else if (a == YES) {
          while (s > 0 && GetTextChar(window, s - 1) != '\r') --s;
          while (e < end && GetTextChar(window, e) != '\r') ++e;
          // The selection has been widened to whole lines: in “ab\rcd\ref” a selection from 4 to 5
          // becomes 3 to 5, the line “cd”.
          start = s;
          end = e;
        }
      }
      if (go) {
        const int a = Answer(TextWith("Running script ‘%s’\rExecute step by step"_mr, FileName[wScript]).c_str(), 'N');
        if (a == ABORT) {
          result = ABORT;
          go = false;
        } else if (a == YES) {
          StepScript = 1;
        }
      }
    }
    if (go && scriptWindow) {
      // From here the depth is 1, and the loop takes a depth of 0 as the sign that the script was
      // stopped.
      ScriptExecOn = 1;
      CurrentChannel = 1;
      // Files named by the script are looked for in the folder of the script itself.
      CurrentVref = TheVRefNum[wScript];
      CurrentDir = WindowParID[wScript];
      ForceGraphicColor = ForceTextColor = 0;
      WaitEndDate = 0;
      CompiledGl = 0;
      HideTicks = 0;
      Maxitems = 0;
      OkWait = 1;
    }
    int32_t pos = start, skipped = 0;
    CStringHandle line = nullptr;
    while (go) {
      const int32_t lineStart = pos;
      // ReadLine moves pos past the line and reports in skipped how far the text begins after
      // lineStart; their sum is used for the selection, the execution and the line number.
      const int read = ReadLine(1, window, &pos, end, &line, &skipped);
      if (read != 1) {
        if (read == ABORT) result = ABORT;
        break;
      }
      PleaseWait();
      if (line == nullptr || (*line)[0] == '\0') continue;
      if (scriptWindow) {
        // Selects the line about to run, so that a pause shows where the script stands.
        SetSelect(lineStart + skipped, pos, TEH[window]);
      }
      if (const int r = PauseBetweenLines(MyButton(0), window); r != OK) {
        result = r;
        break;
      }
      // The Stop command or a pause may have ended the script; tested before the line so that it
      // is not executed.
      if (scriptWindow && ScriptExecOn == 0) break;
      if (EventState != NO) {
        result = EventState;
        break;
      }
      int r = ExecScriptLine(usedKeys, window, 0, 0, line, lineStart + skipped, nullptr, nullptr, nullptr);
      // FINISH ends the script early without being a failure, so result stays OK.
      if (r == FINISH) {
        if (scriptWindow) EndScript();
        break;
      }
      // A line that returns STOP opens the same Resume/Stop dialog as a pause. After a resume r is
      // OK and the next line follows; a second STOP runs the Stop command, and the depth test
      // below ends the loop.
      if (r == STOP) {
        r = InterruptScript();
        if (r == STOP) {
          RunMenuCommand(window, "Stop");
          r = OK;
        }
      }
      if (r != OK) {
        // A quit is not told as a failure of the line.
        if (scriptWindow && r != QUIT)
          TellLineFailure(FileName[wScript], LineNumberAt(window, lineStart + skipped), *line, true);
        result = r;
        break;
      }
      // The line itself may have emptied the queue, for instance through the Stop command.
      if (scriptWindow && ScriptExecOn == 0) break;
    }
    MyDisposeHandle(&line);
    if (scriptWindow && result != QUIT) EndScript();
  }
  NoteConvention = convention;
  // Undoes the changed mark left by the script's own settings, while a mark set before the run
  // survives.
  Dirty[wSettings] = settingsChanged;
  HideTicks = 0;
  DisposeUsedKeys(&usedKeys);
  if (scriptWindow) {
    Maxitems = 0;
    OkWait = 1;
    OutputWindow = wData;
    ForceGraphicColor = ForceTextColor = 0;
    QMActivateWindow(-10, wScript);
    ShowSelect(1, wScript);
  }
  return result;
}

int RunScriptOnDisk(int check, FileNameBuffer& name, int* p_changed) {
  if (p_changed != nullptr) *p_changed = 0;
  // Only the level that added the name may take it out again. If an outer run already listed it,
  // added is false and the entry stays for that run.
  const bool added = !MemberStringList(name);
  if (added && AppendStringList(name) != OK) return ABORT;
  const bool startOrEnd = IsStartOrEndScript(name);
  plat::FSSpec spec;
  int16_t refnum = -1;
  if (OpenScriptFile(name, &spec, &refnum) != 0) {
    // A missing start-up or shut-down script is normal: the result is 0 and the user is not asked
    // to locate it.
    if (startOrEnd) {
      // Missing, it is not looked for; there but unreadable, it is told, and the
      // session goes on without it.
      plat::FSSpec there;
      if (plat::FSMakeFSSpec(TheVRefNum[wScript], WindowParID[wScript], name, &there) == 0) {
        Alert1(TextWith("Can't read ‘%s’…"_mr, name).c_str());
        TellFailure(TextWith("Can't read ‘%s’…"_mr, name).c_str());
      }
      if (added) LeaveChain(name);
      return 0;
    }
    // The user may locate the file here; spec, refnum and name then describe the file found, and
    // the code below goes on with those.
    if (CheckFileName(wScript, name, &spec, &refnum, gFileType[wScript], 1) != 1) {
      if (added) LeaveChain(name);
      return ABORT;
    }
  }
  // The Script window takes over the folder of the file, which is the first place OpenScriptFile
  // looks for a script called from this one.
  TheVRefNum[wScript] = spec.vRefNum;
  WindowParID[wScript] = spec.parID;
  HideWindowOf(wMessage);
  const int settingsChanged = Dirty[wSettings];
  if (ScriptExecOn == 0) {
    Maxitems = 0;
    OkWait = 1;
  }
  // The Trace window holds the messages of the program: the check writes over them.
  if (check) Dirty[wTrace] = 0;
  // This exit comes before ScriptExecOn is raised, so it has to close the file and leave the list,
  // but needs no EndScript.
  if (check && ClearWindow(0, wTrace) != 1) {
    TraceText("\r\rInterrupted script ‘%s’\r\r"_mr, name);
    CloseMe(&refnum);
    if (added) LeaveChain(name);
    return ABORT;
  }
  ++ScriptExecOn;
  WaitEndDate = 0;
  int32_t folderLinesPos = -1;
  CurrentVref = spec.vRefNum;
  CurrentDir = spec.parID;
  int result = OK;
  bool failed = false, changed = false;
  // Filled only in a check, with one entry for each line after the two header lines.
  std::vector<std::string> checked;   // the lines a check writes back, as read or rewritten
  CStringHandle line = nullptr, complete = nullptr;
  int32_t pos = 0;
  int lineNumber = 1;
  // ReadOne gives 1 for a line with more to come and STOP for the last one. The parsing form goes
  // into line and the full text into complete; pos carries the place in the file from call to
  // call.
  int read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
  int version = 0;
  const bool headed = read == 1 && complete != nullptr && CheckVersion(&version, *complete, name);
  if (headed) {
    // The second header line is read and passed over, so the first line executed is number 3, as a
    // text editor would count it.
    read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
    ++lineNumber;
  }
  if (!headed || (read != 1 && read != STOP)) {
    // A file that is no script document runs nothing: said, and the run fails.
    std::string why = "‘"_mr;
    why += name;
    why += "’ is not a script file: its first line is not “// Quelmor version …”"_mr;
    Print(wTrace, (why + "\r").c_str());
    TellFailure(why.c_str());
    failed = true;
    result = ABORT;
  } else {
    const std::string message = TextWith(check ? "Checking script ‘%s’"_mr : "Running script ‘%s’"_mr, name);
    ShowMessage(1, wMessage, message.c_str());
    StartScript();
    // A file with nothing after its header has already given STOP, and the loop is not entered.
    bool last = read == STOP;
    while (!last) {
      read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
      ++lineNumber;
      if (read != 1 && read != STOP) {
        if (read == ABORT) result = ABORT;
        break;
      }
      // STOP comes together with the text of the last line, so the line is still executed and the
      // loop ends afterwards.
      last = read == STOP;
      PleaseWait();
      if (StepScript && line != nullptr) {
        ShowMessage(0, wInfo, *line);
        ShowMessage(1, wMessage, message.c_str());
      }
      if (const int r = PauseBetweenLines(MyButton(0), wScript); r != OK) {
        result = r;
        break;
      }
      if (ScriptExecOn == 0) {
        result = OK;
        break;
      }
      if (EventState != NO) {
        result = EventState;
        break;
      }
      if (line == nullptr || (*line)[0] == '\0') {
        // Lines with nothing to execute, such as empty ones, are kept in their full form so that a
        // rewritten file doesn't lose them. An empty piece after the final return is left out, as
        // it would add a line.
        if (check && complete != nullptr && !(last && (*complete)[0] == '\0')) checked.emplace_back(*complete);
        continue;
      }
      int keepLine = 1, lineChanged = 0;
      // folderLinesPos keeps its value from line to line, while lineChanged and keepLine start
      // afresh for each one.
      const int r = ExecScriptLine(nullptr, wScript, check ? kCheckLine : kRunLine, 0, line, 0, &folderLinesPos,
                                   &lineChanged, &keepLine);
      if (lineChanged) changed = true;
      if (r == FINISH) break;
      if (r == OK) {
        // With keepLine still 1 the line goes back exactly as read, from complete; once it is
        // cleared, the rewritten text in line is taken.
        if (check) checked.emplace_back(keepLine || line == nullptr ? *complete : *line);
        continue;
      }
      if (!check) TellLineFailure(name, lineNumber, *line);
      if (r == ABORT) {
        // A check goes on, so that it tells every line that is wrong.
        if (!check) TraceText("\rInterrupted script ‘%s’\r\r"_mr, name);
        failed = true;
        result = ABORT;
        if (check) {
          // The failing line is stored too, so that the list stays complete while the check
          // continues.
          checked.emplace_back(*complete);
          continue;
        }
        break;
      }
      if (r == QUIT && !check) {
        result = QUIT;
        break;
      }
      // A depth of 0 here means that the line failed because the script was stopped, so no script
      // error is traced.
      if (ScriptExecOn == 0) {
        result = ABORT;
        break;
      }
      if (!check) {
        TraceText(">>> Error in script ‘%s’: %s\r"_mr, name, *line);
        result = ABORT;
        failed = true;
        break;
      }
      failed = true;
      checked.emplace_back(*complete);
    }
  }
  MyDisposeHandle(&line);
  MyDisposeHandle(&complete);
  HideWindowOf(wInfo);
  if (CloseMe(&refnum) != 0) {
    Alert1(TextWith("Error closing ‘%s’ script file…"_mr, name).c_str());
  }
  // One failed line is enough to leave the file as it was, even if others were rewritten.
  if (check && failed) {
    result = ABORT;
  } else if (check && changed) {
    // The file is written back from the lines the check read and rewrote (never from
    // the Trace window, which holds its messages too).
    int16_t out = -1;
    if (OpenForSafeSave(wScript, &spec, &out) == 0) {
      // WriteHeader supplies the header, since the lines in checked begin after it. The writing
      // stops at the first failure, and FinishSave receives that outcome to conclude the save.
      int written = WriteHeader(wScript, out, spec);
      for (std::size_t k = 0; written == 1 && k < checked.size(); ++k) written = WriteToFile(0, 0, checked[k].c_str(), out);
      if (FinishSave(wScript, written, &out, &spec) != OK) result = ABORT;
    } else {
      result = ABORT;
    }
    if (p_changed != nullptr) *p_changed = 1;
  }
  // Balances the increment made before the header was read; each path after that increment passes
  // here.
  EndScript();
  if (check && !failed && result == OK) {
    // A check without errors empties the Trace window; after a failed one the messages stay for
    // the user to read.
    ClearWindow(0, wTrace);
    Dirty[wTrace] = 0;
    ShowMessage(1, wMessage, "Errors: 0");
  } else {
    HideWindowOf(wMessage);
  }
  // A check leaves the name it added in the running-script list.
  if (!check && added) LeaveChain(name);
  // These belong to the whole run, so a nested script leaves them to the outermost one.
  if (ScriptExecOn == 0) {
    Dirty[wSettings] = settingsChanged;
    OutputWindow = wData;
    Maxitems = 0;
    OkWait = 1;
  }
  return result;
}

ReturnCode RunScriptInPrefsOrAppFolder(const char* name, int* p_ran) {
  if (p_ran != nullptr) *p_ran = 0;
  if (name == nullptr) return OK;
  plat::FSSpec spec;
  bool found = FindFileInPrefsFolder(&spec, name) == 0;
  if (!found) {
    bool folder = false;
    // In the application's folder an alias is followed to its target, and a folder of that name
    // doesn't count as found.
    found = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, name, &spec) == 0 && plat::ResolveAliasFile(&spec, &folder) == 0 &&
            !folder;
  }
  if (!found) return OK;
  const int listed = AppendStringList(name);
  if (listed != OK) return listed;
  // RunScriptOnDisk moves the Script window to the folder of the file, so the window's own folder
  // is kept here and put back afterwards.
  const int16_t vref = TheVRefNum[wScript];
  const int32_t dir = WindowParID[wScript];
  TheVRefNum[wScript] = CurrentVref = spec.vRefNum;
  WindowParID[wScript] = CurrentDir = spec.parID;
  FileNameBuffer file;
  // The name passed on is the one in spec, which can differ from name when an alias was followed.
  CopyText(file, sizeof file, spec.name);
  int changed = 0;
  const int r = RunScriptOnDisk(0, file, &changed);
  // A script that ran counts as run, also when one of its lines failed (that is told).
  if (p_ran != nullptr) *p_ran = r != 0 ? 1 : 0;
  TheVRefNum[wScript] = vref;
  WindowParID[wScript] = dir;
  // Clears the names listed here and by the run, and sets the depth to 0, so this function is
  // meant for a moment when no other script is running.
  const int reset = ResetScriptQueue();
  // A script that quits ends the program: its quit is not lost with the queue.
  return r == QUIT ? QUIT : reset;
}

ReturnCode RunScriptLine(const char* text) {
  CStringHandle line = nullptr;
  if (MystrcpyStringToHandle(&line, text) != OK) return ABORT;
  // The raised depth makes the line count as part of a running script; EndScript takes it back
  // whatever the result.
  ++ScriptExecOn;
  const int r = ExecScriptLine(nullptr, wScript, kRunLine, 0, line, 0, nullptr, nullptr, nullptr);
  EndScript();
  MyDisposeHandle(&line);
  return r == FINISH ? OK : r;
}
