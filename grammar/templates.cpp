/*
 * Turns token items into templates, writes templates as text lines into the Grammar window, reads
 * such lines back into tokens, and tests an item against a template. A token array is a row of
 * (code, value) pairs closed by a pair of kEndMark, and every walk here steps by whole pairs.
 * DeleteTemplates has to run before WriteTemplate, since it makes the section and leaves in it the
 * selection at which lines are inserted. For reading, FirstTemplatePosition gives the first offset
 * and each ReadTemplate call hands on the next one.
 */
#include "grammar/templates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/homomorphisms.h"
#include "grammar/item_printer.h"
#include "grammar/performance_controls.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/time_patterns.h"
#include "grammar/token_text.h"
#include "platform/memory.h"
#include "timing/item_timing.h"

namespace {

void Internal(const char* text) {
  if (Beta) Alert1(text);
}

// Rounded down to even, so an array of 7 words counts as 6 and its odd last word is never read as
// half a pair.
int32_t Words(TokenArray a) { return a == nullptr ? 0 : HandleCount(a) - HandleCount(a) % 2; }

// Also true when no whole pair is left at i. Loops thus stop in an array without an end pair, and
// IsSign and IsNumber may be asked about a position past the end.
bool IsEnd(TokenArray a, int32_t i) { return i + 1 >= Words(a) || ((*a)[i] == kEndMark && (*a)[i + 1] == kEndMark); }

bool IsSign(TokenArray a, int32_t i, int32_t v) { return !IsEnd(a, i) && (*a)[i] == T0 && (*a)[i + 1] == v; }

bool IsNumber(TokenArray a, int32_t i) { return !IsEnd(a, i) && (*a)[i] == T1; }

// The word index of the end pair, or the words of an array that has none.
int32_t ContentWords(TokenArray a) {
  int32_t i = 0;
  while (!IsEnd(a, i)) i += 2;
  return i;
}

// Words of a number at i: two T1 pairs, or one when the second is missing.
int32_t NumberWords(TokenArray a, int32_t i) { return IsNumber(a, i + 2) ? 4 : 2; }

bool IsTempoSign(int32_t v) {
  return v == kSignSpeed || v == kSignScale || v == kSignInverseScale || v == kSignInverseSpeed;
}

// Turns a memory error pending in the platform layer into ABORT; casenumber only goes into the
// message.
ReturnCode MemoryFailure(int32_t casenumber) {
  if (const int err = plat::MemError(); err != plat::noErr) {
    TellError(casenumber, err);
    return ABORT;
  }
  return OK;
}

// The lines of a text, trailing returns left out.
struct TextLine {
  // Offsets into the text given to Lines, so for the grammar text they can serve as window
  // selections.
  int32_t start, end;   // end: the return that ends it, or the text's length
  // A view, not a copy: it is good only as long as the text behind it stays unchanged.
  std::string_view text;
  std::string_view Trimmed() const {
    std::string_view t = text;
    while (!t.empty() && MySpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && MySpace(t.back())) t.remove_suffix(1);
    return t;
  }
  // Leading blanks are ignored; a line shorter than s does not match.
  bool BeginsWith(std::string_view s) const { return Trimmed().substr(0, s.size()) == s; }
};

std::vector<TextLine> Lines(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  std::vector<TextLine> lines;
  int32_t start = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  while (start < n) {
    int32_t end = start;
    while (end < n && text[static_cast<std::size_t>(end)] != '\r' && text[static_cast<std::size_t>(end)] != '\n') ++end;
    lines.push_back({start, end, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))});
    start = end + 1;
  }
  return lines;
}

// A view into the window's own text, to be taken again after any edit of that window.
std::string_view GrammarText() {
  TextHandle th = TEH[wGrammar];
  if (th == nullptr) return {};
  return std::string_view(WindowTextHandle(th), static_cast<std::size_t>(GetTextLength(wGrammar)));
}

bool EndsRules(const TextLine& l) { return l.Trimmed() == "DATA:" || l.Trimmed() == "COMMENT:"; }

// The pair (code, value) appended to *pp at *p_n, the buffer grown by half.
bool Append(TokenArray* pp, int32_t* p_n, int32_t code, int32_t value) {
  // Room for the new pair and an end pair behind it. *p_n does not count the end pair, so the next
  // call overwrites it and the array is terminated after every call.
  if (EnsureWords(pp, static_cast<int64_t>(*p_n) + 4) != OK) return false;
  (**pp)[*p_n] = code;
  (**pp)[*p_n + 1] = value;
  *p_n += 2;
  (**pp)[*p_n] = (**pp)[*p_n + 1] = kEndMark;
  return true;
}

