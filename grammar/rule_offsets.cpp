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

// The words of the element at word i: a negative element ("#" and its pair) takes
// four, any other element two.
int32_t ElementAt(const int32_t* a, int32_t i, int32_t length) { return IsNegativeContext(a, i, length) ? 4 : 2; }

// The words of the element that ends at word end, the elements being counted from
// word from (an element boundary).
int32_t ElementBefore(const int32_t* a, int32_t from, int32_t end, int32_t length) {
  return end - 4 >= from && IsNegativeContext(a, end - 4, length) ? 4 : 2;
}

bool SameWords(const int32_t* a, int32_t i, const int32_t* b, int32_t j, int32_t words) {
  for (int32_t k = 0; k < words; ++k)
    if (a[i + k] != b[j + k]) return false;
  return true;
}

// Item words taken by the elements of words from..to: one pair each.
int32_t ItemWords(const int32_t* a, int32_t from, int32_t to, int32_t length) {
  int32_t words = 0;
  for (int32_t i = from; i < to; i += ElementAt(a, i, length)) words += 2;
  return words;
}

// A rule the compiler found sharing nothing: its source is all core. Most rules are
// such, and the pass asks at every symbol.
bool SharesNothing(const RuleRec& rule, TokenArray source) {
  return source == rule.p_leftarg && rule.leftoffset == 0 && rule.rightoffset == 0 && rule.leftnegcontext == 0;
}

}  // namespace

// The compiler's offsets count argument words, in which a negative element takes four
// words but one pair of the item, and they are found token by token, so that they
// may end inside an element; the start and the end are found independently and may
// overlap. Here the same decisions are made element by element: what is shared is
// whole elements, counted as pairs of the item, and the end is looked for only after
// the start.
SubstitutionParts SubstitutionSplit(const RuleRec& rule, TokenArray source) {
  SubstitutionParts parts;
  if (source == nullptr) return parts;
  TokenArray target = source == rule.p_leftarg ? rule.p_rightarg : rule.p_leftarg;
  const int32_t ls = LengthOf(&source);
  const int32_t lt = target == nullptr ? 0 : LengthOf(&target);
  const int32_t* S = *source;
  parts.core = ItemWords(S, 0, ls, ls);
  parts.tend = lt;
  if (SharesNothing(rule, source) || ls == 0 || lt == 0) return parts;
  const int32_t* T = *target;

  // The leading negative contexts both share stand before the shared start.
  int32_t n = rule.leftnegcontext > 0 ? rule.leftnegcontext : 0;
  while (n > 0 && (4 * n > ls || 4 * n > lt)) --n;
  const int32_t lead = 4 * n;

  // The shared start: whole elements equal in both.
  int32_t j = lead, shared = 0;
  while (j < ls && j < lt) {
    const int32_t w = ElementAt(S, j, ls);
    if (w != ElementAt(T, j, lt) || !SameWords(S, j, T, j, w)) break;
    j += w;
    ++shared;
  }
  // As the compiler has it: no shared start when the negative elements after it run
  // either argument out.
  for (int32_t p = j; shared > 0 && p < ls && IsNegativeContext(S, p, ls);) {
    p += 4;
    if (p >= ls || p >= lt) j = lead, shared = 0;
  }

  // The shared end, from the argument ends down to from at most. As the compiler has
  // it, an end that is more than negative contexts is shared only when the source
  // has an element other than a negative one before it (negative ones passed over)
  // and the target a word beside that element.
  int32_t se = ls, te = lt;
  auto shareEnd = [&](int32_t from) {
    se = ls;
    te = lt;
    int32_t elements = 0, negatives = 0;
    bool trailing = true;
    while (se > from && te > from) {
      const int32_t w = ElementBefore(S, from, se, ls);
      if (w != ElementBefore(T, from, te, lt) || !SameWords(S, se - w, T, te - w, w)) break;
      se -= w;
      te -= w;
      ++elements;
      if (trailing && w == 4)
        ++negatives;
      else
        trailing = false;
    }
    if (elements == negatives) return;
    bool keep = false;
    for (int32_t p = se, q = te - 2; p > 0; p -= 4, q -= 4) {
      if (ElementBefore(S, 0, p, ls) == 2) {
        keep = q >= 0;
        break;
      }
    }
    if (!keep) {
      se = ls - 4 * negatives;
      te = lt - 4 * negatives;
    }
  };
  shareEnd(j);
  // Two arguments alike would make an insertion of nothing after the source, which
  // would claim no symbol: the rule rewrites its source into itself instead.
  if (se == j && te == j && j > lead) {
    j = lead;
    shared = 0;
    shareEnd(j);
  }
  parts.left = 2 * shared;
  parts.core = ItemWords(S, j, se, ls);
  parts.tstart = j;
  parts.tend = te;
  return parts;
}

int32_t SubstitutionOffset(const RuleRec& rule, TokenArray source, bool* p_insertion) {
  if (SharesNothing(rule, source)) {
    if (p_insertion != nullptr) *p_insertion = source == nullptr || HandleCount(source) < 2 || (*source)[0] == kEndMark;
    return 0;
  }
  const SubstitutionParts parts = SubstitutionSplit(rule, source);
  if (p_insertion != nullptr) *p_insertion = parts.core == 0;
  return parts.left;
}

ReturnCode FindLeftoffset(TokenArray left, TokenArray right, int32_t* p_leftoffset, int32_t* p_leftnegcontext) {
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
