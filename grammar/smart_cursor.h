#pragma once
// The smart-cursor automata: two character trees of the project's names (grammar
// procedures, performance controls, terminals, variables, time patterns), one read
// from each word's first character forward, the other from its last character
// backward. The compile check feeds them while the SmartCursor setting is on; the
// trees only grow (the words of earlier projects stay), and nothing reads them yet.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"

struct TreeArc;

// A node of a tree: the class of the word that ends here, and the arcs leaving it.
struct TreeNode {
  int16_t wordClass = 0;           // kNoWord, or the class of a word ending here
  Hdl<TreeArc> firstArc = nullptr; // null: no arc
};

// An arc: the character it reads, the next arc of the same node, the node it reaches.
struct TreeArc {
  char character = 0;              // Mac Roman
  Hdl<TreeArc> next = nullptr;     // null: the node's last arc
  Hdl<TreeNode> node = nullptr;
};

// Word classes.
inline constexpr int16_t kNoWord = 0;
inline constexpr int16_t kProcedureWord = 1;
inline constexpr int16_t kControlWord = 2;
inline constexpr int16_t kTerminalWord = 3;
inline constexpr int16_t kVariableWord = 4;
inline constexpr int16_t kPatternWord = 5;

extern TreeNode PrefixTree;   // words read forward
extern TreeNode SuffixTree;   // words read backward

// Adds every name of the project to both trees, with "Building tree automata for
// ‘smart cursor’" in the Message window meanwhile. OK; ABORT when memory ran out (the
// memory layer told the user; the words added so far stay).
ReturnCode UpdateAutomata();
// Adds the NUL-terminated word to both trees with that class. OK or ABORT.
ReturnCode AddWordToTrees(CStringHandle word, int16_t wordClass);
// Adds the word to PrefixTree (direction 1) or SuffixTree (-1): the node its last
// character reaches takes the class (an empty word marks the root). OK; ABORT when a
// node or an arc can't be had; NO for another direction.
ReturnCode AddWordToTree(CStringHandle word, int direction, int16_t wordClass);

void InitSmartCursorTrees();   // both roots of class 0 without arcs
