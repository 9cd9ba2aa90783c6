/*
 * Turns a control token, a code with one or two integers, into pieces of text tagged for
 * colouring. ControlTokenText gets the control's index from PerformanceControlOfToken and its name
 * from p_PerformanceControl, then builds the argument in a separate list. Single integers share
 * one range check; the other codes have a case of their own, which may unpack several values from
 * one integer. The small lookups answer null or false for an index outside their table, and that
 * makes the whole token fail.
 */
#include "grammar/token_text.h"

#include <cstdio>

#include "core/constants.h"
#include "core/string_lists.h"
#include "grammar/k_parameters.h"
#include "grammar/tokens.h"
#include "midi/note_names.h"
#include "scripts/script_lines.h"

namespace {

// The range of an integer argument; K forms are checked apart.
struct Range {
  int32_t low, high;
};

// Gives the limits, both included, for codes whose argument is one plain integer. False sends
// ControlTokenText to its switch, where the code has its own case or is refused.
bool RangeOf(int32_t code, Range* r) {
  switch (code) {
    case T10: *r = {1, 16}; return true;
    case T11: case T16: case T19: case T20: case T28: case T29: case T31: *r = {0, 127}; return true;
    case T14: case T21: *r = {0, 16383}; return true;
    case T15: *r = {-16384, 16383}; return true;
    case T22: case T23: case T24: case T27: case T30: *r = {0, 1000}; return true;
    case T38: *r = {0, 64}; return true;
    case T39: *r = {-128, 127}; return true;
    case T41: case T42: *r = {0, 32767}; return true;
    default: return false;
  }
}

std::string Long(long long n) {
  char s[32];
  std::snprintf(s, sizeof s, "%lld", n);
  return s;
}

bool NoteText(int32_t key, std::string* out) {
  if (key < 0 || key > 127) return false;
  char name[kNoteTextSize];
  PrintNote(key, 0, -1, name);
  *out = name;
  return true;
}

// The index is held to the handle's real size as well as to kMaxConstants, and an empty slot gives
// null too. The result points into the handle's block and is good only while that block stays in
// place.
const char* StringConstant(int32_t i) {
  if (p_StringConstant == nullptr || i < 0 || i >= HandleCount(p_StringConstant) || i >= kMaxConstants) return nullptr;
  CStringHandle h = (*p_StringConstant)[i];
  return h == nullptr ? nullptr : *h;
}

bool NumberConstant(int32_t i, std::string* out) {
  if (p_NumberConstant == nullptr || i < 0 || i >= HandleCount(p_NumberConstant) || i >= kMaxConstants) return false;
  char s[64];
  // Four decimals are always written: 0.5 gives "0.5000".
  std::snprintf(s, sizeof s, "%.4f", (*p_NumberConstant)[i]);
  *out = s;
  return true;
}

}  // namespace

// Also takes the -1 that PerformanceControlOfToken returns for a token without a control, and
// answers null.
const char* PerformanceControlName(int index) {
  if (p_PerformanceControl == nullptr || index < 0 || index >= MaxPerformanceControl ||
      index >= HandleCount(p_PerformanceControl))
    return nullptr;
  CStringHandle h = (*p_PerformanceControl)[index];
  return h == nullptr ? nullptr : *h;
}

// Value 131 is K3, and reads "K3=50" when ParamValue[3] is 50. Value 128 itself would be K0 and is
// refused.
bool KFormText(int32_t value, bool always_value, std::string* out) {
  const int32_t k = value - kKFormBase;
  if (k < 1 || k > MAXPARAMCTRL) return false;
  *out = "K" + Long(k);
  if (always_value || ParamValue[k] != kNoParamValue) *out += "=" + Long(ParamValue[k]);
  return true;
}

