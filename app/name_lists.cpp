/*
 * Bundles each name table with its order and argument counts, and turns a list position into
 * display text.
 */
#include "app/name_lists.h"

#include <cstring>

#include "core/string_lists.h"
#include "platform/macroman.h"

NameList GrammarProcedures() { return {p_GramProcedure, p_ProcNdx, p_ProcNArg, MaxProc}; }

NameList PerformanceControls() {
  return {p_PerformanceControl, p_PerfCtrlNdx, p_PerfCtrlNArg, MaxPerformanceControl};
}

std::string NameWithArguments(const NameList& list, int j) {
  if (list.names == nullptr || j < 0 || j >= list.count) return "";
  int index = j;
  if (list.order != nullptr) {
    if (j >= HandleCount(list.order)) return "";
    index = (*list.order)[j];
  }
  if (index < 0 || index >= HandleCount(list.names) || (*list.names)[index] == nullptr) return "";
  CStringHandle h = (*list.names)[index];
  // The handle's size bounds the scan, so a name filling its block needs no terminating zero.
  std::string text(*h, strnlen(*h, static_cast<std::size_t>(MyGetHandleSize(h))));
  const int32_t n =
      list.arguments != nullptr && index < HandleCount(list.arguments) ? (*list.arguments)[index] : 0;
  if (n > 0) {
    // The first bullet comes with the parenthesis, the loop adds n - 1: 2 gives "(•,•)".
    text += "(•"_mr;
    for (int32_t k = 1; k < n; ++k) text += ",•"_mr;
    text += ")";
  }
  return text;
}
