// Script lines from any bytes: each line of the input is parsed and checked as the
// check of a script file does, in the window the first byte chooses (Script,
// Glossary, Interaction, or a line of the compiled-line table), and in the Glossary
// and Interaction windows run too, where a line binds and sets but plays, waits and
// opens nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/memory.h"
#include "core/strings.h"
#include "core/windows.h"
#include "fuzz/fuzz_session.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"
#include "scripts/used_keys.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::Project project;
  if (!project.Started()) return 0;
  constexpr int kWindows[] = {wScript, wGlossary, wInteraction, -1};
  const int window = kWindows[data[0] & 3];
  int mode = (data[0] >> 2) % 3;
  if (mode == kRunLine && window != wGlossary && window != wInteraction) mode = kCheckLine;
  if (p_Script == nullptr && GetScriptSpace() != 1) return 0;
  char** usedKeys = (data[0] & 0x40) ? NewUsedKeys() : nullptr;
  std::string line;
  fuzz::WithinBudget([&] {
    for (std::size_t k = 1; k <= size; ++k) {
      const char c = k < size ? static_cast<char>(data[k]) : '\r';
      if (c != '\r' && c != '\n' && c != '\0') {
        line += c;
        continue;
      }
      CStringHandle h = nullptr;
      if (MystrcpyStringToHandle(&h, line.c_str()) != 1) break;
      int32_t folderLines = -1;
      int changed = 0, keep = 1;
      ExecScriptLine(usedKeys, window, mode, data[0] & 0x80 ? 1 : 0, h, 0, &folderLines, &changed, &keep);
      MyDisposeHandle(&h);
      line.clear();
    }
  });
  DisposeUsedKeys(&usedKeys);
  return 0;
}
