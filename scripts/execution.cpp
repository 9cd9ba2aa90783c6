#include "scripts/execution.h"

#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/display_settings.h"
#include "core/document_lines.h"
#include "core/file_access.h"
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
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"

int16_t CurrentVref;
int32_t CurrentDir;

uint32_t WhenItStarted;

namespace {

constexpr int kFreshStringList = 10;   // names a list made anew holds

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

bool IsStartOrEndScript(const char* name) {
  return std::strcmp(name, "+sc.startup") == 0 || std::strcmp(name, "+sc.shutdown") == 0;
}

void TraceText(const char* format, const char* a, const char* b = "") {
  char line[kMessageSize + 256];
  std::snprintf(line, sizeof line, format, a, b);
  Print(wTrace, line);
}

// Polled before each line of a script: what the user or an event asked that ends the
// run (the poll's answer other than go on or a pause, else the event state), or NO.
int StopBeforeLine() {
  const int poll = MyButton(0);
  if (poll != 0 && poll != 1) return poll;
  return EventState;
}

// What a line's result does to the run of a file: OK goes on; anything else ends it
// with the result it gives the run.
int FileLineResult(int r, const char* name, const char* line, bool* go) {
  *go = false;
  if (r == QUIT) return QUIT;
  if (r == ABORT) {
    TraceText("\rInterrupted script ‘%s’\r\r"_mr, name);
    return OK;
  }
  if (ScriptExecOn == 0) return ABORT;
  if (r != OK) {
    TraceText(">>> Error in script ‘%s’: %s\r"_mr, name, line);
    return ABORT;
  }
  *go = true;
  return OK;
}

// Opens the script file in the Script window's folder, else in the running script's.
int OpenScriptFile(const char* name, plat::FSSpec* spec, int16_t* refnum) {
  if (MakeNamedFileSpec(TheVRefNum[wScript], WindowParID[wScript], name, spec) == 0 &&
      MyOpen(spec, plat::fsRdPerm, refnum) == 0)
    return 0;
  const int err = MakeNamedFileSpec(CurrentVref, CurrentDir, name, spec);
  if (err == 0 && MyOpen(spec, plat::fsRdPerm, refnum) == 0) return 0;
  return err != 0 ? err : plat::fnfErr;
}

}  // namespace

int CurrentChannel;

void InitScriptGlobals() {
  ScriptExecOn = ScriptRecOn = 0;
  CurrentChannel = 1;
  p_StringList = nullptr;
  NrStrings = SizeStringList = 0;
  WhenItStarted = 0;
  plat::DefaultFolder(&CurrentVref, &CurrentDir);
}

int EndScript() {
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  if (ScriptExecOn > 0) --ScriptExecOn;
  // The Script dialog's buttons get back their idle look once that dialog is driven.
  return OK;
}

int ResetScriptQueue() {
  ScriptExecOn = 0;
  if (p_StringList != nullptr) {
    const int32_t n = HandleCount(p_StringList);
    for (int32_t i = 0; i < n; ++i)
      if ((*p_StringList)[i] != nullptr) MyDisposeHandle(&(*p_StringList)[i]);
    MyDisposeHandle(&p_StringList);
  }
  NrStrings = SizeStringList = 0;
  p_StringList = GiveSpaceFor<CStringHandle>(kFreshStringList);
  if (p_StringList == nullptr) return ABORT;
  for (int i = 0; i < kFreshStringList; ++i) (*p_StringList)[i] = nullptr;
  SizeStringList = kFreshStringList;
  return DoSystem();
}

int RunScript(int window, int quiet) {
  if (!IsWindowIndex(window) || !Editable[window] || TEH[window] == nullptr) return 0;
  if (window != wScript && window != wGlossary && window != wInteraction) return 0;
  const int convention = NoteConvention, settingsChanged = Dirty[wSettings];
  const bool scriptWindow = window == wScript;
  int result = OK;
  if (ScriptExecOn == 0) {
    // The questions of an attended run (selection, step by step) join with the
    // script command; every run here goes as a quiet one.
    (void)quiet;
    if (scriptWindow) {
      OutputWindow = wData;
      if (ResetScriptQueue() != OK || AppendStringList(FileName[wScript]) != OK) return ABORT;
      ScriptExecOn = 1;
      OkWait = 1;
      Maxitems = 0;
      CurrentVref = TheVRefNum[wScript];
      CurrentDir = WindowParID[wScript];
      CompiledGl = 0;
    }
    const int32_t end = GetTextLength(window);
    int32_t pos = 0, skipped = 0;
    CStringHandle line = nullptr;
    for (;;) {
      const int32_t start = pos;
      const int read = ReadLine(1, window, &pos, end, &line, &skipped);
      if (read != 1) {
        if (read == ABORT) result = ABORT;
        break;
      }
      PleaseWait();
      if (line == nullptr || (*line)[0] == '\0') continue;
      if (scriptWindow) SetSelect(start + skipped, pos, TEH[window]);
      if (const int stop = StopBeforeLine(); stop != NO) {
        result = stop;
        break;
      }
      const int r = ExecScriptLine(nullptr, window, 0, 0, line, start + skipped, nullptr, nullptr, nullptr);
      if (r == FINISH) {
        EndScript();
        break;
      }
      if (r != OK) {
        result = r;
        break;
      }
      if (scriptWindow && ScriptExecOn == 0) break;
    }
    MyDisposeHandle(&line);
    if (scriptWindow && result != QUIT) EndScript();
  }
  NoteConvention = convention;
  Dirty[wSettings] = settingsChanged;
  if (scriptWindow) {
    Maxitems = 0;
    OkWait = 1;
    OutputWindow = wData;
    ForceGraphicColor = ForceTextColor = 0;
    QMActivateWindow(-10, wScript);
  }
  return result;
}

