#pragma once
// One script line, given in UTF-8, run or checked as a line of a window: its result.

#include <string>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"
#include "tests/support/qm_test.h"

inline ReturnCode RunScriptLineText(const std::string& utf8, int window = wScript, int mode = kRunLine) {
  CStringHandle h = nullptr;
  MystrcpyStringToHandle(&h, MR(utf8).c_str());
  const ReturnCode r = ExecScriptLine(nullptr, window, mode, 0, h, 0, nullptr, nullptr, nullptr);
  MyDisposeHandle(&h);
  return r;
}
