#include "grammar/rule_matching.h"

#include <cstring>

#include "core/memory.h"
#include "core/messages.h"
#include "grammar/argument_match.h"
#include "grammar/rule_offsets.h"

void BindingTable::Clear() {
  if (!bound) return;
  // Every word of an empty entry is the end mark, -1: all bits set.
  static_assert(kEndMark == -1);
  std::memset(entry, 0xFF, sizeof entry);
  bound = false;
}

TokenView::TokenView(TokenArray h) {
  if (h != nullptr) {
    w = *h;
    n = HandleCount(h);
  }
}

namespace {

using argument_match::FoundIn;

// The leftmost occurrence of a remote context: no leading negative elements of the
// rule, wildcards checked against the caller's table and merged into it.
int32_t FindContext(TokenArray p_string, int type, TokenArray p_context, BindingTable* p_table, int haswildcards,
                    int32_t* p_length) {
  const TokenView item(p_string), context(p_context);
  const int32_t length = LengthOf(&p_string);
  CapturedList captured;
  BindingTable scratch;
  for (int32_t pos = 0; pos < length; pos += 2) {
    ArgMatch m;
    if (FoundIn(item, type, context, 0, 0, pos, 0, &captured, p_table, &scratch, &m, haswildcards)) {
      *p_length = m.length;
      return m.itemstart;
    }
  }
  *p_length = 0;
  return -1;
}

}  // namespace

int Found(TokenArray p_string, int type, TokenArray p_arg, int32_t offset, int32_t negcontext,
          int32_t* p_neginside, int32_t pos, int bind, CapturedList* p_captured, BindingTable* p_table,
          BindingTable* p_scratch, int32_t* p_argstart, int32_t* p_itemstart, int32_t* p_length,
          int haswildcards) {
  if (p_length != nullptr) *p_length = 0;
  if (p_captured != nullptr) p_captured->Clear();
  if (p_string == nullptr || p_arg == nullptr || p_table == nullptr || p_scratch == nullptr) return 0;
  if (bind) p_scratch->Clear();
  ArgMatch m;
  m.neginside = -1;   // stays so when the position places nothing
  const int r = FoundIn(TokenView(p_string), type, TokenView(p_arg), offset, negcontext, pos, bind, p_captured,
                        p_table, p_scratch, &m, haswildcards);
  if (m.neginside < 0) return r;
  if (p_neginside != nullptr) *p_neginside = m.neginside;
  if (p_argstart != nullptr) *p_argstart = m.argstart;
  if (p_itemstart != nullptr) *p_itemstart = m.itemstart;
  if (p_length != nullptr) *p_length = m.length;
  return r;
}

bool ArgumentProbe(const TokenView& arg, int type, int32_t negcontext, int32_t offset, int32_t* p_at,
                   TokenPair* p_pair) {
  // As Found takes them.
  if (offset > 0 && type != SUBtype) offset = 0;
  if (offset < 0) offset = 0;
  if (negcontext < 0) negcontext = 0;
  int32_t i = 0, e = 0;
  // The leading negative elements, which Found may pass over four words each.
  for (; e < negcontext; ++e, i += 4)
    if (arg.EndAt(i) || arg.w[i] != T0 || arg.w[i + 1] != kSignNegation) return false;
  // Every element before the literal takes one item pair: the item may not end before
  // a literal, and only a negative element passes over the item's end.
  for (; !arg.EndAt(i); ++e) {
    const int32_t code = arg.w[i], value = arg.w[i + 1];
    if (code == T0 && value == kSignNegation) {
      i += 4;
    } else if ((code == T0 && value == kSignWildcard) || code == T6) {
      i += 2;
    } else {
      *p_at = 2 * e - offset - 2 * negcontext;
      *p_pair = TokenPair{code, value};
      return true;
    }
  }
  return false;
}

