#include "app/project_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/open_documents.h"
#include "app/window_activation.h"
#include "core/document_loaders.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/project_reset.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/script_line.h"

namespace {

constexpr int kNewProjectInstruction = 4;
constexpr int kLoadProjectInstruction = 5;

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// The grammar chosen in the open dialog, open for reading. OK with *file and
// *refnum; NO cancelled; ABORT when the same file was refused twice (told), so that
// no answer that is refused again and again keeps the command going round.
ReturnCode ChooseGrammar(plat::FSSpec* file, int16_t* refnum) {
  std::vector<std::string> refused;
  for (;;) {
    FileNameBuffer name = "";
    if (OldFile(wGrammar, gFileType[wGrammar], name, file) != 1) {
      HideMessageWindow();
      return NO;
    }
    if (IdentifyQMFileType(file) != wGrammar) {
      char question[kMessageSize];
      std::snprintf(question, sizeof question,
                    "QM2 is not sure that ‘%s’ is a grammar file. Do you want to load it anyway"_mr,
                    NameInMessage(name).c_str());
      const int r = Answer(question, 'N');
      if (r != YES) {
        if (r == NO) ShowMessage(YES, wMessage, "Hint: You can use the ‘Scrap’ window to load any file…"_mr);
        const std::string path = plat::SpecPath(*file);
        for (const std::string& before : refused) {
          if (before != path) continue;
          char line[kMessageSize];
          std::snprintf(line, sizeof line, "No project was loaded: ‘%s’ was refused twice as a grammar file"_mr,
                        NameInMessage(name).c_str());
          ShowMessage(YES, wMessage, line);
          TellFailure(line);
          return ABORT;
        }
        refused.push_back(path);
        continue;
      }
    }
    const int err = MyOpen(file, plat::fsRdPerm, refnum);
    if (err != 0) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Error opening %s", NameInMessage(name).c_str());
      ShowMessage(YES, wMessage, line);
      TellError(7, err);
      // The grammar was not read: the command failed, whatever the loop of a dialog says.
      TellFileFailure("Can't open", plat::SpecPath(*file), err);
      return NO;
    }
    return OK;
  }
}

}  // namespace

ReturnCode mNewProject(int /*w*/) {
  // The reset releases what a running task works on (a grammar line that asks for a
  // new project while the grammar is being derived): it waits for the task's end.
  if (CheckMemory() != OK || TaskIsBusy()) return NO;
  if (CheckSettings() == ABORT) return ABORT;
  if (ResetProject(YES) != OK) return NO;
  if (!ScriptExecOn) {
    if (Window[wAlphabet] != nullptr) plat::ShowWindow(Window[wAlphabet]);
    QMActivateWindow(-10, wGrammar);
    AppendScript(kNewProjectInstruction);
  }
  return OK;
}

ReturnCode mLoadProject(int /*w*/) {
  if (CheckMemory() != OK || TaskIsBusy() || LoadOn) return NO;
  if (CheckSettings() == ABORT) return ABORT;
  if (ResetProject(NO) != OK) return ABORT;
  HideWindowOf(wInfo);
  ShowMessage(YES, wMessage, "Find grammar: -gr.<name>");
  plat::FSSpec file;
  int16_t refnum = -1;
  const ReturnCode chosen = ChooseGrammar(&file, &refnum);
  if (chosen != OK) return chosen;
  if (LoadGrammar(&file, refnum) != OK) {
    HideMessageWindow();
    return NO;
  }
  RecordInstruction(kLoadProjectInstruction, FileName[wGrammar]);
  const int alphabet = LoadAlphabet(wGrammar, &file);
  // Every document the project names is there, or the command says which is not.
  TellLinkedDocumentsNotFound(wGrammar, file);
  if (alphabet != OK) {
    HideMessageWindow();
    return NO;
  }
  for (int w = 0; w < WMAX; ++w)
    if (Editable[w] && TEH[w] != nullptr && w != wScript) SetSelect(0, 0, TEH[w]);
  HideMessageWindow();
  Dirty[wData] = 0;
  if (!ScriptExecOn) {
    QMActivateWindow(-5, wStartString);
    QMActivateWindow(-5, wGrammar);
  }
  return OK;
}
