#include "app/edit_commands.h"

#include <cstdio>

#include "app/commands.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "scripts/script_line.h"

namespace {

constexpr int kRecordSelectAll = 6;
constexpr int32_t kWholeField = 32767;

}  // namespace

int mSelectAll(int w) {
  if (!IsWindowIndex(w)) return NO;
  const bool text = Editable[w] && TEH[w] != nullptr;
  const bool fields = IsDialog[w] && HasFields[w] && gpDialogs[w] != nullptr;
  if (!text && !fields) return NO;
  Preamble();
  if (text) {
    SetSelect(0, GetTextLength(w), TEH[w]);
  } else {
    const int item = plat::GetDialogKeyboardFocusItem(gpDialogs[w]);
    if (item > 0) plat::SelectDialogItemText(gpDialogs[w], item, 0, kWholeField);
  }
  if (ScriptLine.argtext != nullptr && HandleCount(ScriptLine.argtext) > 0 && (*ScriptLine.argtext)[0] != nullptr &&
      MyGetHandleSize((*ScriptLine.argtext)[0]) >= kScriptArgTextSize)
    std::snprintf(*(*ScriptLine.argtext)[0], kScriptArgTextSize, "%s", WindowName[w]);
  AppendScript(kRecordSelectAll);
  return OK;
}