bool ControlTokenText(int32_t code, int32_t value, int32_t value2, std::vector<TextPiece>* out) {
  out->clear();
  int32_t v = value;
  int control = PerformanceControlOfToken(code, value);
  // The sign of T20 has already chosen between two controls, so only the size is printed: -5 gives
  // control 20 with the argument 5.
  if (code == T20 && value < 0) {
    if (value == Infneg) return false;
    v = -value;
  }
  const char* name = PerformanceControlName(control);
  if (name == nullptr) return false;
  // The value of T12 was used up in choosing the control, so no argument or bracket follows.
  if (code == T12) {
    out->push_back({PieceKind::kControl, name});
    return true;
  }
  // From here on a false return leaves the name and its open bracket in out, so the contents count
  // only when the result is true.
  out->push_back({PieceKind::kControl, std::string(name) + "("});
  std::vector<TextPiece> argument;
  auto plain = [&argument](const std::string& s) { argument.push_back({PieceKind::kArgument, s}); };
  auto note = [&argument](int32_t key) {
    std::string s;
    if (!NoteText(key, &s)) return false;
    argument.push_back({PieceKind::kNote, s});
    return true;
  };
  Range range{};
  if (RangeOf(code, &range)) {
    std::string k;
    // K forms lie above the plain range. For T11, 64 prints as a number and 131 as K3; for T10,
    // 100 is above 16 but no K form, so the range test refuses it.
    if (TokenMayHoldK(code) && v > range.high && KFormText(v, false, &k)) {
      argument.push_back({PieceKind::kParameter, k});
    } else {
      if (v < range.low || v > range.high) return false;
      plain(Long(v));
    }
  } else {
    switch (code) {
      case T13: {
        if (p_Script == nullptr || v < 0 || v >= Jscriptline || v >= HandleCount(p_Script)) return false;
        CStringHandle h = (*p_Script)[v];
        if (h == nullptr) return false;
        plain(*h);
        break;
      }
      case T17:
      case T18: {
        // Two numbers share one integer as c * 128 + s: 320 prints as "64,2".
        const int32_t s = v % 128, c = v / 128;
        if (v < 0 || s < 64 || s > 95 || c < 1 || c > 16) return false;
        plain(Long(s) + "," + Long(c));
        break;
      }
      case T26: {
        // The value is in hundredths: 150 prints as "1.50" and 200 as "2", within -128 to 127.
        if (v < -12800 || v > 12700) return false;
        if (v % 100 == 0) {
          plain(Long(v / 100));
        } else {
          char s[32];
          std::snprintf(s, sizeof s, "%.2f", v / 100.);
          plain(s);
        }
        break;
      }
      case T32:
        if (v < 1) return false;
        // The instrument table holds no names yet: the number is its name.
        plain(Long(v));
        break;
      case T33:
      case T34:
      case T36: {
        const char* s = StringConstant(v);
        if (s == nullptr) return false;
        plain(s);
        break;
      }
      case T35: {
        // The remainder picks the string and the quotient the number: 513 takes string constant 1
        // and number constant 2. A negative value would give negative parts, so it is refused
        // first.
        if (v < 0) return false;
        const char* s = StringConstant(v % 256);
        std::string number;
        if (s == nullptr || !NumberConstant(v / 256, &number)) return false;
        plain(std::string(s) + "," + number);
        break;
      }
      case T37: {
        if (v < 0 || value2 < 0) return false;
        // Each value holds two keys: 7744 is 60 * 128 + 64, printed as key 64, then key 60. The
        // remainders cannot pass 127, but the quotients can and are tested.
        const int32_t p1 = v % 128, q1 = v / 128, p2 = value2 % 128, q2 = value2 / 128;
        if (q1 > 127 || q2 > 127) return false;
        if (!note(p1)) return false;
        plain(",");
        if (!note(q1)) return false;
        plain(",");
        if (!note(p2)) return false;
        plain(",");
        if (!note(q2)) return false;
        break;
      }
      case T40: {
        if (v < 0) return false;
        const int32_t key = v % 256;
        std::string number;
        if (!NumberConstant(v / 256, &number)) return false;
        // The low part is a note below 128 and a K form from 129 on; 128 is neither and fails.
        // With 572 the key is 60 and the number constant 2.
        if (key < 128) {
          if (!note(key)) return false;
        } else {
          std::string k;
          if (!KFormText(key, true, &k)) return false;
          argument.push_back({PieceKind::kParameter, k});
        }
        plain("," + number);
        break;
      }
      case T43:
        // The two values are the sides of the ratio themselves, not packed pairs, and neither may
        // be below 1.
        if (v < 1 || value2 < 1) return false;
        plain(Long(v) + "/" + Long(value2));
        break;
      default:
        return false;
    }
  }
  out->insert(out->end(), argument.begin(), argument.end());
  out->push_back({PieceKind::kControl, ")"});
  return true;
}
