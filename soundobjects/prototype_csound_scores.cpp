#include "soundobjects/prototype_csound_scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr std::size_t kLongestField = 200;   // characters of one number of a score line
constexpr int kForcedInstrumentField = 15;   // of page 8

// The text of slot j, bounded by its block; empty when there is none.
std::string ScoreText(int32_t j) {
  const CStringHandle text = (*pp_CsoundScoreText)[j];
  if (text == nullptr) return {};
  return std::string(*text, strnlen(*text, static_cast<std::size_t>(MyGetHandleSize(text))));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and line ends alone count as no score. A text made only of comments does count: it is
// compiled and yields no lines.
bool HasScoreText(int32_t j) {
  for (const char c : ScoreText(j))
    if (!IsBlank(c) && c != '\r' && c != '\n') return true;
  return false;
}

// A score error: the alert, and the command that compiled fails with it. 0.
int ScoreError(const std::string& text) {
  // The result is 0 so that a caller can report an error and leave in one statement.
  Alert1(text.c_str());
  TellFailure(text.c_str());
  return 0;
}

// The argument's type picks the overload and must suit the format: a %f conversion here, %ld in
// the two below.
std::string Format(const char* format, double x) {
  char s[kMessageSize];
  std::snprintf(s, sizeof s, format, x);
  return s;
}
std::string Format(const char* format, long a) {
  char s[kMessageSize];
  std::snprintf(s, sizeof s, format, a);
  return s;
}
std::string Format(const char* format, long a, long b) {
  char s[kMessageSize];
  std::snprintf(s, sizeof s, format, a, b);
  return s;
}

// The instrument slot of number instr: the slot that carries it, or the only slot
// when it carries no number (the default instrument); -1 none.
int SlotOf(int32_t instr) {
  // A single unnumbered instrument takes any number, so both "i1" and "i7" lead to slot 0.
  if (Jinstr == 1 && IsInstrumentSlot(0) && (*p_CsInstrumentIndex)[0] < 1) return 0;
  // When two slots carry the same number, the lower one is used.
  for (int s = 0; s < Jinstr; ++s)
    if (IsInstrumentSlot(s) && (*p_CsInstrumentIndex)[s] == instr) return s;
  return -1;
}

// The five controls, in the order their arguments are mapped: the argument arrays
// (dialog order), the mapping (control-index order) and the value of no control.
struct ControlArgs {
  // Pointers to the global handles rather than the handles themselves, so the constant table
  // follows a handle that is allocated or replaced later.
  Hdl<int32_t>* start;
  Hdl<int32_t>* end;
  int control;
};
const ControlArgs kControls[] = {
    {&p_CsPitchBendStartIndex, &p_CsPitchBendEndIndex, IPITCHBEND},
    {&p_CsVolumeStartIndex, &p_CsVolumeEndIndex, IVOLUME},
    {&p_CsPressureStartIndex, &p_CsPressureEndIndex, IPRESSURE},
    {&p_CsModulationStartIndex, &p_CsModulationEndIndex, IMODULATION},
    {&p_CsPanoramicStartIndex, &p_CsPanoramicEndIndex, IPANORAMIC},
};

// Pressure and modulation fall to the default, 0.
double NoControlValue(int control) {
  switch (control) {
    case IPITCHBEND: return 8191.5;
    case IVOLUME: return DeftVolume;
    case IPANORAMIC: return DeftPanoramic;
    default: return 0.;
  }
}

// The arrays may be absent or shorter than the slot number, so both are checked before reading.
bool IsArgumentOf(const ControlArgs& c, int slot, int32_t argument) {
  return (**c.start != nullptr && slot < HandleCount(*c.start) && (**c.start)[slot] == argument) ||
         (**c.end != nullptr && slot < HandleCount(*c.end) && (**c.end)[slot] == argument);
}

// The arguments of slot from p4 on as no field gives them.
std::vector<double> DefaultArguments(int slot, int32_t n) {
  // Argument p4 sits at index 0. With n = 2 the vector holds p4 and p5.
  std::vector<double> args(static_cast<std::size_t>(n), 0.);
  for (int32_t a = 4; a < 4 + n; ++a)
    for (const ControlArgs& c : kControls)
      if (IsArgumentOf(c, slot, a)) args[static_cast<std::size_t>(a - 4)] = NoControlValue(c.control);
  // Applied after the controls, so a parameter's own default replaces a control's neutral value on
  // the same argument.
  const CsoundInstrument& in = (*p_CsInstrument)[slot];
  // Bounded by the block as well as by ipmax, so a list shorter than ipmax is not read past its
  // end.
  const int32_t params = in.paramlist != nullptr ? std::min(in.ipmax, HandleCount(in.paramlist)) : 0;
  for (int32_t ip = 0; ip < params; ++ip) {
    const CsoundParameter& p = (*in.paramlist)[ip];
    for (const int32_t index : {p.startindex, p.endindex}) {
      // A negative index means that the parameter has no argument at this end.
      if (index < 0) continue;
      if (index < 4 || index >= 4 + n) {
        // An index outside p4..p(3+n) is skipped in any case, since it would write outside args.
        // Only the alert depends on Beta.
        if (Beta) Alert1("Err. CompileObjectScore(). index < 4 || index >= maxparam");
        continue;
      }
      args[static_cast<std::size_t>(index - 4)] = p.defaultvalue;
    }
  }
  return args;
}

// A value of argument a of slot through the mappings of the controls it carries:
// back to the MIDI scale (toMIDI) or out to the instrument's. false when a mapping failed.
bool Mapped(int slot, int32_t a, bool toMIDI, double* value) {
  for (const ControlArgs& c : kControls) {
    if (!IsArgumentOf(c, slot, a)) continue;
    const Regression* r = RegressionOf(slot, c.control);
    // A control without a mapping leaves the value as it is.
    if (r == nullptr) continue;
    int error = 0;
    *value = toMIDI ? YtoX(*value, r, &error, slot) : XtoY(*value, r, &error, slot);
    if (error) return false;
  }
  return true;
}

// One line's statement letter and its fields; ok false (told) for a field that is
// no number or too long.
struct Statement {
  char letter = '\0';
  std::vector<double> fields;
  bool ok = true;
};

// The first field may touch the letter, and a semicolon ends the line: "i1 0 2 ;low" gives the
// letter i and the fields 1, 0 and 2. A blank line keeps the letter at '\0' with no fields.
Statement Parse(const std::string& line) {
  Statement st;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size()) return st;
  st.letter = line[i++];
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == ';') break;
    std::size_t e = i;
    while (e < line.size() && !IsBlank(line[e]) && line[e] != ';') ++e;
    const std::string field = line.substr(i, e - i);
    i = e;
    if (field.size() > kLongestField) {
      st.ok = false;
      ScoreError("Can't compile this Csound score: a field is longer than 200 characters");
      return st;
    }
    int32_t num = 0, den = 1;
    const double v = Myatof(field.c_str(), &num, &den);
    // A result below Infneg is taken as the sign that the field could not be read as a number.
    if (v < static_cast<double>(Infneg)) {
      st.ok = false;
      ScoreError("Incorrect Csound score: ‘"_mr + field + "’ is not a number"_mr);
      return st;
    }
    st.fields.push_back(v);
  }
  return st;
}

