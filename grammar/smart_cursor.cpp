#include "grammar/smart_cursor.h"

#include <cstring>

#include "core/messages.h"
#include "core/return_code.h"
#include "core/string_lists.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "platform/macroman.h"

TreeNode PrefixTree;
TreeNode SuffixTree;

void InitSmartCursorTrees() {
  // A new start: the blocks of an earlier run's trees belong to the memory layer.
  PrefixTree = TreeNode{};
  SuffixTree = TreeNode{};
}

namespace {

// The node that character c leads to from node, made with its arc when there is none
// yet; null when memory ran out.
TreeNode* Step(TreeNode* node, char c) {
  Hdl<TreeArc> arc = node->firstArc;
  Hdl<TreeArc> last = nullptr;
  for (; arc != nullptr; arc = (*arc)->next) {
    if ((*arc)->character == c) return *(*arc)->node;
    last = arc;
  }
  Hdl<TreeNode> next = GiveSpaceFor<TreeNode>(1);
  if (next == nullptr) return nullptr;
  **next = TreeNode{};
  Hdl<TreeArc> added = GiveSpaceFor<TreeArc>(1);
  if (added == nullptr) {
    MyDisposeHandle(&next);
    return nullptr;
  }
  **added = TreeArc{c, nullptr, next};
  if (last == nullptr) node->firstArc = added;
  else (*last)->next = added;
  return *next;
}

// Adds every name of a string list.
ReturnCode AddNames(CStringTable names, int count, int16_t wordClass) {
  if (names == nullptr) return OK;
  for (int i = 0; i < count && i < HandleCount(names); ++i)
    if (AddWordToTrees((*names)[i], wordClass) != OK) return ABORT;
  return OK;
}

}  // namespace

ReturnCode AddWordToTree(CStringHandle word, int direction, int16_t wordClass) {
  if (direction != 1 && direction != -1) return NO;
  PleaseWait();
  TreeNode* node = direction == 1 ? &PrefixTree : &SuffixTree;
  const Size size = word != nullptr ? MyGetHandleSize(word) : 0;
  const auto n = static_cast<int32_t>(size > 0 ? strnlen(*word, static_cast<std::size_t>(size)) : 0);
  for (int32_t k = 0; k < n; ++k) {
    // The blocks never move once made, so a node reached stays where it is.
    node = Step(node, (*word)[direction == 1 ? k : n - 1 - k]);
    if (node == nullptr) return ABORT;
  }
  node->wordClass = wordClass;
  return OK;
}

ReturnCode AddWordToTrees(CStringHandle word, int16_t wordClass) {
  if (AddWordToTree(word, 1, wordClass) != OK) return ABORT;
  return AddWordToTree(word, -1, wordClass);
}

ReturnCode UpdateAutomata() {
  ShowMessage(1, wMessage, "Building tree automata for ‘smart cursor’"_mr);
  ReturnCode r = AddNames(p_GramProcedure, MaxProc, kProcedureWord);
  if (r == OK) r = AddNames(p_PerformanceControl, MaxPerformanceControl, kControlWord);
  if (r == OK && p_Vok != nullptr) {
    for (int32_t i = 2; i < Jvok && i < HandleCount(p_Vok) && r == OK; ++i)
      r = AddWordToTrees((*p_Vok)[i], kTerminalWord);
  }
  if (r == OK && p_Var != nullptr && p_VarStatus != nullptr) {
    for (int32_t i = 1; i <= Jvar && i < HandleCount(p_Var) && i < HandleCount(p_VarStatus) && r == OK; ++i)
      if ((*p_VarStatus)[i] & (kVarInLeftArg | kVarInRightArg)) r = AddWordToTrees((*p_Var)[i], kVariableWord);
  }
  if (r == OK && p_Patt != nullptr) {
    for (int32_t i = 0; i < Jpatt && i < HandleCount(p_Patt) && r == OK; ++i)
      r = AddWordToTrees((*p_Patt)[i], kPatternWord);
  }
  HideMessageWindow();
  return r;
}
