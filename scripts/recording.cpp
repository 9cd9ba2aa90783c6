#include "scripts/recording.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"
#include "scripts/timed_wait.h"
#include "platform/clock.h"

namespace {

constexpr int kRecordActivate = 42, kRecordSelectionStart = 59, kRecordSelectionEnd = 60;
constexpr int kRecButton = 5;   // of the Script dialog

void RecordWithText(int n, const char* text) {
  if (ScriptLine.argtext != nullptr && HandleCount(ScriptLine.argtext) > 0 && (*ScriptLine.argtext)[0] != nullptr &&
      MyGetHandleSize((*ScriptLine.argtext)[0]) >= kScriptArgTextSize)
    std::snprintf(*(*ScriptLine.argtext)[0], kScriptArgTextSize, "%s", text);
  AppendScript(n);
}

}  // namespace

int RecordEditWindow(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || w == wScript) return 0;
  if (!ScriptRecOn || TEH[w] == nullptr) return OK;
  char text[kScriptArgTextSize];
  std::snprintf(text, sizeof text, "\"%s\"", WindowName[w]);
  RecordWithText(kRecordActivate, text);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(start));
  RecordWithText(kRecordSelectionStart, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(end));
  RecordWithText(kRecordSelectionEnd, text);
  ShowSelect(1, wScript);
  return OK;
}

int TypeScript;

void InitRecordingGlobals() { TypeScript = 0; }

int RecordVrefInScript(const plat::FSSpec&) {
  // The folder instructions are recorded once the script instruction table exists.
  return OK;
}

int EndWriteScript() {
  ScriptRecOn = 0;
  SwitchOff(nullptr, wScriptDialog, kRecButton);
  return OK;
}

int StartCount() {
  if (!CountOn) {
    WaitStartDate = plat::TickCount();
    CountOn = 1;
    LapWait = 0;
  }
  return 1;
}

int StopCount(int /*mode*/) {
  if (CountOn) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(ItemNumber - 1));
    if (ScriptLine.argtext != nullptr) MystrcpyStringToTable(ScriptLine.argtext, 0, text);
    CountOn = 0;
  }
  // The typed-text line of a recording ends here once recording writes lines.
  return 1;
}