// Page 8 of the editor in front, its forced instrument selected.
void ShowForcedInstrument() {
  QMActivateWindow(-6, wPrototypes);
  QMActivateWindow(-10, wPrototypes8);
  SelectField(nullptr, wPrototypes8, kForcedInstrumentField, 1);
}

// The records of a compilation, kept until it ends well.
struct Compiled {
  // dates and lines run in parallel: entry i of one belongs to entry i of the other. Until
  // InstallScore takes them over, the h_param blocks belong to this record.
  std::vector<int64_t> dates;
  std::vector<CsoundScoreLine> lines;
  void Free() {
    for (CsoundScoreLine& l : lines) MyDisposeHandle(&l.h_param);
    lines.clear();
    dates.clear();
  }
};

// Compiles one "i" (or "e") statement into c. OK, 0 (a score error), ABORT.
ReturnCode CompileNote(int32_t j, const Statement& st, double tempo, Compiled* c) {
  // The count includes the instrument number, so the least accepted is 3: instrument, start and
  // duration. The caller must pass at least one field, because fields[0] is read before the count
  // is checked.
  const long count = static_cast<long>(st.fields.size());
  const int32_t forced = (*p_CsoundInstr)[j];
  // An instrument forced on page 8 wins over the one in the score. Otherwise the field is clamped
  // before the cast, since converting a double outside the 32-bit range is undefined; 1.7 becomes
  // 1.
  const int32_t instr = forced > 0 ? forced : static_cast<int32_t>(std::clamp(st.fields[0], -2147483647., 2147483647.));
  const int slot = SlotOf(instr);
  const bool numbered = slot >= 0 && (*p_CsInstrumentIndex)[slot] >= 1;
  if (count < 3) {
    ScoreError(numbered ? Format("Csound instrument %ld requires at least 3 arguments whereas the score is supplying %ld ones",
                                 static_cast<long>(instr), count)
                        : Format("Default Csound instrument requires at least 3 arguments whereas the score is "
                                 "supplying %ld ones",
                                 count));
    if (Jinstr <= 1) ScoreError("You probably forgot to create or load a ‘-cs’ instrument file"_mr);
    if (forced > 0) {
      ShowForcedInstrument();
      ScoreError(Format("Perhaps the problem is that this sound-object is instructed to use instrument %ld", static_cast<long>(forced)));
    }
    return 0;
  }
  if (slot < 0) {
    ScoreError(Format("Can't compile Csound score because instrument %ld is not defined. You may modify or load the ‘-cs’ file"_mr,
                      static_cast<long>(instr)));
    if (forced > 0) {
      ShowForcedInstrument();
      ScoreError(Format("Perhaps the problem is that you forced this sound-object to use instrument %ld", static_cast<long>(forced)));
    }
    return 0;
  }
  if (st.fields[2] < 0.)
    return ScoreError("Can't compile Csound score because a negative duration was found.\r(3d argument)");
  if (st.fields[1] < 0.)
    return ScoreError("Can't compile Csound score because a negative start date was found.\r(2d argument)");
  // Beats to milliseconds: a start of 2 at tempo 120 gives 2 * 60000 / 120 = 1000.
  const double start = st.fields[1] * 60000. / tempo;
  // Dates end up in 32-bit delays, so later starts are refused. Written as a negation, the test
  // also refuses a NaN.
  if (!(start <= 2147483647.))
    return ScoreError(Format("Can't compile Csound score: a note starts too late (%.2f beats)", st.fields[1]));
  // The first three arguments are stored apart, so an iargmax of 5 leaves n = 2, for p4 and p5.
  // The floor of 0 covers an instrument that declares fewer than three.
  const int32_t n = std::max<int32_t>((*p_CsInstrument)[slot].iargmax - 3, 0);
  if (count - 3 > n) {
    const std::string text =
        numbered ? Format("Csound instrument %ld accepts %ld arguments but the score is supplying more",
                          static_cast<long>(instr), static_cast<long>((*p_CsInstrument)[slot].iargmax))
                 : Format("Default Csound instrument requires %ld arguments but the score is supplying more",
                          static_cast<long>((*p_CsInstrument)[slot].iargmax));
    ScoreError(text);
    return ABORT;
  }
  // Arguments the line leaves out keep these defaults; the loop below overwrites only the ones
  // supplied.
  std::vector<double> args = DefaultArguments(slot, n);
  // Field f is argument f + 1, since fields count from 0: f = 3 is p4 and goes to args[0].
  for (long f = 3; f < count; ++f) {
    double v = st.fields[static_cast<std::size_t>(f)];
    if (!Mapped(slot, static_cast<int32_t>(f + 1), /*toMIDI=*/true, &v)) return ABORT;
    args[static_cast<std::size_t>(f - 3)] = v;
  }
  // At least one value is requested, so an instrument without extra arguments does not ask for an
  // empty block.
  Hdl<double> h = GiveSpaceFor<double>(std::max<int32_t>(n, 1));
  if (h == nullptr) return ABORT;
  for (int32_t a = 0; a < n; ++a) (*h)[a] = args[static_cast<std::size_t>(a)];
  // No error return follows the allocation, so the block always reaches c, whose Free can release
  // it. The date drops any fraction of a millisecond, while the duration keeps its own.
  c->dates.push_back(static_cast<int64_t>(std::trunc(start)));
  c->lines.push_back(CsoundScoreLine{instr, st.fields[2] * 60000. / tempo, n, h});
  return OK;
}