// The longest name of the table at the cursor: its index, with *p_length; -1 none.
template <class NameOf>
int32_t LongestName(const char* s, int32_t count, NameOf nameOf, std::size_t* p_length) {
  // With the names "ab" and "abc", the text "abcd" gives "abc" and length 3. Of two equal names
  // the first index stays, because a later one must be strictly longer.
  int32_t best = -1;
  *p_length = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = nameOf(i);
    if (name == nullptr || name[0] == '\0') continue;
    const std::size_t n = std::strlen(name);
    if (n > *p_length && std::strncmp(s, name, n) == 0) {
      best = i;
      *p_length = n;
    }
  }
  return best;
}

// The index is held against both the count in use and the size of the handle; null means no name,
// which the callers skip.
const char* HomomorphismName(int32_t i) {
  if (p_Homo == nullptr || i < 0 || i >= Jhomo || i >= HandleCount(p_Homo)) return nullptr;
  return (*p_Homo)[i];
}

// As for homomorphisms, but the table's entries are handles themselves, hence the further null
// test and dereference.
const char* PatternName(int32_t i) {
  if (p_Patt == nullptr || i < 0 || i >= Jpatt || i >= HandleCount(p_Patt) || (*p_Patt)[i] == nullptr) return nullptr;
  return *(*p_Patt)[i];
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

ReturnCode ClearMarkers(TokenArray* pp_item) {
  if (pp_item == nullptr || *pp_item == nullptr) return OK;
  TokenArray a = *pp_item;
  // i moves only over tokens that stay. After a removal it stands still, because the next token
  // has moved into its place.
  int32_t i = 0;
  while (!IsEnd(a, i)) {
    if (IsNumber(a, i) || IsSign(a, i, kSignPlus)) {
      i += 2;
      continue;
    }
    if (!IsSign(a, i, kSignScale)) break;
    // The sign and its number go; the rest moves up, its end pair with it.
    const int32_t end = ContentWords(a);
    // The sign alone is 2 words, with its number 4 or 6; the bound by end - i keeps the end pair
    // out of the removal. For a sign, two T1 pairs, one T3 pair and the end pair, end is 8, n is 6
    // and last is 10, so 4 words move down to i = 0.
    const int32_t n = std::min(IsNumber(a, i + 2) ? 2 + NumberWords(a, i + 2) : 2, end - i);
    const int32_t last = std::min(end + 2, Words(a));
    std::memmove(*a + i, *a + i + n, static_cast<std::size_t>(last - i - n) * sizeof(int32_t));
    // An array filled to its last word without an end pair gets one here, in the space just freed.
    if (last - n + 1 < Words(a)) (*a)[last - n] = (*a)[last - n + 1] = kEndMark;
  }
  return MemoryFailure(94);
}

ReturnCode MakeTemplate(TokenArray* pp_item) {
  if (pp_item == nullptr || *pp_item == nullptr) return OK;
  if (ClearMarkers(pp_item) != OK) return ABORT;
  TokenArray a = *pp_item;
  for (int32_t i = 0; !IsEnd(a, i); i += 2) {
    const int32_t code = (*a)[i];
    // ReadTemplate makes the same pair (T3, 0) of a "_", so blanks are alike in a made and in a
    // read template. Tokens with a negative value are left as they are.
    if ((code == T3 || code == T7 || code == T25) && (*a)[i + 1] >= 0) {
      (*a)[i] = T3;
      (*a)[i + 1] = 0;
    }
  }
  if (ClearMarkers(pp_item) != OK) return ABORT;
  return MemoryFailure(94);
}

// Works in two passes: the first looks only at the head, the second prints. Two blanks with n = 3
// and no head give "[3] *1/1 __" and a return.
std::string TemplateText(TokenArray t, long n) {
  char s[64];
  std::snprintf(s, sizeof s, "[%ld] ", n);
  std::string out = s;
  // The defaults go before the first token that is neither a number nor a "+"; the
  // head (numbers, "+" and tempo signs) tells whether the template gives them.
  bool scaleGiven = false, speedGiven = false;
  // Stays -1 when there are only numbers and "+", and then no defaults are written.
  int32_t body = -1;
  for (int32_t i = 0; t != nullptr && !IsEnd(t, i);) {
    if (body < 0 && !IsNumber(t, i) && !IsSign(t, i, kSignPlus)) body = i;
    if (IsNumber(t, i)) {
      speedGiven = true;
      i += NumberWords(t, i);
    } else if (IsSign(t, i, kSignPlus)) {
      speedGiven = true;
      i += 2;
    } else if ((*t)[i] == T0 && IsTempoSign((*t)[i + 1])) {
      const int32_t v = (*t)[i + 1];
      if (v == kSignScale || v == kSignInverseScale) scaleGiven = true;
      else speedGiven = true;
      i += 2;
      // The number belongs to the sign before it and must not count as a speed: a head of only a
      // scale sign with its number still gets the default "/1 ".
      if (IsNumber(t, i)) i += NumberWords(t, i);
    } else {
      break;
    }
  }
  for (int32_t i = 0; t != nullptr && !IsEnd(t, i);) {
    // Met exactly once: only numbers and "+" come before body, and both passes step over those
    // alike.
    if (i == body) {
      if (!scaleGiven) out += "*1";
      if (!speedGiven) out += "/1 ";
    }
    const int32_t code = (*t)[i], value = (*t)[i + 1];
    switch (code) {
      case T1: {
        // Two pairs hold the high and the low part of one number, in the order ReadTemplate
        // appends them; a single pair is the value itself.
        const int32_t words = NumberWords(t, i);
        const double x = words == 4 ? NumberValue(value, (*t)[i + 3]) : static_cast<double>(value);
        std::snprintf(s, sizeof s, "%.0f", x);
        out += s;
        i += words;
        if (!IsSign(t, i, kSignSpeed)) out += ' ';
        continue;
      }
      // The blank after the number is needed, as ReadTemplate refuses a marker followed by
      // anything but a blank or the line's end.
      case T2:
        std::snprintf(s, sizeof s, "@%ld ", static_cast<long>(value));
        out += s;
        break;
      case T3: case T7: case T25:
        out += '_';
        break;
      // The blank in front keeps a preceding "_" from being read, with the name's first letter, as
      // the start of a control. The one behind keeps following text from completing a longer name.
      case T5:
        if (const char* name = HomomorphismName(value)) out += std::string(" ") + name + " ";
        break;
      case T9:
        if (const char* name = PatternName(value)) out += std::string(" ") + name + " ";
        break;
      // A ratio is two T43 pairs, p and then q, so 3 followed by 2 prints as 3/2; a lone pair
      // takes q = 1. The case advances i itself by 4 or 2 words.
      case T43: {
        const int32_t q = !IsEnd(t, i + 2) && (*t)[i + 2] == T43 ? (*t)[i + 3] : 1;
        const char* name = PerformanceControlName(kCtrlTempo);
        std::snprintf(s, sizeof s, " %s(%ld/%ld)", name ? name : "", static_cast<long>(value), static_cast<long>(q));
        out += s;
        i += !IsEnd(t, i + 2) && (*t)[i + 2] == T43 ? 4 : 2;
        continue;
      }
      case T0:
        // Signs above kSignBufferClose, and those CodeSign has no character for, leave no trace in
        // the line.
        if (value <= kSignBufferClose) {
          if (const char c = CodeSign(value)) out += c;
        }
        break;
      default:
        break;
    }
    i += 2;
  }
  out += '\r';
  return out;
}

ReturnCode WriteTemplate(int w, TokenArray* pp_template) {
  // A missing template is no failure for the caller: nothing is written and the grammar is not
  // marked.
  if (pp_template == nullptr || *pp_template == nullptr) {
    Internal("Err. WriteTemplate(). No template");
    return OK;
  }
  const std::string line = TemplateText(*pp_template, ItemNumber);
  if (IsWindowIndex(w) && TEH[w] != nullptr) PrintBehind(w, line.c_str());
  Gram.hastemplates = 1;
  return MemoryFailure(96);
}

int ReadTemplate(int w, int32_t pos, int32_t* p_next, TokenArray* pp_buffer, int32_t* p_number) {
  // Set first, so that each early return leaves both results defined; *p_next then equals pos.
  if (p_next != nullptr) *p_next = pos;
  if (p_number != nullptr) *p_number = 0;
  if (pp_buffer == nullptr || !IsWindowIndex(w) || TEH[w] == nullptr) return 0;
  const int32_t length = GetTextLength(w);
  if (pos < 0 || pos >= length) return 0;
  const char* text = WindowTextHandle(TEH[w]);
  int32_t end = pos;
  while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
  // Set before the line is judged, so a refused line is passed too. On a last line without a
  // return it becomes the text's length, at which the next call returns 0.
  if (p_next != nullptr) *p_next = end < length ? end + 1 : end;
  // The line, terminated, for the readers of names and controls.
  const std::string line(text + pos, static_cast<std::size_t>(end - pos));
  // The closing line of the section. An empty line is not an end: it gives 1 and an array of just
  // the end pair.
  if (!line.empty() && line[0] == '-') return 0;
  int32_t n = 0;
  // Gives ABORT even when the platform layer has no error pending.
  auto fail = [&]() {
    MemoryFailure(97);
    return ABORT;
  };
  if (EnsureWords(pp_buffer, 1000) != OK) return fail();
  (**pp_buffer)[0] = (**pp_buffer)[1] = kEndMark;
  const char* s = line.c_str();
  bool numbered = false;
  while (*s != '\0') {
    const char c = *s;
    if (MySpace(c)) {
      ++s;
      continue;
    }
    if (c == '[' && !numbered) {
      numbered = true;
      // Digits stop counting once the number has reached 100000000, so it has at most nine digits
      // and fits the 32-bit result.
      long number = 0;
      // A character that is no digit counts as the digit 0.
      for (++s; *s != '\0' && *s != ']'; ++s)
        if (number < 100000000L) number = number * 10 + (IsDigit(*s) ? *s - '0' : 0);
      if (*s == ']') ++s;
      if (p_number != nullptr) *p_number = static_cast<int32_t>(number);
      continue;
    }
    if (IsDigit(c)) {
      // Gathered in a double, capped at 4.0e18, then split by kTwoPower31 into a high and a low T1
      // pair: "3" becomes (T1, 0), (T1, 3).
      double x = 0.;
      while (IsDigit(*s)) x = std::fmin(x * 10. + (*s++ - '0'), 4.0e18);
      const double hi = std::floor(x / kTwoPower31);
      const double lo = x - hi * kTwoPower31;
      const int32_t h = hi > 2147483647. ? 2147483647 : static_cast<int32_t>(hi);
      if (!Append(pp_buffer, &n, T1, h) || !Append(pp_buffer, &n, T1, static_cast<int32_t>(lo))) return fail();
      continue;
    }
    // Only the sign is consumed; the digits are left for the number branch in the next round. A
    // "*" with no digit behind it falls through to the names and FindCode.
    if (c == '*' && s[1] == '*' && IsDigit(s[2])) {
      if (!Append(pp_buffer, &n, T0, kSignInverseScale)) return fail();
      s += 2;
      continue;
    }
    if (c == '*' && IsDigit(s[1])) {
      if (!Append(pp_buffer, &n, T0, kSignScale)) return fail();
      ++s;
      continue;
    }
    if (c == '@') {
      ++s;
      // A bad marker returns 0, just as the end of the section does, so a caller cannot tell the
      // two apart by the result.
      if (!IsDigit(*s)) {
        Internal("Err. ReadTemplate(). Not digit");
        return 0;
      }
      long marker = 0;
      for (; IsDigit(*s); ++s)
        if (marker < 100000000L) marker = marker * 10 + (*s - '0');
      if (*s != '\0' && !MySpace(*s)) {
        Internal("Err. ReadTemplate(). Not digit");
        return 0;
      }
      if (!Append(pp_buffer, &n, T2, static_cast<int32_t>(marker))) return fail();
      continue;
    }
    // A "_" is a blank unless a letter follows: "__" is two blanks, while "_t" goes to the control
    // reader below.
    if (c == '_' && !IsLetter(s[1])) {
      if (!Append(pp_buffer, &n, T3, 0)) return fail();
      ++s;
      continue;
    }
    if (c == '_') {
      const char* p = s;
      int32_t value = 0, num = 0, den = 1, keymap[4] = {};
      const int k = GetPerformanceControl(&p, 0, &value, 0, &num, &den, keymap);
      // Only the tempo control yields tokens, its ratio as two T43 pairs; other controls are
      // passed over.
      if (k == kCtrlTempo) {
        if (!Append(pp_buffer, &n, T43, num) || !Append(pp_buffer, &n, T43, den)) return fail();
        while (*p != '\0' && p[-1] != ')' && *p != ')') ++p;
        if (*p == ')') ++p;
      }
      // Moves on by at least one character, even when the control reader did not advance, so the
      // loop ends.
      s = p > s ? p : s + 1;
      continue;
    }
    // Both tables are searched and the longer name wins; at equal length the homomorphism is
    // taken.
    std::size_t hl = 0, pl = 0;
    const int32_t h = LongestName(s, Jhomo, HomomorphismName, &hl);
    const int32_t t = LongestName(s, Jpatt, PatternName, &pl);
    if (h >= 0 && hl >= pl) {
      if (!Append(pp_buffer, &n, T5, h)) return fail();
      s += hl;
      continue;
    }
    if (t >= 0) {
      if (!Append(pp_buffer, &n, T9, t)) return fail();
      s += pl;
      continue;
    }
    // A character without a sign code is skipped without a message.
    const int v = FindCode(c);
    if (v > 0 && !Append(pp_buffer, &n, T0, v)) return fail();
    ++s;
  }
  return 1;
}

// The offset can lie past the text's end when "TEMPLATES:" is the last line and has no return;
// ReadTemplate answers such an offset with 0.
int32_t FirstTemplatePosition() {
  for (const TextLine& l : Lines(GrammarText())) {
    if (EndsRules(l)) return -1;
    if (l.Trimmed() == "TEMPLATES:") return l.end + 1;
  }
  return -1;
}

ReturnCode DeleteTemplates() {
  TextHandle th = TEH[wGrammar];
  if (th == nullptr) return OK;
  ShowSelect(1, wGrammar);
  const std::string_view text = GrammarText();
  const std::vector<TextLine> lines = Lines(text);
  // Where a new section goes if neither an old one nor the end of the rules is found: behind the
  // last line, before any trailing returns.
  int32_t at = lines.empty() ? 0 : lines.back().end;
  std::size_t k = 0;
  for (; k < lines.size(); ++k) {
    // Tested first, so a "TEMPLATES:" line below the rules is never taken for the section.
    if (EndsRules(lines[k])) {
      at = lines[k].start;
      break;
    }
    if (lines[k].Trimmed() != "TEMPLATES:") continue;
    // The section goes with the return before it; the return after its closing line
    // goes too, so that making the section anew leaves the text as it was.
    std::size_t close = k + 1;
    while (close < lines.size() && !lines[close].BeginsWith("--")) ++close;
    const int32_t from = lines[k].start > 0 ? lines[k].start - 1 : 0;
    // With no closing line, the section reaches to the end of the text.
    int32_t to = close < lines.size() ? lines[close].end : static_cast<int32_t>(text.size());
    if (to < static_cast<int32_t>(text.size())) ++to;
    SetSelect(from, to, th);
    TextDelete(wGrammar);
    // From here on only this offset may be used: text and lines still describe the window before
    // the deletion.
    at = from;
    break;
  }
  // The last line before the section closes the last subgrammar.
  bool closed = false;
  // Read anew because the window may have been edited above. Blank lines do not change the answer;
  // the last line with content before at decides.
  for (const TextLine& l : Lines(GrammarText())) {
    if (l.start >= at) break;
    if (!l.Trimmed().empty()) closed = l.BeginsWith("--");
  }
  std::string insert = closed || at == 0 ? "" : "\r------------";
  insert += "\rTEMPLATES:\r------------\r";
  if (at == 0) insert.erase(0, 1);
  SetSelect(at, at, th);
  TextInsert(insert.data(), static_cast<int32_t>(insert.size()), th);
  // The start of the closing line. With at = 0 this is offset 11, just behind "TEMPLATES:" and its
  // return, so inserted templates push the closing line down.
  const int32_t inside = at + static_cast<int32_t>(insert.size()) - static_cast<int32_t>(std::strlen("------------\r"));
  SetSelect(inside, inside, th);
  Dirty[wGrammar] = 1;
  Gram.hastemplates = 1;
  return OK;
}

ReturnCode MatchTemplate(TokenArray* pp_item, TokenArray* pp_template) {
  if (pp_item == nullptr || *pp_item == nullptr || pp_template == nullptr || *pp_template == nullptr) return 0;
  TokenArray copy = nullptr;
  TokenArray* walked = pp_template;
  if (FoundPeriod(pp_template) && !HasStructure(*pp_template)) {
    // The template in period notation is expanded, in a copy, before the walk.
    if (EnsureWords(&copy, static_cast<int64_t>(LengthOf(pp_template)) + 2) != OK || CopyBuf(pp_template, &copy) < 0) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
    // The walk then works on this copy, and the caller's template keeps its period notation.
    double maxseq = 0.;
    const int e = PolyMake(&copy, &maxseq, 0);
    if (e != OK) {
      MyDisposeHandle(&copy);
      // Only ABORT and QUIT are passed on; any other failed expansion counts as a template that
      // does not fit.
      return e == ABORT || e == QUIT ? e : 0;
    }
    walked = &copy;
  }
  const int r = PrintArg(0, 1, 0, 0, 0, 1, stdout, wData, pp_item, walked);
  MyDisposeHandle(&copy);
  if (r == OK) return 1;
  // The same mapping for the walk: its ordinary failure means no fit, not an error.
  return r == ABORT || r == QUIT ? r : 0;
}
