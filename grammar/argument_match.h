#pragma once
// The match of one argument at one position, written once for every form a work
// string is held in: a flat token array (TokenView) or the blocks of a long
// derivation (BlockString::Cursor). An item type gives EndAt(j), true for a word
// index past the string's end or before its start, and W(j), word j of a pair that
// is not at the end. The rules of the match are those of Found (rule_matching.h).

#include <cstdint>

#include "core/messages.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_matching.h"

namespace argument_match {

// What "?" and "?n" may take: symbols, controls and brackets.
inline bool WildcardTakes(int32_t code, int32_t value) {
  if (code == T3 || code == T4 || (code >= 7 && code <= 36)) return true;
  return code == T0 && (value == kSignOpenBracket || value == kSignCloseBracket);
}

inline bool Same(const TokenPair& a, const TokenPair& b) { return a.code == b.code && a.value == b.value; }

inline void Capture(CapturedList* c, int32_t code, int32_t value) {
  if (c == nullptr) return;
  if (c->count >= 0 && c->count <= kMaxCapturedPairs) c->pair[c->count] = TokenPair{code, value};
  ++c->count;
}

// Two wildcards of the merged table hold the same pair.
inline bool TwoHoldTheSame(const BindingTable& table, const BindingTable& scratch) {
  TokenPair merged[kBindings];
  for (int n = 1; n < kBindings; ++n) merged[n] = scratch.entry[n].code != kEndMark ? scratch.entry[n] : table.entry[n];
  for (int n = 1; n < kBindings; ++n) {
    if (merged[n].code == kEndMark) continue;
    for (int m = n + 1; m < kBindings; ++m)
      if (Same(merged[n], merged[m])) return true;
  }
  return false;
}

// Found on an item of any form; the match's words go to *p_match.
template <class Item>
int FoundIn(const Item& item, int type, const TokenView& arg, int32_t offset, int32_t negcontext, int32_t pos,
            int bind, CapturedList* p_captured, BindingTable* p_table, BindingTable* p_scratch, ArgMatch* p_match,
            int haswildcards) {
  p_match->length = 0;
  if (p_captured != nullptr) p_captured->Clear();
  if (offset > 0 && type != SUBtype) {
    if (Beta) Alert1("Err. Found(). offset > 0");
    offset = 0;
  }
  if (offset < 0) offset = 0;
  if (negcontext < 0) negcontext = 0;
  // A position names a pair: an odd one would read a value as a code.
  if (pos < 0 || (pos & 1) != 0) return 0;
  // Binding straight into the caller's table leaves the scratch table unused.
  if (bind)
    p_table->Clear();
  else
    p_scratch->Clear();

  // The leading negative elements stand just left of the position; those that fall
  // before the item's start count as satisfied.
  const int64_t room = static_cast<int64_t>(negcontext) - (static_cast<int64_t>(pos) - offset) / 2;
  int32_t i, j, neginside;
  bool negSatisfied = false, negMet = false;
  if (room <= 0) {
    const int64_t start = static_cast<int64_t>(pos) - offset - 2 * static_cast<int64_t>(negcontext);
    if (start < 0) return 0;
    j = static_cast<int32_t>(start);
    i = 0;
    neginside = negcontext;
  } else {
    if (room > negcontext) return 0;   // a position left of the offset
    j = 0;
    i = static_cast<int32_t>(4 * room);
    neginside = negcontext - static_cast<int32_t>(room);
    negSatisfied = true;
    for (int64_t r = 0; r < room; ++r) Capture(p_captured, kEndMark, kEndMark);
  }
  p_match->neginside = neginside;
  p_match->argstart = i;
  p_match->itemstart = j;

  int32_t count = 0;
  for (;;) {
    if (arg.EndAt(i)) {
      if (negMet && !negSatisfied) return 0;
      if (haswildcards && !bind && (p_scratch->bound || p_table->bound)) {
        if (TwoHoldTheSame(*p_table, *p_scratch)) return 0;
        for (int n = 1; n < kBindings; ++n)
          if (p_scratch->entry[n].code != kEndMark) p_table->Bind(n, p_scratch->entry[n]);
      }
      const int32_t taken = type == SUBtype ? count - neginside : count;
      p_match->length = 2 * (taken > 0 ? taken : 0);
      return 1;
    }
    const int32_t acode = arg.w[i], avalue = arg.At(i + 1);
    const bool negative = acode == T0 && avalue == kSignNegation;
    if (item.EndAt(j)) {
      // Only a negative element may hang over the item's end.
      if (!negative) return 0;
      negSatisfied = true;
      Capture(p_captured, kEndMark, kEndMark);
      i += 4;
      continue;
    }
    const int32_t icode = item.W(j), ivalue = item.W(j + 1);
    if (negative) {
      const int32_t xcode = arg.At(i + 2), xvalue = arg.At(i + 3);
      if (xcode == T0 && xvalue == kSignWildcard) return 0;
      negMet = true;
      if (icode != xcode || ivalue != xvalue) negSatisfied = true;
      Capture(p_captured, icode, ivalue);
      i += 4;
    } else if (acode == T0 && avalue == kSignWildcard) {
      if (!WildcardTakes(icode, ivalue)) return 0;
      Capture(p_captured, icode, ivalue);
      i += 2;
    } else if (acode == T6) {
      if (avalue < 0 || avalue >= kBindings) return 0;
      if (!WildcardTakes(icode, ivalue) && !(icode == T6 && ivalue == avalue)) return 0;
      const TokenPair here{icode, ivalue};
      const TokenPair& mine = p_table->entry[avalue];
      if (mine.code != kEndMark) {
        if (!Same(mine, here)) return 0;
      } else if (bind) {
        p_table->Bind(avalue, here);
      } else {
        const TokenPair& scratch = p_scratch->entry[avalue];
        if (scratch.code != kEndMark && !Same(scratch, here)) return 0;
        p_scratch->Bind(avalue, here);
      }
      i += 2;
    } else {
      if (acode != icode || avalue != ivalue) return 0;
      i += 2;
    }
    j += 2;
    ++count;
  }
}

}  // namespace argument_match