// The poll of the user between two lines: 1 to go on, else the code that ends.
ReturnCode Poll() {
  // A value of 1 from MyButton pauses the compilation, and resuming gives 1 again. Any other
  // nonzero value is passed on as the reason to stop.
  const int b = MyButton(1);
  if (b == 0) return 1;
  if (b == 1) return InterruptCompileCscore();
  return b;
}

// Compiles text into c: OK, or the code of the error.
ReturnCode CompileText(int32_t j, const std::string& text, Compiled* c, float* tempo) {
  bool ended = false;
  // One beat lasts 1000 ms until a "t" line says otherwise.
  double t = 60.;
  std::size_t pos = 0;
  // A last line without a terminator is still read, and then pos passes the size and ends the
  // loop. "\r\n" produces an extra empty line, which is skipped below.
  while (pos <= text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    const int go = Poll();
    if (go != 1) return go;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first >= line.size()) continue;
    // Comments are skipped before the test on ended, so they may follow the "e" line.
    if (line.compare(first, 2, "//") == 0 || line[first] == ';') continue;
    const char letter = line[first];
    if (ended) return ScoreError("Unwanted events have been found beyond end of score");
    if (letter == 'f') return ScoreError("Opcode 'f' (table definition) is not supported in this version");
    if (letter != 't' && letter != 'i' && letter != 'e') {
      char s[kMessageSize];
      std::snprintf(s, sizeof s, "Csound score line must start with 'i', 'f', 't' or a semi-colon. Can't accept %c",
                    letter);
      return ScoreError(s);
    }
    const Statement st = Parse(line.substr(first));
    if (!st.ok) return 0;
    if (letter == 't') {
      const double a = st.fields.size() > 0 ? st.fields[0] : 0., b = st.fields.size() > 1 ? st.fields[1] : 0.;
      if (a != 0.)
        return ScoreError(Format("QM2 can't compile this Csound score: argument following ‘t’ should be 0. Can't accept %.2f"_mr, a));
      // A missing second argument reads as 0 and is refused here too. This keeps the tempo that
      // CompileNote divides by above zero.
      if (!(b > 0.))
        return ScoreError(Format("Incorrect Csound score: 2nd argument following ‘t’ should be positive. Can't accept %.2f"_mr, b));
      if (st.fields.size() > 2)
        return ScoreError(Format("QM2 can't compile this Csound score: more than %ld arguments following ‘t’"_mr, 2L));
      // Applies to the notes that follow; those already compiled keep their dates. The last tempo
      // is the one handed back.
      t = b;
      continue;
    }
    // An "e" line that carries fields is still compiled as a note below; only the lines after it
    // are refused.
    if (letter == 'e') ended = true;
    if (st.fields.empty()) continue;   // a bare "e"
    const int r = CompileNote(j, st, t, c);
    if (r != OK) return r;
  }
  *tempo = static_cast<float>(t);
  return OK;
}