int32_t FindArg(TokenArray p_string, int type, TokenArray p_arg, int checkcontexts, int32_t* p_length,
                BindingTable* p_table, CapturedList* p_captured, const RuleRec& rule, int direction) {
  int32_t dummy = 0;
  if (p_length == nullptr) p_length = &dummy;
  *p_length = 0;
  if (p_string == nullptr || p_arg == nullptr || p_table == nullptr) return -1;
  CapturedList localCaptured;
  if (p_captured == nullptr) p_captured = &localCaptured;
  const int32_t length = LengthOf(&p_string);
  int32_t offset = 0;
  if (type == SUBtype) offset = SubstitutionOffset(rule, p_arg, nullptr);
  const TokenView item(p_string), arg(p_arg);
  int32_t probeat = 0;
  TokenPair probe{};
  const bool probed = ArgumentProbe(arg, type, rule.leftnegcontext, offset, &probeat, &probe);
  BindingTable scratch;
  auto tryAt = [&](int32_t pos) {
    if (probed && (item.At(pos + probeat) != probe.code || item.At(pos + probeat + 1) != probe.value)) return false;
    ArgMatch m;
    if (checkcontexts) {
      if (!MatchAt(p_string, item, type, arg, rule, pos, offset, p_table, p_captured, &m, nullptr)) return false;
    } else if (!FoundIn(item, type, arg, offset, rule.leftnegcontext, pos, 0, p_captured, p_table, &scratch, &m,
                        rule.metavariable)) {
      return false;
    }
    *p_length = m.length;
    return true;
  };
  if (direction == kAnalysis) {
    if (length <= 0) return -1;
    for (int32_t pos = length - 2; pos >= 0; pos -= 2)
      if (tryAt(pos)) return pos;
  } else {
    for (int32_t pos = 0; pos < length; pos += 2)
      if (tryAt(pos)) return pos;
  }
  return -1;
}

int OkContext(TokenArray p_string, int type, const RuleRec& rule, int32_t pos, int32_t length, BindingTable* p_table,
              CapturedList* /*p_captured*/) {
  if (p_table == nullptr) return 0;
  // The contexts' own captures are never written: they go to a list of their own so
  // that the argument's stay as the rewrite needs them.
  const int32_t end = pos + length;
  if (rule.p_leftcontext != nullptr && (*rule.p_leftcontext)->p_context != nullptr) {
    int32_t l = 0;
    const int32_t r = FindContext(p_string, type, (*rule.p_leftcontext)->p_context, p_table, rule.metavariable, &l);
    const bool before = r != -1 && r + l <= pos;
    if ((*rule.p_leftcontext)->positive ? !before : before) return 0;
  }
  if (rule.p_rightcontext != nullptr && (*rule.p_rightcontext)->p_context != nullptr) {
    int32_t l = 0;
    const int32_t r = FindContext(p_string, type, (*rule.p_rightcontext)->p_context, p_table, rule.metavariable, &l);
    if ((*rule.p_rightcontext)->positive) {
      if (r == -1 || r < end) return 0;
    } else if (r >= end) {
      return 0;
    }
  }
  return 1;
}

ReturnCode MatchAt(TokenArray p_string, const TokenView& item, int type, const TokenView& arg, const RuleRec& rule,
            int32_t pos, int32_t offset, BindingTable* p_table, CapturedList* p_captured, ArgMatch* p_match,
            int* p_contextfailed) {
  if (p_contextfailed != nullptr) *p_contextfailed = 0;
  ArgMatch m;
  BindingTable scratch;
  if (!FoundIn(item, type, arg, offset, rule.leftnegcontext, pos, 1, p_captured, p_table, &scratch, &m,
               rule.metavariable))
    return 0;
  // Most rules have no remote context: the rule's record is not looked at again.
  if (rule.p_leftcontext != nullptr || rule.p_rightcontext != nullptr) {
    // Under SUB the matched length leaves out the negative elements inside the item.
    const int32_t start = type == SUBtype ? m.itemstart + 2 * m.neginside : m.itemstart;
    if (!OkContext(p_string, type, rule, start, m.length, p_table, p_captured)) {
      if (p_contextfailed != nullptr) *p_contextfailed = 1;
      return 0;
    }
  }
  if (p_match != nullptr) *p_match = m;
  return 1;
}

ReturnCode MatchAt(TokenArray p_string, int type, TokenArray p_arg, const RuleRec& rule, int32_t pos, int32_t offset,
            BindingTable* p_table, CapturedList* p_captured, ArgMatch* p_match, int* p_contextfailed) {
  if (p_contextfailed != nullptr) *p_contextfailed = 0;
  if (p_string == nullptr || p_arg == nullptr || p_table == nullptr) return 0;
  return MatchAt(p_string, TokenView(p_string), type, TokenView(p_arg), rule, pos, offset, p_table, p_captured,
                 p_match, p_contextfailed);
}
