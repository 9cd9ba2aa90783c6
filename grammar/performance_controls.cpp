/*
 * Reads one performance control with its argument from the head of a text. GetPerformanceControl
 * finds the name in p_PerformanceControl, PerformanceControlGroup turns its index into a letter,
 * and the letter selects the reader that checks the argument and stores the result. The readers
 * work on a cursor of their own, which is copied to the caller's pointer only once the control is
 * accepted. An argument written as a K parameter becomes kKFormBase + k, and the form Kk=n also
 * records n through SetInitialValue.
 */
#include "grammar/performance_controls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/constants.h"
#include "core/lexical.h"
#include "core/numbers.h"
#include "core/return_code.h"
#include "core/string_lists.h"
#include "core/strings.h"
#include "grammar/k_parameters.h"
#include "grammar/name_tables.h"
#include "grammar/rule_syntax.h"
#include "grammar/tokens.h"
#include "grammar/trace_messages.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/script_lines.h"
#include "soundobjects/csound_instruments.h"

namespace {

constexpr int kNoControl = -8;
// Buffers that receive such a text are one character larger, for the closing zero.
constexpr int kMaxControlText = 199;
constexpr int32_t kChannels = 16;

bool AtLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// A control of group A: a number, or a K parameter for some of them.
struct RangedControl {
  int index;
  int32_t min, max;
  bool k;                // accepts a K parameter
  bool checkInitial;     // the initial value of Kk=n must lie in the range too
  int32_t noKRange;      // the range named when K is refused
  const char* message;   // the range message up to the argument
};

// Each group A index needs a row, because RangedArgument returns ABORT without a message when
// RangeOf finds none. The messages become part of a PrintTrace format, so a percent sign in one
// would be read as a conversion.
const RangedControl kRanged[] = {
    {kCtrlChan, 1, 16, true, true, 0, "\rMIDI channel range is 1..16. Can't accept ‘_chan("_mr},
    {kCtrlVel, 0, 127, true, true, 0, "\rVelocity range is 0..127. Can't accept ‘_vel("_mr},
    {kCtrlMod, 0, 16383, false, false, 16383, "\rModulation range is 0..16383. Can't accept ‘_mod("_mr},
    {kCtrlPress, 0, 127, true, false, 0, "\rPressure range is 0..127. Can't accept ‘_press("_mr},
    {kCtrlVolume, 0, 127, true, true, 0, "\rVolume range is 0..127. Can't accept ‘_volume("_mr},
    {kCtrlLegato, 0, 127, true, true, 0, "\rLegato range is 0..127. Can't accept ‘_legato("_mr},
    {kCtrlStaccato, 0, 127, true, true, 0, "\rStaccato range is 0..127. Can't accept ‘_staccato("_mr},
    {kCtrlPitchrange, 0, 16383, false, false, 16383,
     "\rPitchbend range is 0..16383 cents. Can't accept ‘_pitchrange("_mr},
    {kCtrlPitchrate, 0, 1000, false, false, 16383,
     "\rPitchbend rate range is 0..1000 samples/sec. Can't accept ‘_pitchrate("_mr},
    {kCtrlModrate, 0, 1000, false, false, 16383,
     "\rModulation rate range is 0..1000 samples/sec. Can't accept ‘_modrate("_mr},
    {kCtrlPressrate, 0, 1000, false, false, 16383,
     "\rPressure rate range is 0..1000 samples/sec. Can't accept ‘_pressrate("_mr},
    {kCtrlVolumerate, 0, 1000, false, false, 16383,
     "\rVolume rate range is 0..1000 samples/sec. Can't accept ‘_volumerate("_mr},
    {kCtrlVolumecontrol, 0, 127, true, false, 0, "\rVolume controller is 0..127. Can't accept ‘_volumecontrol("_mr},
    {kCtrlPan, 0, 127, true, true, 0, "\rPanoramic range is 0..127. Can't accept ‘_pan("_mr},
    {kCtrlPanrate, 0, 1000, false, false, 16383,
     "\rPanoramic rate range is 0..1000 samples/sec. Can't accept ‘_panrate("_mr},
    {kCtrlPancontrol, 0, 127, true, false, 0,
     "\rPanoramic controller is 0..127. (Generally 10) Can't accept ‘_pancontrol("_mr},
    {kCtrlRndvel, 0, 64, true, true, 0, "\rRandom assignment to velocity range is 0..64. Can't accept ‘_rndvel("_mr},
    {kCtrlRotate, -128, 127, true, true, 0, "\rRotation range is -128..127. Can't accept ‘_rotate("_mr},
    {kCtrlRndtime, 0, 32767, false, false, 32767,
     "\rRandom timing range is 0..32767 milliseconds. Can't accept ‘_rndtime("_mr},
    {kCtrlSrand, 0, 32767, false, false, 32767, "\rRandom seed range is 0..32767. Can't accept ‘_srand("_mr},
};

const RangedControl* RangeOf(int index) {
  for (const RangedControl& r : kRanged)
    if (r.index == index) return &r;
  return nullptr;
}

// Nothing is tested for null here: index must be one that LongestNameAt has matched.
const char* NameOf(int index) { return *(*p_PerformanceControl)[index]; }

ReturnCode FormError(int index) {
  PrintTrace("\rIncorrect or missing argument after ‘%s’"_mr, NameOf(index));
  return ABORT;
}

void SkipSeparators(const char** s) {
  while (MySpace(**s)) ++*s;
}

// The initial value of a K parameter written in a control (Kk=n): an item sets only
// the current value; a grammar or glossary gives the first value, which it may not
// change afterwards.
ReturnCode SetInitialValue(int32_t k, int32_t n, int where) {
  if (where == 0) {
    ParamValue[k] = n;
    return OK;
  }
  if (ParamInit[k] == kNoParamValue) {
    ParamInit[k] = ParamValue[k] = n;
    return OK;
  }
  // Repeating the same value is accepted: after K5=60 in a grammar, another K5=60 passes and K5=70
  // is refused.
  if (ParamInit[k] == n) return OK;
  PrintTrace("\rInitial value of ‘<K%ld>’ already set to %ld…"_mr, static_cast<long>(k),
             static_cast<long>(ParamInit[k]));
  return ABORT;
}

ReturnCode KParameterRange(int32_t k) {
  PrintTrace("\r<K%ld> not accepted.  Range [1,%ld]", static_cast<long>(k), static_cast<long>(MAXPARAMCTRL));
  return ABORT;
}

// Group A: form 2, with its range.
ReturnCode RangedArgument(int index, const char** s, int where, int32_t* p_value) {
  const RangedControl* r = RangeOf(index);
  if (r == nullptr) return ABORT;
  // Stays at kArgumentError unless the argument has the form Kk=n, which is how the code below
  // tells that form from a plain Kk.
  int32_t initial = kArgumentError;
  int isk = 0;
  const int32_t n = GetArgument(2, s, nullptr, &initial, &isk, nullptr, nullptr, nullptr);
  if (n == kArgumentError) return FormError(index);
  if (isk) {
    if (!r->k) {
      PrintTrace("\rIncorrect argument in %s. Integer value required (0..%ld)", NameOf(index),
                 static_cast<long>(r->noKRange));
      return ABORT;
    }
    // GetArgument returns a K parameter as -(k + 1): K5 comes back as -6, and -(-6 + 1) is 5.
    const int32_t k = -(n + 1);
    if (k < 1 || k > MAXPARAMCTRL) return KParameterRange(k);
    if (initial != kArgumentError) {
      if (r->checkInitial && (initial < r->min || initial > r->max)) {
        const std::string format = std::string(r->message) + "K%ld=%ld)’"_mr;
        PrintTrace(format.c_str(), static_cast<long>(k), static_cast<long>(initial));
        return ABORT;
      }
      if (SetInitialValue(k, initial, where) != OK) return ABORT;
    }
    *p_value = kKFormBase + k;
    return OK;
  }
  // Both bounds belong to the range, so _chan accepts 1 and 16 and refuses 0 and 17.
  if (n < r->min || n > r->max) {
    const std::string format = std::string(r->message) + "%ld)’"_mr;
    PrintTrace(format.c_str(), static_cast<long>(n));
    return ABORT;
  }
  *p_value = n;
  return OK;
}

// The text between "(" and the first ")"; false after the message.
bool BracketText(int index, const char** s, std::string* text) {
  // The cursor stands on "(". The first ")" ends the text, so an argument cannot hold brackets of
  // its own.
  const char* t = *s + 1;
  const char* start = t;
  while (!AtLineEnd(*t) && *t != ')') ++t;
  if (*t != ')') {
    PrintTrace("\rMissing ‘)’ after ‘%s’"_mr, NameOf(index));
    return false;
  }
  // Longer text would be cut by the fixed buffer in TextArgument, so it is refused instead.
  if (t - start > kMaxControlText) {
    PrintTrace("Too long argument in performance control\r");
    return false;
  }
  text->assign(start, static_cast<std::size_t>(t - start));
  *s = t + 1;
  return true;
}

// Group C: a script line, an instrument or a named parameter.
ReturnCode TextArgument(int index, const char** s, int newscript, int32_t* p_value) {
  std::string text;
  if (!BracketText(index, s, &text)) return ABORT;
  char buffer[kMaxControlText + 1];
  // Strip works in place and needs a writable array, hence the copy; BracketText has already
  // limited the length.
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  Strip(buffer);
  int r;
  if (index == kCtrlScript) r = CreateEventScript(buffer, newscript);
  else if (index == kCtrlIns) r = FindCsoundInstrument(buffer);
  else r = FixStringConstant(buffer);
  // A negative result is an error code and goes up unchanged; any other is stored as the value.
  if (r < 0) return r;
  *p_value = r;
  return OK;
}

// The two parts of a group F argument: the first up to ",", the second up to ")".
bool TwoParts(int index, const char** s, std::string* first, std::string* second) {
  const char* t = *s + 1;
  const char* start = t;
  while (!AtLineEnd(*t) && *t != ',' && *t != ')') ++t;
  // A ")" or a line end met before the comma is reported as a missing comma.
  if (*t != ',') {
    PrintTrace(index == kCtrlValue ? "Missing ‘,’ in ‘_value()’\r"_mr : "Missing ‘,’ in ‘_keyxpand()’\r"_mr);
    return false;
  }
  if (t - start > kMaxControlText) {
    PrintTrace("Too long argument in performance control\r");
    return false;
  }
  first->assign(start, static_cast<std::size_t>(t - start));
  ++t;
  // From here only ")" or a line end stops the scan, so further commas belong to the second part:
  // "(a,b,c)" gives "a" and "b,c".
  start = t;
  while (!AtLineEnd(*t) && *t != ')') ++t;
  if (t - start > kMaxControlText) {
    PrintTrace("Too long argument in tool or performance control\r");
    return false;
  }
  if (*t != ')') {
    PrintTrace(index == kCtrlValue ? "Missing ‘)’ in ‘_value()’\r"_mr : "Missing ‘)’ in ‘_keyxpand()’\r"_mr);
    return false;
  }
  second->assign(start, static_cast<std::size_t>(t - start));
  *s = t + 1;
  return true;
}

std::string Stripped(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (MySpace(s[a]) || IsWhiteSpace(s[a]))) ++a;
  while (b > a && (MySpace(s[b - 1]) || IsWhiteSpace(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool AllDigits(const std::string& s) {
  // An empty text is not a number, and a sign makes the test fail too.
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// A decimal number of at most nine digits (so that it stays a 32-bit value).
bool SmallNumber(const std::string& s, int32_t* value) {
  // Nine digits reach at most 999999999, below the 32-bit limit of 2147483647; leading zeros count
  // towards the nine.
  if (!AllDigits(s) || s.size() > 9) return false;
  *value = static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
  return true;
}

// The key of _keyxpand: a key number, a note name, Kk or Kk=n.
ReturnCode ExpansionKey(const std::string& text, int where, int32_t* p_key) {
  const std::string t = Stripped(text);
  int32_t key = 0;
  if (AllDigits(t)) {
    // A number too long for SmallNumber is reported as 2147483647, since its own value is not
    // kept.
    if (!SmallNumber(t, &key) || key > 127) {
      PrintTrace("\rIncorrect argument in _keyxpand(). Key number must be in range 0..127. Can't accept %ld…"_mr,
                 static_cast<long>(SmallNumber(t, &key) ? key : 2147483647L));
      return ABORT;
    }
    *p_key = key;
    return OK;
  }
  // Tested before the note names; the K must be a capital with a digit right after it.
  if (t.size() >= 2 && t[0] == 'K' && IsDigit(t[1])) {
    const std::size_t eq = t.find('=');
    // For "K5=60" eq is 2, so one character from position 1 gives "5".
    const std::string kText = Stripped(t.substr(1, eq == std::string::npos ? std::string::npos : eq - 1));
    int32_t k = 0;
    if (!SmallNumber(kText, &k) || k < 1 || k > MAXPARAMCTRL) {
      PrintTrace("\r‘K%ld’ not accepted. Range [1,%ld]"_mr, static_cast<long>(SmallNumber(kText, &k) ? k : 0),
                 static_cast<long>(MAXPARAMCTRL));
      return ABORT;
    }
    if (eq != std::string::npos) {
      const std::string nText = Stripped(t.substr(eq + 1));
      int32_t pos = 0;
      const int32_t n = GetInteger(1, nText.c_str(), &pos);
      // pos has to reach the end of the text, so anything left after the number is refused.
      if (n == Infpos || pos != static_cast<int32_t>(nText.size())) {
        PrintTrace("Incorrect first argument in _keyxpand(). Key number or note name expected…"_mr);
        return ABORT;
      }
      if (SetInitialValue(k, n, where) != OK) return ABORT;
    }
    *p_key = kKFormBase + k;
    return OK;
  }
  int note = 0;
  if (!GetNote(t.c_str(), &note, nullptr, 1)) {
    PrintTrace("Incorrect first argument in _keyxpand(). Key number or note name expected…"_mr);
    return ABORT;
  }
  // A recognised note name still has to fall within the 128 keys.
  if (note < 0 || note > 127) {
    PrintTrace("\rIncorrect argument in _keyxpand(). Key number must be in range 0..127. Can't accept %ld…"_mr,
               static_cast<long>(note));
    return ABORT;
  }
  *p_key = note;
  return OK;
}

// Group F: _value(name,number) and _keyxpand(key,number).
ReturnCode PairArgument(int index, const char** s, int where, int32_t* p_value) {
  std::string first, second;
  if (!TwoParts(index, s, &first, &second)) return ABORT;
  int32_t low = 0;
  if (index == kCtrlValue) {
    char name[kMaxControlText + 1];
    std::snprintf(name, sizeof name, "%s", first.c_str());
    // For _value the low part is the index FixStringConstant gives for the name; for _keyxpand it
    // is the key or the K form.
    low = FixStringConstant(name);
    if (low < 0) return low;
  } else if (ExpansionKey(first, where, &low) != OK) {
    return ABORT;
  }
  char number[kMaxControlText + 1];
  std::snprintf(number, sizeof number, "%s", second.c_str());
  // The number's index goes above the low eight bits: key 60 with index 3 is stored as 256 * 3 +
  // 60 = 828. A K form also fits below 256, since k is at most 127.
  const int high = FixNumberConstant(number);
  if (high < 0) return high;
  *p_value = 256 * high + low;
  return OK;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One key of _keymap: a key number, or a note name (letters, digits and "#").
ReturnCode MapKey(const char** s, std::string* text, int32_t* p_key) {
  SkipSeparators(s);
  const char* start = *s;
  // A key that begins with a digit takes digits only, so in "60a" the "a" is left for the caller's
  // separator test to refuse.
  if (IsDigit(**s)) {
    while (IsDigit(**s)) ++*s;
  } else {
    while (IsLetter(**s) || IsDigit(**s) || **s == '#') ++*s;
  }
  text->assign(start, static_cast<std::size_t>(*s - start));
  int32_t key = 0;
  if (AllDigits(*text)) {
    if (!SmallNumber(*text, &key) || key > 127) {
      PrintTrace("\rIncorrect argument in _keymap(). Key number must be in range 0..127. Can't accept %ld…"_mr,
                 static_cast<long>(SmallNumber(*text, &key) ? key : 2147483647L));
      return ABORT;
    }
  } else {
    int note = 0;
    if (text->empty() || !GetNote(text->c_str(), &note, nullptr, 1)) {
      PrintTrace("Incorrect argument in _keymap(). Key numbers or note names expected…"_mr);
      return ABORT;
    }
    if (note < 0 || note > 127) {
      PrintTrace("\rIncorrect argument in _keymap(). Key number must be in range 0..127. Can't accept %ld…"_mr,
                 static_cast<long>(note));
      return ABORT;
    }
    key = note;
  }
  *p_key = key;
  // Blanks after the key are passed here so that the caller finds the separator at once.
  SkipSeparators(s);
  return OK;
}

// Group G: _keymap(p1,q1,p2,q2).
ReturnCode KeymapArgument(const char** s, int32_t* keymap) {
  ++*s;
  int32_t keys[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    std::string text;
    if (MapKey(s, &text, &keys[i]) != OK) return ABORT;
    const char c = **s;
    // The third comma and the closing bracket are reported through Expect, with the key just read;
    // the first two commas have a message of their own.
    if (i < 3 && c != ',') {
      if (i < 2) PrintTrace("Incorrect separator between arguments in _keymap()…"_mr);
      else Expect(',', text.c_str(), c);
      return ABORT;
    }
    if (i == 3 && c != ')') {
      Expect(')', text.c_str(), c);
      return ABORT;
    }
    // After the fourth key this passes the ")", leaving the cursor just after the control.
    ++*s;
  }
  const int32_t p1 = keys[0], q1 = keys[1], p2 = keys[2], q2 = keys[3];
  // Only p2 below p1 is refused; q1 and q2 may stand in either order.
  if (p2 < p1) {
    PrintTrace("\rIn _keymap(p1,q1,p2,q2), p2 must be greater than p1. Can't accept _keymap(%ld,%ld,%ld,%ld)",
               static_cast<long>(p1), static_cast<long>(q1), static_cast<long>(p2), static_cast<long>(q2));
    return ABORT;
  }
  // The array groups the p keys before the q keys: _keymap(10,60,20,70) is stored as 10, 20, 60,
  // 70. A caller that passes null gets the checks alone.
  if (keymap != nullptr) {
    keymap[0] = p1;
    keymap[1] = p2;
    keymap[2] = q1;
    keymap[3] = q2;
  }
  return OK;
}

// The argument group of a control (A to H), 0 for an index outside 0..64.
char PerformanceControlGroup(int index) {
  // The cases are positions in the p_PerformanceControl table, so they have to move with its
  // names. A position in range that is not listed falls into group B, which takes no argument.
  switch (index) {
    case 0: case 1: case 5: case 11: case 16: case 19: case 20: case 29: case 30: case 31: case 32:
    case 34: case 35: case 36: case 40: case 41: case 56: case 57: case 59: case 60:
      return 'A';
    case 4: case 43: case 45: case 46: case 47:
      return 'C';
    case 8: case 33:
      return 'D';
    case 14: case 15:
      return 'E';
    case 44: case 58:
      return 'F';
    case 52:
      return 'G';
    case 61:
      return 'H';
    default:
      return index >= 0 && index < kPerformanceControls ? 'B' : 0;
  }
}

}  // namespace

// Returns the index of the control, kNoControl without a message when no name fits, or an error
// code. Controls of groups G and H give their result through keymap or through p_num and p_den,
// and leave *p_value as it was.
int GetPerformanceControl(const char** p, int where, int32_t* p_value, int newscript, int32_t* p_num,
                          int32_t* p_den, int32_t* keymap) {
  int32_t value = 0, num = 0, den = 1;
  // Locals take the place of null pointers, so the cases below may store without testing; keymap
  // is tested in KeymapArgument instead.
  if (p_value == nullptr) p_value = &value;
  if (p_num == nullptr) p_num = &num;
  if (p_den == nullptr) p_den = &den;
  SkipSeparators(p);
  int32_t length = 0;
  // Names beyond kPerformanceControls have no argument group, so they are not searched.
  const int count = MaxPerformanceControl < kPerformanceControls ? MaxPerformanceControl : kPerformanceControls;
  const int index = LongestNameAt(p_PerformanceControl, count, *p, &length);
  if (index < 0) return kNoControl;
  if (where == 1 || where == 4) {
    PrintTrace("\r‘%s should not appear in the left argument of a rule’"_mr, NameOf(index));
    return ABORT;
  }
  const char* s = *p + length;
  const char group = PerformanceControlGroup(index);
  if (group == 'B') {
    if (*s == '(') {
      PrintTrace("\rShould not find ‘(’ after ‘%s’"_mr, NameOf(index));
      return ABORT;
    }
    *p_value = 0;
    *p = s;
    return index;
  }
  // The bracket must follow the name directly; no blanks are skipped here.
  if (*s != '(') {
    Expect('(', NameOf(index), *s);
    return ABORT;
  }
  int r = OK;
  switch (group) {
    case 'A':
      r = RangedArgument(index, &s, where, p_value);
      break;
    case 'C':
      r = TextArgument(index, &s, newscript, p_value);
      break;
    case 'D': {
      if (index == kCtrlPitchbend) {
        int32_t n = 0;
        if (GetArgument(4, &s, nullptr, &n, nullptr, nullptr, nullptr, nullptr) == kArgumentError)
          return FormError(index);
        if (n < -16384 || n > 16383) {
          PrintTrace("\rPitchbender range is -16384..+16383. Can't accept ‘_pitchbend(%ld)’"_mr, static_cast<long>(n));
          return ABORT;
        }
        *p_value = n;
        break;
      }
      int32_t decimals = -1, digits = 0;
      int isk = 0;
      // When isk is set the failure goes up without FormError's message.
      if (GetArgument(5, &s, &decimals, &digits, &isk, nullptr, nullptr, nullptr) == kArgumentError)
        return isk ? ABORT : FormError(index);
      // digits holds the number without its point: -1.5 arrives as -15 with one decimal and gives
      // -150 hundredths of a semitone. A negative count of decimals is taken as none, and 1.255
      // rounds to 126.
      const double hundredths = std::round(digits * 100.0 / std::pow(10.0, decimals > 0 ? decimals : 0));
      if (hundredths < -12800.0 || hundredths > 12700.0) {
        PrintTrace("\rTransposition range is -128..127 semitones. Can't accept ‘_transpose(%.2f)’"_mr,
                   hundredths / 100.0);
        return ABORT;
      }
      *p_value = static_cast<int32_t>(hundredths);
      break;
    }
    case 'E': {
      int32_t sw = 0;
      // Form 3 returns the second argument, the channel, and hands back the first, the switch,
      // through sw.
      const int32_t channel = GetArgument(3, &s, &sw, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (channel == kArgumentError) return FormError(index);
      if (sw < 64 || sw > 95) {
        PrintTrace("\rFirst argument of ‘%s’ is switch number, range 64..95. Can't accept %ld"_mr, NameOf(index),
                   static_cast<long>(sw));
        return ABORT;
      }
      // With both in range the packed value keeps them apart, since sw stays below 128: switch 64
      // on channel 2 is 64 + 256 = 320.
      if (channel < 1 || channel > kChannels) {
        PrintTrace("\rSecond argument of ‘%s’ is channel number, range 1..%ld. Can't accept %ld"_mr, NameOf(index),
                   static_cast<long>(kChannels), static_cast<long>(channel));
        return ABORT;
      }
      *p_value = sw + 128 * channel;
      break;
    }
    case 'F':
      r = PairArgument(index, &s, where, p_value);
      break;
    case 'G':
      r = KeymapArgument(&s, keymap);
      break;
    case 'H': {
      // Form 7 leaves the cursor on the ")", which is tested and passed here.
      if (GetArgument(7, &s, nullptr, nullptr, nullptr, nullptr, p_num, p_den) == kArgumentError || *s != ')')
        return FormError(index);
      ++s;
      if (*p_num <= 0 || *p_den <= 0) {
        PrintTrace("\rArgument in ‘%s’ must be strictly positive"_mr, NameOf(index));
        return ABORT;
      }
      break;
    }
    default:
      return ABORT;
  }
  // Negative codes from the readers go up as they are; another failure becomes ABORT.
  if (r != OK) return r < 0 ? r : ABORT;
  *p = s;
  return index;
}
