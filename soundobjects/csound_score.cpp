#include "soundobjects/csound_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/default_performance_values.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/numbers.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/prototype_store.h"
#include "timing/continuous_control.h"
#include "timing/key_transforms.h"

namespace {

constexpr double kPitchbendCentre = 8191.5;
constexpr int32_t kMostArguments = 10000;   // an instrument claiming more is taken as damaged

int Failed(const char* why) {
  if (Beta) {
    std::string text = std::string("Err. CscoreWrite(). ") + why;
    Alert1(text.c_str());
  }
  return ABORT;
}

// A fraction of a streak close enough to 0..1 to be read in its table.
bool Within(double alpha) { return alpha > -0.01 && alpha < 1.01; }

// The arguments of one control of an instrument, in the order the statement fills them.
struct ControlArgs {
  int control;
  Hdl<int32_t>* start;
  Hdl<int32_t>* end;
  int32_t CsoundInstrument::*table;
};
const ControlArgs kDialogOrder[] = {
    {IPITCHBEND, &p_CsPitchBendStartIndex, &p_CsPitchBendEndIndex, &CsoundInstrument::pitchbendtable},
    {IVOLUME, &p_CsVolumeStartIndex, &p_CsVolumeEndIndex, &CsoundInstrument::volumetable},
    {IPRESSURE, &p_CsPressureStartIndex, &p_CsPressureEndIndex, &CsoundInstrument::pressuretable},
    {IMODULATION, &p_CsModulationStartIndex, &p_CsModulationEndIndex, &CsoundInstrument::modulationtable},
    {IPANORAMIC, &p_CsPanoramicStartIndex, &p_CsPanoramicEndIndex, &CsoundInstrument::panoramictable}};

double DefaultValueOf(int control) {
  switch (control) {
    case IPITCHBEND: return kPitchbendCentre;
    case IVOLUME: return DeftVolume;
    case IPANORAMIC: return DeftPanoramic;
    default: return 0.;
  }
}

// Where a parameter stands during the note: its value at the start, and the fractions
// of its streak that the note covers (both -1 when its table can't be read there).
struct Reading {
  double value = 0.;
  double alpha1 = -1., alpha2 = -1.;
};

// The start value of parameter P over the note, or the default when P is not active.
// ABORT for a table that can't be read, and, when strict, for a changing streak
// without duration.
int StartValue(const ParamPerformance* P, double noteStart, double noteEnd, bool strict, double deflt,
               Reading* out) {
  *out = Reading{};
  if (P == nullptr || !P->active) {
    out->value = deflt;
    return OK;
  }
  if (P->mode != 1 && P->dur <= 0) {
    if (strict) return Failed("streak without duration");
    out->value = P->startvalue;
    return OK;
  }
  double a1 = 0., a2 = 0.;
  if (P->mode != 1) {
    a1 = (noteStart - P->starttime) / P->dur;
    a2 = (noteEnd - P->starttime) / P->dur;
  }
  if (!Within(a1) || !Within(a2) || a2 < a1) a1 = a2 = -1.;
  out->alpha1 = a1;
  out->alpha2 = a2;
  if (!Within(a1)) {
    out->value = P->startvalue;
    return OK;
  }
  out->value = GetTableValue(a1, P->imax, P->coords, P->startvalue, P->endvalue);
  return out->value == Infpos ? Failed("bad table") : OK;
}

// The value of P at the end of the note, when it changes during it; else start.
int EndValue(const ParamPerformance* P, const Reading& at, double start, double* out) {
  *out = start;
  if (P == nullptr || !P->active || P->mode != 2 || !Within(at.alpha2)) return OK;
  *out = GetTableValue(at.alpha2, P->imax, P->coords, P->startvalue, P->endvalue);
  return *out == Infpos ? Failed("bad table") : OK;
}

// The statement being made: its kind, its instrument (slot and number) and its arguments
// p0 to pn, n the instrument's iargmax (at least 4).
class Statement {
 public:
  Statement(int kind, int slot, int32_t number)
      : kind(kind), slot(slot), number(number), n_(std::max<int32_t>((*p_CsInstrument)[slot].iargmax, 4)),
        p_(static_cast<std::size_t>(n_) + 1, 0.) {}

  const int kind;
  const int slot;
  const int32_t number;