// The compiled records become j's score lines, sorted by date (a line later than the
// next moves past it), the dates as delays.
ReturnCode InstallScore(int32_t j, Compiled* c) {
  const std::size_t n = c->lines.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Indexes are sorted rather than records, so that dates and lines stay paired. The stable sort
  // keeps notes of equal date in text order: dates 500, 0, 500 give the order 1, 0, 2 and the
  // delays 0, 500, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c->dates[a] < c->dates[b]; });
  // Both blocks are obtained before the old score is released. If either is lacking, both are
  // disposed of and the records stay with c.
  Hdl<CsoundScoreLine> lines = GiveSpaceFor<CsoundScoreLine>(std::max<int64_t>(static_cast<int64_t>(n), 1));
  Hdl<int32_t> dates = GiveSpaceFor<int32_t>(std::max<int64_t>(static_cast<int64_t>(n), 1));
  if (lines == nullptr || dates == nullptr) {
    MyDisposeHandle(&lines);
    MyDisposeHandle(&dates);
    return ABORT;
  }
  int64_t before = 0;
  for (std::size_t i = 0; i < n; ++i) {
    (*lines)[i] = c->lines[order[i]];
    (*dates)[i] = static_cast<int32_t>(c->dates[order[i]] - before);
    before = c->dates[order[i]];
  }
  // The parameter blocks now belong to the new lines. Clearing the list keeps the later call of
  // Free from releasing them.
  c->lines.clear();
  if (ReleaseCsoundScore(j) != OK) return ABORT;
  MyDisposeHandle(&(*pp_CsoundTime)[j]);
  (*pp_CsoundScore)[j] = lines;
  (*pp_CsoundTime)[j] = dates;
  (*p_CsoundSize)[j] = static_cast<int32_t>(n);
  return OK;
}

}  // namespace

