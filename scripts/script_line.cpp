#include "scripts/script_line.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "scripts/execution.h"

ScriptLineRec ScriptLine;

namespace {

// Until the instruction table is loaded from the resources, room for the arguments
// of any instruction.
constexpr int kArgumentSlots = 10;

}  // namespace

int InitScriptLine() {
  ScriptLine = ScriptLineRec{};
  ScriptLine.argtext = GiveSpaceFor<CStringHandle>(kArgumentSlots);
  ScriptLine.argint = GiveSpaceFor<int32_t>(kArgumentSlots);
  ScriptLine.argcode = GiveSpaceFor<uint32_t>(kArgumentSlots);
  ScriptLine.argreal = GiveSpaceFor<double>(kArgumentSlots);
  if (!ScriptLine.argtext || !ScriptLine.argint || !ScriptLine.argcode || !ScriptLine.argreal) return ABORT;
  for (int i = 0; i < kArgumentSlots; ++i) {
    CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(kScriptArgTextSize));
    if (h == nullptr) return ABORT;
    (*h)[0] = '\0';
    (*ScriptLine.argtext)[i] = h;
    (*ScriptLine.argint)[i] = 0;
    (*ScriptLine.argcode)[i] = 0;
    (*ScriptLine.argreal)[i] = 0.;
  }
  return OK;
}

int AppendScript(int n) {
  (void)n;   // the line is written from the instruction's phrases once the instruction table exists
  return 1;
}
