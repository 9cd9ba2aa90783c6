#include "grammar/rule_offsets.h"

#include "core/return_code.h"

namespace {

bool SameToken(const int32_t* a, int32_t i, const int32_t* b, int32_t j) {
  return a[i] == b[j] && a[i + 1] == b[j + 1];
}

// The token at word i (i + 1 < length) is "#".
bool IsNegation(const int32_t* a, int32_t i, int32_t length) {
  return i >= 0 && i + 1 < length && a[i] == T0 && a[i + 1] == kSignNegation;
}

// The four words at i are a negative context.
bool IsNegativeContext(const int32_t* a, int32_t i, int32_t length) {
  return IsNegation(a, i, length) && i + 3 < length;
}

// Words of an argument before its end pair; with bare, the "#" pairs left out.
int32_t ArgumentWords(TokenArray a, bool bare) {
  if (a == nullptr) return 0;
  const int32_t n = HandleCount(a);
  int32_t words = 0;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    const int32_t code = (*a)[i], value = (*a)[i + 1];
    if (code == kEndMark && value == kEndMark) break;
    if (!(bare && code == T0 && value == kSignNegation)) words += 2;
  }
  return words;
}

}  // namespace

void SubstitutionOffsets(const RuleRec& rule, TokenArray source, int32_t* p_left, int32_t* p_right) {
  int32_t left = rule.leftoffset > 0 ? rule.leftoffset : 0;
  int32_t right = rule.rightoffset > 0 ? rule.rightoffset : 0;
  if (left == 0 && right == 0) {
    if (p_left != nullptr) *p_left = 0;
    if (p_right != nullptr) *p_right = 0;
    return;
  }
  const TokenArray target = source == rule.p_leftarg ? rule.p_rightarg : rule.p_leftarg;
  const int32_t own = ArgumentWords(source, true) - 2 * rule.leftnegcontext;
  const int32_t room = ArgumentWords(target, false) - 4 * rule.leftnegcontext;
  int32_t limit = own < room ? own : room;
  if (limit < 0) limit = 0;
  if (left + right > limit) {
    right = limit - left > 0 ? limit - left : 0;
    left = limit - right;
  }
  if (p_left != nullptr) *p_left = left;
  if (p_right != nullptr) *p_right = right;
}

int FindLeftoffset(TokenArray left, TokenArray right, int32_t* p_leftoffset, int32_t* p_leftnegcontext) {
  *p_leftoffset = *p_leftnegcontext = 0;
  const int32_t lenL = LengthOf(&left), lenR = LengthOf(&right);
  if (lenL == 0) return OK;
  const int32_t* L = *left;
  // Negative contexts alone exclude pairs but place nothing: such an argument
  // matches almost anywhere, over and over, whatever the other side holds.
  int32_t k = 0;
  while (IsNegativeContext(L, k, lenL)) k += 4;
  if (k > 0 && k == lenL) return NO;
  if (lenR == 0) return OK;
  const int32_t* R = *right;
  // Leading negative contexts that both arguments share, pair for pair: they lie
  // inside the common prefix, so that the offset below never falls short of them.
  int32_t n = 0;
  while (IsNegativeContext(L, 4 * n, lenL) && IsNegativeContext(R, 4 * n, lenR) &&
         SameToken(L, 4 * n + 2, R, 4 * n + 2))
    ++n;
  int32_t j = 0;
  while (j < lenL && j < lenR && SameToken(L, j, R, j)) j += 2;
  int32_t p = j, q = j;
  while (IsNegation(L, p, lenL)) {
    p += 4;
    q += 4;
    if (p >= lenL || q >= lenR) {
      *p_leftnegcontext = n;
      return OK;
    }
  }
  *p_leftoffset = j - 4 * n;
  *p_leftnegcontext = n;
  return OK;
}

int32_t FindRightoffset(TokenArray left, TokenArray right) {
  const int32_t lenL = LengthOf(&left), lenR = LengthOf(&right);
  if (lenR == 0 || lenL == 0) return 0;
  const int32_t* L = *left;
  const int32_t* R = *right;
  // Trailing negative contexts that both share, at the same distance from the end.
  int32_t c = 0;
  while (IsNegativeContext(L, lenL - 4 * (c + 1), lenL) && IsNegativeContext(R, lenR - 4 * (c + 1), lenR) &&
         SameToken(L, lenL - 4 * c - 2, R, lenR - 4 * c - 2))
    ++c;
  int32_t s = 0;
  while (s < lenL && s < lenR && SameToken(L, lenL - 2 - s, R, lenR - 2 - s)) s += 2;
  for (int32_t p = lenL - s - 2, q = lenR - s - 2; p >= 0; p -= 4, q -= 4)
    if (!IsNegation(L, p - 2, lenL) && q >= 0) return s - 2 * c;
  return 2 * c;
}

int32_t NumberWildCards(TokenArray a) {
  const int32_t length = LengthOf(&a);
  int32_t count = 0;
  for (int32_t i = 0; i < length; i += 2)
    if ((*a)[i] == T0 && (*a)[i + 1] == kSignWildcard) ++count;
  return count;
}
