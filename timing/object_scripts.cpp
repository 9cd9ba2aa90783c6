#include "timing/object_scripts.h"

#include <string>

#include "core/engine_state.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/remote_settings.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"

ReturnCode ExecuteScriptList(Hdl<SpecNode> list) {
  if (list == nullptr) return OK;
  // What a remote event sets going runs only by the remote-control rules: the
  // transport lets only the same user in, and nothing runs unless it is enabled.
  if (AEventOn > 0 && !RemoteControlEnabled) {
    Println(wTrace, "Remote control is off: the script lines of the item were not run");
    return ABORT;
  }
  ++ScriptExecOn;
  int result = OK;
  for (Hdl<SpecNode> node = list; node != nullptr; node = (*node)->next) {
    const int32_t i = (*node)->value;
    if (p_Script == nullptr || i < 0 || i >= Jscriptline || i >= HandleCount(p_Script) || (*p_Script)[i] == nullptr) {
      if (Beta) Alert1("Err. ExecuteScriptList(). No such script line");
      result = ABORT;
      break;
    }
    result = ExecScriptLine(nullptr, wScript, 0, 1, (*p_Script)[i], 0, nullptr, nullptr, nullptr);
    if (result == NO) {
      // A line that is no instruction stops the object's list as it stops a script.
      Print(wTrace, (std::string(">>> Script aborted on: ") + *(*p_Script)[i] + "\r").c_str());
    }
    if (result != OK) break;
  }
  if (ScriptExecOn > 0) --ScriptExecOn;
  return result;
}
