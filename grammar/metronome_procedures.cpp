/*
 * Keeps the metronome, held as the ratio Qclock / Pclock in beats a second, in step with the
 * Metronom dialog and the grammar text. ChangeMetronom takes a value from a grammar or item and
 * GetTempo one typed in the dialog; both store it in the globals, then call SetTempo to show it
 * and SetTimeBase. GetTempo also calls SetGrammarTempo, which deletes the pure tempo lines of the
 * grammar and needs Dirty[wMetronom] set while it runs.
 */
#include "grammar/metronome_procedures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_types.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/string_lists.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/grammar_compiler.h"
#include "grammar/procedures.h"
#include "midi/midi_listener.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/macroman.h"
#include "platform/text_engine.h"
#include "timing/performance_engine.h"

namespace {

constexpr int kTempoField = 1;
constexpr int kSmoothRadio = 2;
constexpr int kStriatedRadio = 3;
constexpr double kRatioLimit = 2147483647.;
constexpr int kTickCells = 40;

// Qclock / Pclock = p / (60 q), reduced; when that fails floor(p / 60) / q.
void MetronomeFromRatio(double p, double q, double* p_pclock, double* p_qclock) {
  double qq = 0., pp = 0.;
  // 90 beats a minute gives 90 / 60, so Qclock 3 and Pclock 2. The test of pp keeps a zero out of
  // Pclock, where it would mean no clock.
  if (Simplify(kRatioLimit, p, 60. * q, &qq, &pp) == 1 && pp > 0.) {
    *p_qclock = qq;
    *p_pclock = pp;
  } else {
    *p_qclock = std::floor(p / 60.);
    *p_pclock = q;
  }
}

// The tick cycles follow a new metronome.
void RestartTicks() {
  SetTickParameters(0, kTickCells);
  ResetTickFlag = 1;
}

const char* GramProcedureName(int k) {
  if (p_GramProcedure == nullptr || k < 0 || k >= MaxProc || k >= HandleCount(p_GramProcedure)) return "";
  CStringHandle h = (*p_GramProcedure)[k];
  return h == nullptr ? "" : *h;
}

bool StartsWith(const std::string& s, std::size_t at, const char* word) {
  const std::size_t n = std::strlen(word);
  // A word of no length matches nothing; otherwise a missing metronome name would let a bare
  // "(...)" pass as a tempo call.
  return n > 0 && s.compare(at, n, word) == 0;
}

// A line made of nothing but tempo and nature-of-time calls, such as the compiler
// writes itself ("_mm(60.0000) _striated"): blanks, "_mm(...)", "_striated" and
// "_smooth". A comment, a continuation or anything else makes it the user's line.
bool IsTempoLine(const std::string& s) {
  const char* mm = GramProcedureName(kProcMetronome);
  const char* natures[2] = {GramProcedureName(kProcStriated), GramProcedureName(kProcSmooth)};
  bool seen = false;
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && MySpace(s[i])) ++i;
    if (i >= s.size()) return seen;
    bool matched = false;
    for (const char* name : natures) {
      const std::size_t n = std::strlen(name);
      // A nature name must end at a blank or at the end of the line, so a longer word that begins
      // with it does not match.
      if (StartsWith(s, i, name) && (i + n == s.size() || MySpace(s[i + n]))) {
        i += n;
        matched = true;
        break;
      }
    }
    if (!matched && StartsWith(s, i, mm)) {
      std::size_t k = i + std::strlen(mm);
      while (k < s.size() && MySpace(s[k])) ++k;
      if (k >= s.size() || s[k] != '(') return false;
      const std::size_t close = s.find(')', k);
      // A second "(" before the first ")" disqualifies the line; when there is none, find gives
      // npos, which is not below close.
      if (close == std::string::npos || s.find('(', k + 1) < close) return false;
      i = close + 1;
      matched = true;
    }
    if (!matched) return false;
    seen = true;
  }
}

// The window's raw text from from to to, line ends dropped.
std::string RawLine(int32_t from, int32_t to) {
  std::string s;
  for (int32_t i = from; i < to; ++i) {
    const char c = GetTextChar(wGrammar, i);
    if (c != '\r' && c != '\n') s += c;
  }
  return s;
}

bool BeginsWithNoCase(const char* s, const char* word) {
  for (; *word != '\0'; ++s, ++word)
    if (*s == '\0' || UpperCase(*s) != UpperCase(*word)) return false;
  return true;
}

}  // namespace

ReturnCode ChangeMetronom(int proc, double x) {
  // New values are gathered in locals, so that the comparison after the switch can tell a real
  // change from a repeat.
  double p = Pclock, q = Qclock;
  int nature = Nature_of_time;
  switch (proc) {
    case kProcMetronome: {
      double a = 0., b = 1.;
      MakeRatio(4294967295., x, &a, &b);
      if (a < 0.) {
        char text[kMessageSize];
        std::snprintf(text, sizeof text, "Metronome cannot be set to negative value. ‘%.4f’ not accepted"_mr, x);
        Alert1(text);
        return ABORT;
      }
      if (a == 0.) {
        p = 0.;
        q = 1.;
        break;
      }
      MetronomeFromRatio(a, b, &p, &q);
      break;
    }
    case kProcStriated:
      nature = 1;
      // The alert does not stop the caller: time becomes smooth and the function still ends with
      // OK.
      if (Pclock < 1. && NotFoundMetronom == 0) {
        Alert1("Setting time to ‘striated’ is inconsistent with having no clock"_mr);
        nature = 0;
      }
      break;
    case kProcSmooth:
      nature = 0;
      break;
    default:
      return OK;
  }
  if (p == Pclock && q == Qclock && nature == Nature_of_time) return OK;
  Pclock = p;
  Qclock = q;
  Nature_of_time = nature;
  // Reads the globals just stored, and sets time back to smooth when Pclock is 0.
  SetTempo();
  SetTimeBase();
  ShowWindowInFront(wMetronom);
  RestartTicks();
  UpdateDirty(1, wSettings);
  return OK;
}

