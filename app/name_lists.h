#pragma once
// The grammar procedures and the performance controls as a user writes them: a name,
// and for a name that takes arguments a bullet in parentheses for each ("_goto(•,•)").

#include <string>

#include "core/memory.h"
#include "core/strings.h"

// One of the two name lists of the resource file, in list order.
struct NameList {
  CStringTable names;      // by index
  Hdl<int32_t> order;      // the index of each list position
  Hdl<int32_t> arguments;  // the number of arguments of each index
  int count;               // list positions
};

NameList GrammarProcedures();      // p_GramProcedure, p_ProcNdx, p_ProcNArg, MaxProc
NameList PerformanceControls();    // p_PerformanceControl, p_PerfCtrlNdx, p_PerfCtrlNArg, MaxPerformanceControl

// The name at list position j with its argument bullets (Mac Roman); "" outside the list.
std::string NameWithArguments(const NameList& list, int j);