// Returns 1 when the score is up to date, was compiled or has no text, 0 for a score error, and
// otherwise the code that stopped it. The caller's lengthening starts at 0 and is handed to
// SetPrototypeDuration.
ReturnCode CompileObjectScore(int32_t j, int* lengthening) {
  int unused = 0;
  if (lengthening == nullptr) lengthening = &unused;
  *lengthening = 0;
  if (j < 2 || j >= Jvok || !IsPrototypeSlot(j)) return 1;
  // For the prototype in the editor, the instrument window is read first so that its current
  // fields count.
  if (j == iProto) {
    const int read = GetDialogValues(wCsoundInstruments);
    if (read != OK) return read;
  }
  // Done before any line is compiled, because CompileNote converts arguments through the
  // instruments' mappings.
  const int fitted = CompileRegressions();
  if (fitted != OK) return fitted;
  if ((*p_CompiledCsoundScore)[j]) return 1;
  // No text means no score: lines, delays and the kind flag go together, and the first page is
  // refreshed if it shows this prototype.
  if (!HasScoreText(j)) {
    if (ReleaseCsoundScore(j) != OK) return ABORT;
    MyDisposeHandle(&(*pp_CsoundTime)[j]);
    (*p_Type)[j] &= ~kCsoundScoreKind;
    if (j == iProto) SetPrototypePage1(j);
    return 1;
  }
  ++CompileOn;
  if (ShowMessages && !LoadOn) ShowMessage(1, wMessage, "Compiling Csound score…"_mr);
  Compiled c;
  float tempo = 60.f;
  int r = CompileText(j, ScoreText(j), &c, &tempo);
  if (r == OK) r = InstallScore(j, &c);
  // Needed on both paths: after a failure it releases the parameter blocks collected so far, and
  // after a success only the dates are left to clear.
  c.Free();
  --CompileOn;
  HideMessageWindow();
  // A failed compilation drops the previous lines as well, so they can't be played against a newer
  // text. The text itself stays, and the cleared flag makes the next call try again.
  if (r != OK) {
    ReleaseCsoundScore(j);
    MyDisposeHandle(&(*pp_CsoundTime)[j]);
    (*p_CompiledCsoundScore)[j] = 0;
    return r;
  }
  (*p_CsoundTempo)[j] = tempo;
  // A text of comments or of a lone "t" line compiles well but gives no lines, and then does not
  // set the kind.
  if ((*p_CsoundSize)[j] > 0) (*p_Type)[j] |= kCsoundScoreKind;
  if (SetPrototypeDuration(j, lengthening) != OK) return ABORT;
  if (!IsTerminalPrototype(iProto) && Jvok > 2) iProto = 2;
  if (j == iProto && (*p_CsoundSize)[j] > 0 && SetPrototype(j) == ABORT) return ABORT;
  (*p_CompiledCsoundScore)[j] = 1;
  return 1;
}