ReturnCode SetTempo() {
  if (PedalOrigin != -1) {
    // A pedal travel of 64 doubles or halves the tempo, within 1/20 and 20 times the
    // tempo at its first movement.
    const double a = std::exp((PedalPosition - PedalOrigin) * Ke);
    // Nalpha is the tempo in per cent, cut to a whole number between 5 and 2000. With a = 2 it is
    // 200, and 100 * OldPclock over 200 * OldQclock doubles Qclock / Pclock. Starting from the old
    // values keeps successive pedal movements from multiplying each other.
    Nalpha = a > 20. ? 2000 : a < 0.05 ? 5 : static_cast<int>(100. * a);
    double p = 0., q = 0.;
    if (Simplify(kRatioLimit, 100. * OldPclock, Nalpha * OldQclock, &p, &q) == 1 && q > 0.) {
      Pclock = p;
      Qclock = q;
    }
    Nalpha = 100;
  }
  char text[64];
  if (Pclock == 0.) {
    std::snprintf(text, sizeof text, "[no clock]");
    Nature_of_time = 0;
  } else {
    double p = 0., q = 1.;
    // Qclock 3 and Pclock 2 give 180 / 2, shown as 90.0000. The negated test also catches a q that
    // is not a number.
    if (Simplify(kRatioLimit, 60. * Qclock, Pclock, &p, &q) != 1 || !(q >= 1.)) {
      p = Qclock;
      q = std::floor(Pclock / 60.);
      if (!(q >= 1.)) q = 1.;
    }
    std::snprintf(text, sizeof text, "%.4f", p / q);
  }
  SetField(nullptr, wMetronom, kTempoField, text);
  SwitchOnOff(nullptr, wMetronom, kStriatedRadio, Nature_of_time == 1 ? 1 : 0);
  SwitchOnOff(nullptr, wMetronom, kSmoothRadio, Nature_of_time == 1 ? 0 : 1);
  return 1;
}

ReturnCode GetTempo() {
  if (!Dirty[wMetronom]) return OK;
  const std::string typed = FieldText(nullptr, wMetronom, kTempoField);
  const char* text = typed.c_str();
  // Cleared before the text is examined, so a refused value is not examined again until the mark
  // is set anew.
  Dirty[wMetronom] = 0;
  const double x = Myatof(text, nullptr, nullptr);
  if (x < static_cast<double>(Infneg)) {
    return RefuseValue("Incorrect numerical value");
  }
  if (x < 0.) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "Metronome cannot be set to negative value. ‘%.4f’ not accepted"_mr, x);
    return RefuseValue(message);
  }
  uint32_t p = 0, q = 1;
  // The ratio is taken from the typed text, not from x, which serves only for the two refusals.
  if (FloatToNiceRatio(text, &p, &q) == 0) return 0;
  const double oldP = Pclock, oldQ = Qclock;
  if (p == 0) {
    Pclock = 0.;
    Qclock = 1.;
  } else {
    MetronomeFromRatio(p, q, &Pclock, &Qclock);
  }
  if (Pclock != oldP || Qclock != oldQ) RestartTicks();
  SetTempo();
  SetTimeBase();
  // SetGrammarTempo does nothing unless the mark is set, so it is raised for that call alone.
  Dirty[wMetronom] = 1;
  SetGrammarTempo();
  Dirty[wMetronom] = 0;
  return OK;
}

ReturnCode SetGrammarTempo() {
  if (IsEmpty(wGrammar) || !Dirty[wMetronom] || TEH[wGrammar] == nullptr) return OK;
  const char* names[3] = {GramProcedureName(kProcMetronome), GramProcedureName(kProcStriated),
                          GramProcedureName(kProcSmooth)};
  int32_t end = GetTextLength(wGrammar);
  int32_t pos = 0, skipped = 0;
  bool inTimePatterns = false;
  CStringHandle line = nullptr;
  for (;;) {
    const int32_t start = pos;
    if (ReadLine(YES, wGrammar, &pos, end, &line, &skipped) != 1) break;
    const char* s = *line;
    if (s[0] == '\0') continue;
    // Everything up to a line beginning with "--" belongs to the time patterns, even a line that
    // looks like a tempo call or a label.
    if (inTimePatterns) {
      if (std::strncmp(s, "--", 2) == 0) inTimePatterns = false;
      continue;
    }
    if (FindMatchingFileNamePrefix(s) >= 0) continue;
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0 || BeginsWithNoCase(s, "gram#")) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0) {
      inTimePatterns = true;
      continue;
    }
    bool named = false;
    for (const char* name : names)
      if (name[0] != '\0' && std::strstr(s, name) != nullptr) named = true;
    // A rule or a line of other procedures that merely names the tempo stays. The
    // tempo and the nature of time may stand on two lines: both go.
    if (!named || !IsTempoLine(RawLine(start, pos))) continue;
    SetSelect(start, pos, TEH[wGrammar]);
    TEH[wGrammar]->Delete();
    // Like the compiler's own rewrites of the text, this is no edit of the document.
    CompiledGr = 0;
    // The text after the line has moved up: deleting 40 to 60 lowers end by 20, and reading goes
    // on at 40.
    end -= pos - start;
    pos = start;
  }
  // Each way out of the loop comes here, so the line handle is freed once.
  MyDisposeHandle(&line);
  return OK;
}