  // An argument the statement has: 4 up to its last (1 to 3 are its own).
  bool Has(int32_t arg) const { return arg >= 4 && arg <= n_; }
  double& operator[](int32_t arg) { return p_[static_cast<std::size_t>(arg)]; }
  std::span<const double> Arguments() const { return p_; }

  // p2 .. pn: "%.3f", the pitch "%.2f", values too small to tell written as 0; then the
  // note's name when a pitch was written.
  std::string Text(int32_t pitcharg, const char* notename) const {
    std::string line = "i" + std::to_string(number) + " ";
    for (int32_t i = 2; i <= n_; ++i) {
      double v = p_[static_cast<std::size_t>(i)];
      if (std::fabs(v) < 0.0001) v = 0.;
      line += FixedText(v, i == pitcharg ? 2 : 3) + " ";
    }
    if (notename != nullptr) line += std::string("; ") + notename;
    return line;
  }

 private:
  int32_t n_;
  std::vector<double> p_;
};

// The instrument of the event: its slot and the number written as p1.
void ChooseInstrument(int kind, int ins, int chan, int32_t j, int32_t lineinstr, int* slot, int32_t* number) {
  *slot = 0;
  if (Jinstr <= 1) {
    const int32_t index = (*p_CsInstrumentIndex)[0];
    *number = index > 0 ? index : 1;
    return;
  }
  int32_t wanted = 0;
  if (kind == kScoreLine) {
    const int32_t forced = (*p_CsoundInstr)[j];
    wanted = forced > 0 ? forced : forced == 0 ? ins : lineinstr;
  } else if (ins > 0) {
    wanted = ins;
  } else if (IsTerminalPrototype(j) && (*p_CsoundAssignedInstr)[j] >= 0) {
    wanted = (*p_CsoundAssignedInstr)[j];
  } else {
    wanted = std::max(WhichCsoundInstrument[chan + 1], 0);
  }
  if (wanted != 0)
    for (int s = 0; s < Jinstr; ++s)
      if ((*p_CsInstrumentIndex)[s] == wanted) {
        *slot = s;
        *number = wanted;
        return;
      }
  *number = 1;
}

// The pitch argument's value of a score line as a key and a fraction, in the instrument's format.
bool ReadPitch(double v, char format, int* key, double* fraction) {
  double k;
  if (format == OPPC) {
    const double octave = std::floor(v + 0.000001);
    k = MyInt(100. * (v - octave)) + 12. * (octave - 3.);
  } else if (format == OPD) {
    k = 12. * (v - 3.);
  } else {
    if (!(v > 0.)) return false;
    k = 12. * std::log2(v / A4freq) + C4key + 9;
  }
  if (!(k > -1. && k < 128.)) return false;
  *key = MyInt(k);
  *fraction = k - *key;
  return *key >= 0 && *key <= 127;
}

double PitchValue(int key, double fraction, double cents, char format) {
  if (format == OPPC) {
    const int c = key % 12;
    return (key - c) / 12 + 3 + c / 100.;
  }
  if (format == OPD) return (key + fraction) / 12. + 3.;
  return A4freq * std::pow(2., (key + fraction - (C4key + 9)) / 12.) * std::pow(2., cents / 1200.);
}

// Writes one line of the score, and shows it.
int Emit(const std::string& line) {
  if (ConvertMIDItoCsound) {
    PleaseWait();
    Println(wPrototypes7, line.c_str());
    return OK;
  }
  if (WriteCsoundScoreLine(line.c_str()) != OK) return Failed("can't write to the score");
  if (CsoundTrace) Println(wTrace, line.c_str());
  else if (ShowMessages) ShowMessage(0, wMessage, line.c_str());
  else PleaseWait();
  return OK;
}

// The parameters a statement reads, and how many of them there are.
struct Params {
  Hdl<ParamPerformance> h = nullptr;
  int32_t count = 0;
  const ParamPerformance* At(int32_t i) const { return h != nullptr && i >= 0 && i < count ? &(*h)[i] : nullptr; }
};

// The arguments of one parameter of the instrument and how it is written.
struct ParamArgs {
  int32_t start, end, table;   // its arguments
  int control;                 // 0..4, or the parameter index of an additional parameter
  int ip;                      // the additional parameter's place in the list, -1 for a control
  double deflt;                // its value when the performance gives none
  bool strict;                 // a changing streak without duration is a fault
  bool mapped;                 // the value goes through the instrument's mapping
};

// The start and end values of one parameter, and its function table. A score line's own
// values (already in st) combine with the performance's.
ReturnCode FillParameter(Statement& st, const ParamPerformance* P, const ParamArgs& a, double noteStart, double noteEnd) {
  if (!st.Has(a.start)) return OK;
  const int slot = st.slot;
  const bool line = st.kind == kScoreLine;
  const double ownStart = st[a.start];
  const double ownEnd = st.Has(a.end) ? st[a.end] : ownStart;
  Reading at;
  if (StartValue(P, noteStart, noteEnd, a.strict, a.deflt, &at) != OK) return ABORT;
  int error = 0;
  const auto written = [&](double v, double own) {
    if (line) v = CombineScoreValues(v, 0., 0., own, own, slot, a.control, a.ip);
    return a.mapped ? Remap(v, slot, a.control, &error) : v;
  };
  const double start = written(at.value, ownStart);
  if (error) return ABORT;
  // The table is made while the score line's own start and end values are still there.
  if (P != nullptr && P->active && P->imax > 0 && P->mode == 2 && st.Has(a.table)) {
    const int r = MakeCsoundFunctionTable(line, st.Arguments(), at.alpha1, at.alpha2, P->imax, P->coords, slot,
                                          a.control, a.ip, a.start, a.end);
    if (r == ABORT) return ABORT;
    st[a.table] = r == 1 ? FunctionTable : 0;
  }
  st[a.start] = start;
  if (!st.Has(a.end)) return OK;
  double end = at.value;
  if (EndValue(P, at, at.value, &end) != OK) return ABORT;
  st[a.end] = written(end, ownEnd);
  return error ? ABORT : OK;
}

// Steps common to notes and score lines: the arguments after p3, then the statement.
// For a score line, p holds its own arguments already.
int WriteStatement(Statement& st, const Params& params, const SequencePerformance& sp, int32_t j, int key,
                   double alpha, int attack, int release) {
  const int slot = st.slot;
  const bool line = st.kind == kScoreLine;
  const double bpm = CsoundBeatsPerMs();
  const double noteStart = st[2] / bpm, noteEnd = (st[2] + st[3]) / bpm;
  const CsoundInstrument instrument = (*p_CsInstrument)[slot];

  // Pitch.
  const int32_t pitcharg = (*p_CsPitchIndex)[slot];
  const char format = (*p_CsPitchFormat)[slot];
  char notename[kNoteTextSize];
  bool pitched = false;
  if (st.Has(pitcharg)) {
    double fraction = 0.;
    if (line) {
      if (!ReadPitch(st[pitcharg], format, &key, &fraction)) return Failed("key out of range");
      if (IsTerminalPrototype(j)) {
        if ((*p_OkTransp)[j] && sp.transposefirst) TransposeKey(&key, sp.transposition);
        if ((*p_OkMap)[j]) key = ExpandKey(key, sp.xpandkey, sp.xpandval);
        if ((*p_OkTransp)[j] && !sp.transposefirst) TransposeKey(&key, sp.transposition);
      }
    }
    double cents = 0.;
    const ParamPerformance* bend = params.At(IPITCHBEND);
    if (!st.Has((*p_CsPitchBendStartIndex)[slot]) && bend != nullptr && bend->active &&
        instrument.pitchbendrange > 0.) {
      Reading at;
      if (StartValue(bend, noteStart, noteEnd, true, kPitchbendCentre, &at) != OK) return ABORT;
      cents = (at.value - kPitchbendCentre) * instrument.pitchbendrange / kPitchbendCentre;
    }
    st[pitcharg] = PitchValue(key, fraction, cents, format);
    PrintNote(key, 0, -1, notename);
    pitched = true;
  }

  // The five controls in dialog order, mapped to the instrument's scale; then the
  // additional parameters, which are not.
  for (const ControlArgs& c : kDialogOrder) {
    const ParamArgs args{(**c.start)[slot], (**c.end)[slot], instrument.*c.table, c.control, -1,
                         DefaultValueOf(c.control), c.control == IPITCHBEND, true};
    if (FillParameter(st, params.At(c.control), args, noteStart, noteEnd) != OK) return ABORT;
  }
  if (instrument.paramlist != nullptr && instrument.ipmax > 0 && params.count > 0) {
    const int32_t n = std::min(instrument.ipmax, HandleCount(instrument.paramlist));
    for (int32_t ip = 0; ip < n; ++ip) {
      const CsoundParameter par = (*(*p_CsInstrument)[slot].paramlist)[ip];
      if (par.nameindex < 0 || par.nameindex >= params.count) continue;
      const ParamArgs args{par.startindex, par.endindex, par.table, par.nameindex, ip, par.defaultvalue, false, false};
      if (FillParameter(st, params.At(par.nameindex), args, noteStart, noteEnd) != OK) return ABORT;
    }
  }

  // Velocities and dilation ratio.
  if (!line) {
    if (st.Has((*p_CsAttackVelocityIndex)[slot])) st[(*p_CsAttackVelocityIndex)[slot]] = attack;
    if (st.Has((*p_CsReleaseVelocityIndex)[slot])) st[(*p_CsReleaseVelocityIndex)[slot]] = release;
  }
  if (st.Has((*p_CsDilationRatioIndex)[slot])) st[(*p_CsDilationRatioIndex)[slot]] = alpha;

  return Emit(st.Text(pitcharg, pitched ? notename : nullptr));
}

// The key's copy of the line's parameters, taken when its note starts.
ReturnCode CopyParams(SequencePerformance& sp, int key) {
  MyDisposeHandle(&sp.keyparams[key]);
  const int32_t count = sp.params != nullptr ? std::min(sp.numberparams, HandleCount(sp.params)) : 0;
  if (count <= 0) return OK;
  Hdl<ParamPerformance> copy = GiveSpaceFor<ParamPerformance>(count);
  if (copy == nullptr) return ABORT;
  std::copy(*sp.params, *sp.params + count, *copy);
  sp.keyparams[key] = copy;
  return OK;
}

void StartNote(SequencePerformance& sp, int key, double beats, int velocity, double alpha) {
  sp.starttime[key] = beats;
  sp.velocity[key] = velocity;
  sp.alpha[key] = static_cast<float>(alpha);
}

// Writes the note sounding on key as ending at date, then frees its copy of the parameters.
int EndNote(Hdl<SequencePerformance> h, int key, int32_t date, int velocity, int slot, int32_t number, int32_t j) {
  SequencePerformance& sp = **h;
  Statement st(kNoteEnd, slot, number);
  st[2] = sp.starttime[key];
  st[3] = date * CsoundBeatsPerMs() - st[2];
  Params params;
  params.h = sp.keyparams[key];
  params.count = params.h != nullptr ? HandleCount(params.h) : 0;
  const int r = WriteStatement(st, params, sp, j, key, sp.alpha[key], sp.velocity[key], velocity);
  MyDisposeHandle(&sp.keyparams[key]);
  return r;
}

}  // namespace

