// What the item printer asks of an item before and while printing it: whether it
// may be laid out in periods, where a slave's master begins, whether a field of a
// polymetric expression is a sequence of periods.

#include "grammar/item_printer.h"
#include "grammar/terminals.h"

namespace {

// Words of the array that may be read as whole pairs.
int32_t PairWords(TokenArray a) {
  if (a == nullptr) return 0;
  // An odd last word belongs to no pair and is dropped: 7 words give 6.
  const int32_t n = HandleCount(a);
  return n - (n % 2);
}

// Reads words i and i + 1, so both loops that call it test i + 1 < words first.
bool IsEnd(TokenArray a, int32_t i) { return (*a)[i] == kEndMark && (*a)[i + 1] == kEndMark; }

bool IsSymbolCode(int32_t code) { return code == T3 || code == T25 || code == T9; }

}  // namespace

// Returns 1 when no pair before the end mark forbids a layout in periods, and 0 at the first that
// does. A 0 may come with *p_headratio already set by an earlier pair.
int DisplayMode(const TokenArray* p_item, int* p_isrule, int* p_headratio) {
  if (p_isrule) *p_isrule = 0;
  if (p_headratio) *p_headratio = 0;
  if (p_item == nullptr || *p_item == nullptr) return 0;
  TokenArray a = *p_item;
  const int32_t words = PairWords(a);
  bool symbolSeen = false;
  for (int32_t i = 0; i + 1 < words && !IsEnd(a, i); i += 2) {
    const int32_t m = (*a)[i], p = (*a)[i + 1];
    if (m == T3 && Jfunc > 0 && p == Jfunc) {
      if (p_isrule) *p_isrule = 1;
      return 0;
    }
    switch (m) {
      case T4: case T6: case T26: case T37: case T39: case T40:
        return 0;
      case T12:
        if (p == 21 || p == 22 || p == 24) return 0;
        break;
      case T0:
        switch (p) {
          case kSignWildcard: case kSignNegation: case kSignStart: case kSignRest:
          case kSignInverseScale: case kSignInverseSpeed:
            return 0;
          case kSignPlus: case kSignSpeed:
            // Only a sign that directly follows a T1 pair, before any symbol code, counts; i >= 2
            // keeps the look back inside the array.
            if (!symbolSeen && i >= 2 && (*a)[i - 2] == T1 && p_headratio) *p_headratio = 1;
            break;
          default:
            break;
        }
        break;
      default:
        if (IsSymbolCode(m)) symbolSeen = true;
        break;
    }
  }
  return 1;
}

int32_t SearchOrigin(const TokenArray* p_item, int32_t index, int32_t n) {
  if (p_item == nullptr || *p_item == nullptr || n < 1) return -1;
  TokenArray a = *p_item;
  const int32_t words = PairWords(a);
  if (index > words) index = words;
  int32_t count = 0;
  // The pair holding index is itself left out: index 10 and index 11 both start the search at word
  // 8.
  for (int32_t j = index - 2 - (index % 2); j >= 0; j -= 2) {
    // A marker in the last pair has no content after it, so it gives -1 rather than an index past
    // the pairs.
    if ((*a)[j] == T2 && (*a)[j + 1] == 0 && ++count == n) return j + 2 < words ? j + 2 : -1;
  }
  return -1;
}

int AcceptControl(int32_t code) { return TokenMayHoldK(code) ? 1 : 0; }

// Braces and buffer signs share one depth count, so commas and periods of nested expressions are
// ignored. *p_endsign stays -1 when the array ends before the field does.
int SequenceField(const TokenArray* p_item, int32_t index, int32_t* p_endsign) {
  if (p_endsign) *p_endsign = -1;
  if (p_item == nullptr || *p_item == nullptr || index < 0) return 0;
  TokenArray a = *p_item;
  const int32_t words = PairWords(a);
  int depth = 0;
  int period = 0;
  for (int32_t i = index - (index % 2); i + 1 < words && !IsEnd(a, i); i += 2) {
    if ((*a)[i] != T0) continue;
    const int32_t p = (*a)[i + 1];
    if (p == kSignOpenBrace || p == kSignBufferOpen) {
      ++depth;
    } else if (p == kSignBufferClose) {
      // A buffer close with nothing open is ignored, whereas a closing brace at depth 0 ends the
      // field.
      if (depth > 0) --depth;
    } else if (p == kSignCloseBrace) {
      if (depth == 0) {
        if (p_endsign) *p_endsign = kSignCloseBrace;
        return period;
      }
      --depth;
    } else if (p == kSignComma && depth == 0) {
      if (p_endsign) *p_endsign = kSignComma;
      return period;
    } else if (p == kSignPeriod && depth == 0) {
      period = 1;
    }
  }
  return period;
}