int RunScriptOnDisk(int check, FileNameBuffer& name, int* p_changed) {
  if (p_changed != nullptr) *p_changed = 0;
  if (check) {
    if (Beta) Alert1("Err. RunScriptOnDisk(). check");
    return ABORT;
  }
  if (!MemberStringList(name) && AppendStringList(name) != OK) return ABORT;
  plat::FSSpec spec;
  int16_t refnum = -1;
  if (OpenScriptFile(name, &spec, &refnum) != 0) {
    if (IsStartOrEndScript(name)) {
      // Missing, it is not looked for; there but unreadable, it is told, and the
      // session goes on without it.
      plat::FSSpec there;
      if (plat::FSMakeFSSpec(TheVRefNum[wScript], WindowParID[wScript], name, &there) == 0) {
        char message[kMessageSize];
        std::snprintf(message, sizeof message, "Can't read ‘%s’…"_mr, name);
        Alert1(message);
      }
      return 0;
    }
    if (CheckFileName(wScript, name, &spec, &refnum, gFileType[wScript], 1) != 1) return ABORT;
  }
  TheVRefNum[wScript] = spec.vRefNum;
  WindowParID[wScript] = spec.parID;
  HideWindowOf(wMessage);
  const int settingsChanged = Dirty[wSettings];
  if (ScriptExecOn == 0) {
    Maxitems = 0;
    OkWait = 1;
  }
  ++ScriptExecOn;
  CurrentVref = spec.vRefNum;
  CurrentDir = spec.parID;
  int result = OK;
  CStringHandle line = nullptr, complete = nullptr;
  int32_t pos = 0;
  int read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
  int version = 0;
  const bool headed = read == 1 && complete != nullptr && CheckVersion(&version, *complete, name);
  if (headed) read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
  if (headed && read == 1) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "Running script ‘%s’"_mr, name);
    ShowMessage(1, wMessage, message);
    bool go = true;
    while (go) {
      read = ReadOne(1, 0, 1, refnum, 1, &line, &complete, &pos);
      if (read != 1 && read != STOP) {
        if (read == ABORT) result = ABORT;
        break;
      }
      const bool last = read == STOP;
      PleaseWait();
      if (line != nullptr && (*line)[0] != '\0') {
        if (const int stop = StopBeforeLine(); stop != NO) {
          result = stop;
          break;
        }
        const int r = ExecScriptLine(nullptr, wScript, 0, 0, line, 0, nullptr, nullptr, nullptr);
        result = FileLineResult(r, name, *line, &go);
      }
      if (last) break;
    }
  }
  MyDisposeHandle(&line);
  MyDisposeHandle(&complete);
  HideWindowOf(wInfo);
  if (CloseMe(&refnum) != 0) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "Error closing ‘%s’ script file…"_mr, name);
    Alert1(message);
  }
  EndScript();
  HideWindowOf(wMessage);
  if (ScriptExecOn == 0) {
    Dirty[wSettings] = settingsChanged;
    OutputWindow = wData;
    Maxitems = 0;
    OkWait = 1;
  }
  return result;
}

int RunScriptInPrefsOrAppFolder(const char* name, int* p_ran) {
  if (p_ran != nullptr) *p_ran = 0;
  if (name == nullptr) return OK;
  plat::FSSpec spec;
  bool found = FindFileInPrefsFolder(&spec, name) == 0;
  if (!found) {
    bool folder = false;
    found = plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, name, &spec) == 0 && plat::ResolveAliasFile(&spec, &folder) == 0 &&
            !folder;
  }
  if (!found) return OK;
  const int listed = AppendStringList(name);
  if (listed != OK) return listed;
  const int16_t vref = TheVRefNum[wScript];
  const int32_t dir = WindowParID[wScript];
  TheVRefNum[wScript] = CurrentVref = spec.vRefNum;
  WindowParID[wScript] = CurrentDir = spec.parID;
  FileNameBuffer file;
  std::snprintf(file, sizeof file, "%s", spec.name);
  int changed = 0;
  const int r = RunScriptOnDisk(0, file, &changed);
  if (p_ran != nullptr) *p_ran = r == OK ? 1 : 0;
  TheVRefNum[wScript] = vref;
  WindowParID[wScript] = dir;
  const int reset = ResetScriptQueue();
  // A script that quits ends the program: its quit is not lost with the queue.
  return r == QUIT ? QUIT : reset;
}