double CsoundBeatsPerMs() { return Pclock > 0. ? Qclock / Pclock / 1000. : 0.001; }

int CscoreWrite(int strikeagain, int kind, double alpha, int32_t date, int iline, int key, int velocity, int chan,
                int ins, int32_t j, int nseq, Hdl<Hdl<SequencePerformance>> perf) {
  if (kind != kNoteEnd && kind != kNoteStart && kind != kScoreLine) return Failed("bad kind");
  if (perf == nullptr || nseq < 0 || nseq >= HandleCount(perf) || (*perf)[nseq] == nullptr)
    return Failed("bad sequence");
  if (!IsInstrumentSlot(0)) return Failed("no instrument");
  if (chan < 0 || chan > 15) chan = 0;
  const Hdl<SequencePerformance> h = (*perf)[nseq];
  const double bpm = CsoundBeatsPerMs();

  if (kind == kScoreLine) {
    if (!IsTerminalPrototype(j) || iline < 0 || iline >= UsableCsoundSize(j)) return Failed("bad score line");
    const CsoundScoreLine scoreline = (*(*pp_CsoundScore)[j])[iline];
    int slot;
    int32_t number;
    ChooseInstrument(kind, ins, chan, j, scoreline.instr, &slot, &number);
    if ((*p_CsInstrument)[slot].iargmax > kMostArguments) return Failed("too many arguments");
    Statement st(kind, slot, number);
    st[2] = date * bpm;
    st[3] = alpha * scoreline.duration * bpm;
    const int32_t given = scoreline.h_param != nullptr
                              ? std::min(scoreline.nbparameters, HandleCount(scoreline.h_param))
                              : 0;
    for (int32_t i = 0; i < given && st.Has(4 + i); ++i) st[4 + i] = (*scoreline.h_param)[i];
    Params params;
    params.h = (*h)->params;
    params.count = params.h != nullptr ? std::min((*h)->numberparams, HandleCount(params.h)) : 0;
    return WriteStatement(st, params, **h, j, 0, alpha, 0, 0);
  }

  if (key < 0 || key >= kKeys) return Failed("bad key");
  int slot;
  int32_t number;
  ChooseInstrument(kind, ins, chan, j, 0, &slot, &number);
  if ((*p_CsInstrument)[slot].iargmax > kMostArguments) return Failed("too many arguments");
  if (kind == kNoteStart) {
    if ((*h)->level[key] > 0) {
      if (!strikeagain) {
        ++(*h)->level[key];
        return OK;
      }
      const int r = EndNote(h, key, date, velocity, slot, number, j);
      if (r != OK) return r;
    }
    ++(*h)->level[key];
    StartNote(**h, key, date * bpm, velocity, alpha);
    return CopyParams(**h, key);
  }
  if ((*h)->level[key] < 1) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Csound score: a NoteOff on key %d found no sounding note; it was skipped\r", key);
    Print(wTrace, text);
    return OK;
  }
  if (--(*h)->level[key] > 0) return OK;
  return EndNote(h, key, date, velocity, slot, number, j);
}