ReturnCode DeCompileObjectScore(int32_t j) {
  if (!IsTerminalPrototype(j)) {
    if (Beta) Alert1("Err. DeCompileObjectScore(). j < 2 || j >= Jvok");
    return 0;
  }
  const int32_t n = UsableCsoundSize(j);
  if (n <= 0) return 1;
  if (CompileRegressions() != OK) return 0;
  const int cleared = ClearWindow(0, wPrototypes7);
  if (cleared != 1) return cleared;
  ++CompileOn;
  if (ShowMessages && !LoadOn) ShowMessage(1, wMessage, "The Csound score of this object is being updated…"_mr);
  // Once CompileOn is raised, each return goes through this, which keeps the count balanced and
  // removes the message.
  const auto end = [](int r) {
    --CompileOn;
    StopWait();
    HideMessageWindow();
    return r;
  };
  // The rebuilt text passes through the editor's window, so j must first become the prototype it
  // shows.
  if (j != iProto) {
    iProto = j;
    SetPrototype(j);
  }
  // The score is written at the tempo it was compiled with, or at 60 when none is stored.
  const double tempo = (*p_CsoundTempo)[j] > 0.f ? (*p_CsoundTempo)[j] : 60.;
  char number[kFloatLineSize];
  WriteFloatToLine(number, tempo);
  std::string text = "t 0 " + std::string(number) + "\r";
  UpdateDirty(1, wPrototypes);
  int64_t date = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int go = Poll();
    if (go != 1) return end(go);
    const CsoundScoreLine line = (*(*pp_CsoundScore)[j])[i];
    // Stored delays add up to the line's date, in 64 bits.
    date += (*(*pp_CsoundTime)[j])[i];
    int slot = SlotOf(line.instr);
    int32_t instr = line.instr;
    // Without a matching instrument, a number above 1 can't be written back, as its mappings are
    // unknown. Numbers up to 1 fall back to slot 0 and are written as "i1".
    if (slot < 0) {
      if (line.instr > 1) {
        Alert1("Can't decompile this Csound score. We need a ‘-cs’ file describing Csound instruments"_mr);
        TellFailure("Can't decompile this Csound score. We need a ‘-cs’ file describing Csound instruments"_mr);
        QMActivateWindow(-10, wCsoundInstruments);
        return end(ABORT);
      }
      slot = 0;
      instr = 1;
    }
    text += "i" + std::to_string(instr) + " ";
    // The inverse of the conversion in CompileNote: 1000 ms at tempo 120 gives 2 beats.
    WriteFloatToLine(number, static_cast<double>(date) * tempo / 60000.);
    text += std::string(number) + " ";
    WriteFloatToLine(number, line.duration * tempo / 60000.);
    text += std::string(number) + " ";
    const int32_t args = line.h_param != nullptr ? std::min(line.nbparameters, HandleCount(line.h_param)) : 0;
    // Stored values are on the MIDI scale and are mapped out to the instrument's. Index 0 is p4.
    for (int32_t a = 0; a < args; ++a) {
      double v = (*line.h_param)[a];
      if (!Mapped(slot, a + 4, /*toMIDI=*/false, &v)) return end(ABORT);
      WriteFloatToLine(number, v);
      text += std::string(number) + " ";
    }
    text += "\r";
  }
  text += "\re\r";
  if (TEH[wPrototypes7] != nullptr) {
    TextInsert(text.data(), static_cast<int32_t>(text.size()), TEH[wPrototypes7]);
    SetSelect(0, 0, TEH[wPrototypes7]);
  }
  // The slot takes its text from the window and is then compiled again, so that the lines match
  // the numbers as written.
  int r = GetCsoundScore(j);
  if (r == OK) {
    (*p_CompiledCsoundScore)[j] = 0;
    int lengthening = 0;
    r = CompileObjectScore(j, &lengthening);
  }
  return end(r);
}