int MakeCsoundFunctionTable(int combine, std::span<const double> scorearg, double alpha1, double alpha2,
                            int32_t imax, Hdl<Coordinates> coords, int j, int control, int ip, int startarg,
                            int endarg) {
  if (scorearg.size() < 3) return 0;
  if (alpha1 < 0. || alpha2 > 1. || alpha2 <= alpha1) return 0;
  CutTable cut;
  const int r = GetPartOfTable(&cut, alpha1, alpha2, imax, coords);
  if (r == -4) return ABORT;
  if (r != 1) return 0;
  const int32_t n = cut.n;
  const double span = (*cut.points)[n - 1].x;
  if (!(span > 0.)) {
    ReleaseCut(&cut);
    return 0;
  }
  int64_t size = 256;
  while (size < span) size *= 2;
  const double scale = static_cast<double>(size) / span;
  const auto valid = [&](int arg) { return arg >= 1 && static_cast<std::size_t>(arg) < scorearg.size(); };
  const bool combined = combine && valid(startarg) && valid(endarg);
  // The value of point i, as the instrument reads it.
  const auto value = [&](int32_t i, int* error) {
    double v = (*cut.points)[i].value;
    if (combined)
      v = CombineScoreValues(v, (*cut.points)[i].x, span, scorearg[static_cast<std::size_t>(startarg)],
                             scorearg[static_cast<std::size_t>(endarg)], j, control, ip);
    return Remap(v, j, control, error);
  };
  int error = 0;
  const double first = value(0, &error);
  if (error) {
    ReleaseCut(&cut);
    return ABORT;
  }
  ++FunctionTable;
  std::string line = "f" + std::to_string(FunctionTable) + " " + FixedText(scorearg[2], 3) + " " +
                     std::to_string(size) + " -" + std::to_string(GetGENtype(j, ip, control)) + " " +
                     FixedText(first, 3);
  int64_t used = 0;
  for (int32_t i = 1; i < n; ++i) {
    int64_t segment = i == n - 1 ? size - used : MyInt(((*cut.points)[i].x - (*cut.points)[i - 1].x) * scale);
    segment = std::clamp<int64_t>(segment, 0, size - used);
    used += segment;
    const double v = value(i, &error);
    if (error) {
      ReleaseCut(&cut);
      return ABORT;
    }
    line += " " + std::to_string(segment) + " " + FixedText(v, 3);
  }
  ReleaseCut(&cut);
  if (CsoundTrace) Println(wTrace, line.c_str());
  else if (ShowMessages) ShowMessage(0, wMessage, line.c_str());
  return WriteCsoundScoreLine(line.c_str()) == OK ? 1 : Failed("can't write to the score");
}