ReturnCode CompileCsoundObjects() {
  if (CompiledCsObjects || !ObjectMode || Jvok < 2) return 1;
  for (int32_t j = 2; j < PrototypeSlots(); ++j) {
    // A slot that has text but not the kind flag is flagged here and compiled like the others.
    if (!((*p_Type)[j] & kCsoundScoreKind)) {
      if (!HasScoreText(j)) continue;
      (*p_Type)[j] |= kCsoundScoreKind;
    }
    int lengthening = 0;
    const int r = CompileObjectScore(j, &lengthening);
    if (r == ABORT) return ABORT;
    // A score error brings the object and its score page to the front, while ABORT above leaves
    // the windows alone.
    if (r != OK) {
      if (IsTerminalPrototype(j)) {
        iProto = j;
        SetPrototype(j);
        SetCsoundScore(j);
        QMActivateWindow(-6, wPrototypes);
        QMActivateWindow(-10, wPrototypes7);
      }
      // The next call starts over, but slots already compiled return early through their own flag.
      CompiledCsObjects = 0;
      return 0;
    }
  }
  CompiledCsObjects = 1;
  StopWait();
  return 1;
}

ReturnCode SetCsoundScore(int32_t j) {
  if (!IsTerminalPrototype(j)) return 1;
  // Kept and put back at the end, so that showing a stored text does not count as an edit of the
  // prototype.
  const int dirty = Dirty[wPrototypes];
  const int r = ClearWindow(0, wPrototypes7);
  if (r != 1) return r;
  const std::string text = ScoreText(j);
  if (!text.empty() && TEH[wPrototypes7] != nullptr) {
    TextInsert(text.data(), static_cast<int32_t>(text.size()), TEH[wPrototypes7]);
    SetSelect(0, 0, TEH[wPrototypes7]);
    TEH[wPrototypes7]->ResetModificationCount();
  }
  Dirty[wPrototypes7] = 0;
  Dirty[wPrototypes] = dirty;
  return 1;
}

// The window must be showing prototype j when this is called, because its text is stored into that
// slot whatever it holds. An unchanged text returns early and keeps the compiled score valid.
ReturnCode GetCsoundScore(int32_t j) {
  if (!IsTerminalPrototype(j)) return 1;
  const std::string before = ScoreText(j);
  std::string text;
  if (!IsEmpty(wPrototypes7)) text = WindowText(wPrototypes7);
  if (text == before) return 1;
  CStringHandle& h = (*pp_CsoundScoreText)[j];
  MyDisposeHandle(&h);
  // An empty window stores no new block, and ScoreText then reads the slot as empty.
  if (!text.empty() && MystrcpyStringToHandle(&h, text.c_str()) != OK) return ABORT;
  // A text that changed is compiled again before it is used.
  (*p_CompiledCsoundScore)[j] = 0;
  CompiledCsObjects = 0;
  return 1;
}

// Waits for the user's choice. Resuming clears EventState and returns 1, which Poll hands on as
// the sign to continue; QUIT is passed through, and any other answer becomes ABORT.
ReturnCode InterruptCompileCscore() {
  Interrupted = 1;
  ShowMessage(1, wMessage, "Cscore compilation has been interrupted. Click ‘Resume’ or ‘Stop’"_mr);
  const int r = WaitForResume();
  if (r == RESUME) {
    EventState = NO;
    return 1;
  }
  return r == QUIT ? QUIT : ABORT;
}
