/*
 * Keeps track of velocity, articulation, transposition, key map and the parameter streaks while
 * the tokens of an item are read. PerformanceControl takes in one control and looks ahead for the
 * value it moves towards; AdvanceControls lets beats go by, and TakeReachedValues writes what has
 * been reached into current. Braces nest: OpenLevelControls saves the state one level up,
 * NextFieldControls brings it back for a further field, and CloseLevelControls restores it and
 * moves it on by the length of the braces. Opens and closes must therefore balance, with
 * MakeFillControls called before them and ReleaseFillControls at the end.
 */
#include "timing/filling_controls.h"

#include <algorithm>
#include <cstdio>

#include "core/constants.h"
#include "core/messages.h"
#include "timing/instance_parameters.h"
#include "timing/item_timing.h"

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

// The whole key range mapped on to itself, in the order p1, p2, q1, q2; IsIdentity is true for it.
constexpr KeyMap kNeutralMap{0, 127, 0, 127};

// A straight line from start to start + change: 60 with a change of 20 over 4 beats has reached 65
// after 1 beat. With beats at 0 or below there is nothing to divide by and start is the answer.
double Reached(const ChangingValue& v) { return v.beats > 0. ? v.start + v.change * v.elapsed / v.beats : v.start; }

// more looks that many beats past the elapsed ones, which lets TakeReachedValues ask for the map
// at the end of an object. Each of the four keys moves on its own line and loses its fraction.
KeyMap ReachedMap(const ChangingMap& m, double more) {
  int32_t k[4];
  for (int i = 0; i < 4; ++i)
    k[i] = static_cast<int32_t>(m.beats > 0. ? m.start[i] + m.change[i] * (m.elapsed + more) / m.beats : m.start[i]);
  return KeyMap{k[0], k[1], k[2], k[3]};
}

// With a change of 0, Reached returns value however far elapsed has run, so steady and changing
// values can be advanced alike.
ChangingValue Steady(double value) { return ChangingValue{value, 0., 0., 1.}; }

ChangingMap SteadyMap(const KeyMap& map) {
  return ChangingMap{{static_cast<double>(map.p1), static_cast<double>(map.p2), static_cast<double>(map.q1),
                      static_cast<double>(map.q2)},
                     {0., 0., 0., 0.},
                     0.,
                     1.};
}

bool IsIdentity(const KeyMap& m) { return m.p1 == m.q1 && m.p2 == m.q2; }

// The negated test sends a NaN to the lowest value too. In range, the fraction is cut towards 0:
// -2.7 gives -2.
int16_t Short(double x) {
  if (!(x >= -32768.)) return -32768;
  if (x > 32767.) return 32767;
  return static_cast<int16_t>(x);
}

// Converting a double that an int32 can't hold is undefined in C++, so both ends are caught first;
// a NaN goes with the low end, to Infneg.
int32_t Int(double x) {
  if (!(x >= -2147483648.)) return Infneg;
  if (x >= 2147483647.) return Infpos;
  return static_cast<int32_t>(x);
}

// An index outside the table gives 1, which leaves a product unchanged when it is used as an
// expansion factor.
double NumberConstant(int32_t index) {
  if (p_NumberConstant == nullptr || index < 0 || index >= HandleCount(p_NumberConstant)) return 1.;
  return (*p_NumberConstant)[index];
}

int32_t NumberConstants() {
  return p_NumberConstant == nullptr ? 0 : std::min<int32_t>(HandleCount(p_NumberConstant), kMaxConstants);
}

ContParameters& Level(FillControls* fc) { return (*fc->contparameters)[fc->level]; }

// Looks in the table of the current level only, so the result depends on fc->level. Callers must
// be ready for null.
ContParameterStreak* SlotOf(FillControls* fc, int slot) {
  ContParameters& t = Level(fc);
  if (t.values == nullptr || slot < 0 || slot >= t.number || slot >= HandleCount(t.values)) return nullptr;
  return &(*t.values)[slot];
}

int Slots(FillControls* fc) {
  const ContParameters& t = Level(fc);
  return t.values == nullptr ? 0 : std::min(t.number, HandleCount(t.values));
}

// With -1 in place of a token code, it is the slot that names what to look for. The end value and
// the beats are received and dropped here, whereas LookAheadValue builds its streak from them.
ReturnCode LookAhead(FillControls* fc, int slot, TokenArray item, int32_t position) {
  double endvalue = 0., maxbeats = 0.;
  return SetVariation(-1, fc->saved, &fc->current, fc->contparameters, fc->level, slot, position, item, fc->speed,
                      fc->scale, &endvalue, nullptr, &maxbeats, fc->paramvalues) == ABORT
             ? ABORT
             : 1;
}

// Velocity, articulation or transposition (code) from value at the token at position:
// its streak up to the next value of the field, unless its mode keeps it fixed.
ReturnCode LookAheadValue(FillControls* fc, int32_t code, TokenArray item, int32_t position, double value, int mode,
                   ChangingValue* v) {
  double endvalue = 0., maxbeats = 0.;
  KeyMap endmap{};
  // The streak holds a difference, not the end value: from 64 to 80 over 4 beats is stored as
  // start 64, change 16, beats 4. When no beats lie ahead the value is steady whatever the mode.
  if (SetVariation(code, fc->saved, &fc->current, fc->contparameters, fc->level, 0, position, item, fc->speed,
                   fc->scale, &endvalue, &endmap, &maxbeats, fc->paramvalues) == ABORT)
    return ABORT;
  *v = (mode == 1 || maxbeats <= 0.) ? Steady(value) : ChangingValue{value, endvalue - value, 0., maxbeats};
  return 1;
}

// The key map from map0 at the token at position: up to the next map of the field,
// or fixed (a map written as the identity then maps nothing).
ReturnCode LookAheadMap(FillControls* fc, TokenArray item, int32_t position, bool written) {
  double endvalue = 0., maxbeats = 0.;
  KeyMap endmap{};
  if (SetVariation(T37, fc->saved, &fc->current, fc->contparameters, fc->level, 0, position, item, fc->speed,
                   fc->scale, &endvalue, &endmap, &maxbeats, fc->paramvalues) == ABORT)
    return ABORT;
  CurrentParameters& c = fc->current;
  if (c.mapmode == 1 || maxbeats <= 0.) {
    // Only a map written in the item is replaced by the neutral one; a map merely reached on the
    // way keeps its keys.
    if (written && IsIdentity(c.map0)) {
      c.mapmode = 0;
      c.map0 = kNeutralMap;
    }
    fc->map = SteadyMap(c.map0);
    return 1;
  }
  // An identity map is kept as it is here, since it is the point the change starts from. SteadyMap
  // also sets elapsed back to 0; change and beats are then overwritten.
  fc->map = SteadyMap(c.map0);
  const int32_t to[4] = {endmap.p1, endmap.p2, endmap.q1, endmap.q2};
  for (int i = 0; i < 4; ++i) fc->map.change[i] = to[i] - fc->map.start[i];
  fc->map.beats = maxbeats;
  return 1;
}

// Slot fixed at the value it has reached.
void FixSlot(FillControls* fc, int slot) {
  // Comes first because current is frozen into start and end just below.
  UpdateParameter(slot, fc->contparameters, fc->level, 0.);
  ContParameterStreak* s = SlotOf(fc, slot);
  if (s == nullptr) return;
  s->start = s->end = s->current;
  s->ibeats = 0.f;
  s->maxbeats = 1.f;
  s->delta = 0.f;
  s->mode = 1;
}

// Slot changing from the value it has reached, in mode.
ReturnCode ChangeSlot(FillControls* fc, int slot, int mode, TokenArray item, int32_t position) {
  UpdateParameter(slot, fc->contparameters, fc->level, 0.);
  ContParameterStreak* s = SlotOf(fc, slot);
  // A slot that this level doesn't hold is no error: the control has no effect and reading goes
  // on.
  if (s == nullptr) return 1;
  s->mode = static_cast<int16_t>(mode);
  return LookAhead(fc, slot, item, position);
}

void FreeList(Hdl<SpecNode> node) {
  while (node != nullptr) {
    // Read before the node is disposed of, as the link is stored inside the node.
    Hdl<SpecNode> next = (*node)->next;
    MyDisposeHandle(&node);
    node = next;
  }
}

void FreeLists(Hdl<Hdl<SpecNode>>* p_lists) {
  // A table that was never made is passed over, so a structure only partly built can be released
  // too.
  if (*p_lists == nullptr) return;
  for (int32_t i = 0; i < HandleCount(*p_lists); ++i) FreeList((**p_lists)[i]);
  MyDisposeHandle(p_lists);
}

ReturnCode AppendNode(Hdl<Hdl<SpecNode>> lists, int32_t nseq, int32_t value) {
  // A value for a line outside the table is dropped and still returns 1; only a failed allocation
  // gives ABORT. New nodes go to the end, which keeps the order in which the values were read.
  if (lists == nullptr || nseq < 0 || nseq >= HandleCount(lists)) return 1;
  Hdl<SpecNode> node = GiveSpaceFor<SpecNode>(1);
  if (node == nullptr) return ABORT;
  **node = SpecNode{value, nullptr};
  Hdl<SpecNode>* p = &(*lists)[nseq];
  while (*p != nullptr) p = &(**p)->next;
  *p = node;
  return 1;
}

// Entries start as T{}, so the lists begin as null, which AppendNode and FreeList take as the end
// of a list.
template <class T>
Hdl<T> ZeroTable(int64_t n) {
  Hdl<T> h = GiveSpaceFor<T>(n);
  if (h != nullptr)
    for (int64_t i = 0; i < n; ++i) (*h)[i] = T{};
  return h;
}

// The codes that start a change come in pairs, one for mode 3 and one for mode 2. In the pairs up
// to 11 and in 19 and 20 the lower code means 3, but in 26 and 27 and in 29 and 30 it means 2, so
// the cases can't share one rule.
ReturnCode ControlT12(FillControls* fc, TokenArray item, int32_t position, int32_t v) {
  CurrentParameters& c = fc->current;
  switch (v) {
    case 0:
    case 1:
      // The value reached so far becomes the start of the new streak; without this the velocity
      // would jump back to where the old streak began.
      c.velocity = Int(Reached(fc->velocity));
      c.velmode = v == 0 ? 3 : 2;
      return LookAheadValue(fc, T11, item, position, c.velocity, c.velmode, &fc->velocity);
    case 2: case 3: return ChangeSlot(fc, IMODULATION, v == 2 ? 3 : 2, item, position);
    case 4: case 5: return ChangeSlot(fc, IPITCHBEND, v == 4 ? 3 : 2, item, position);
    case 6: case 7: return ChangeSlot(fc, IPRESSURE, v == 6 ? 3 : 2, item, position);
    case 8: case 9: return ChangeSlot(fc, IVOLUME, v == 8 ? 3 : 2, item, position);
    case 19: case 20: return ChangeSlot(fc, IPANORAMIC, v == 19 ? 3 : 2, item, position);
    case 10:
    case 11:
      c.articulation = Int(Reached(fc->articulation));
      c.articulationmode = v == 10 ? 3 : 2;
      return LookAheadValue(fc, T20, item, position, c.articulation, c.articulationmode, &fc->articulation);
    case 12:
      // Stops the change where it stands. The streak is rebuilt from the rounded-down value, so
      // current and the streak agree.
      c.velocity = Int(Reached(fc->velocity));
      c.velmode = 1;
      fc->velocity = Steady(c.velocity);
      return 1;
    case 17:
      c.articulation = Int(Reached(fc->articulation));
      c.articulationmode = 1;
      fc->articulation = Steady(c.articulation);
      return 1;
    case 28:
      c.transposition = static_cast<float>(Reached(fc->transposition));
      c.transposemode = 1;
      fc->transposition = Steady(c.transposition);
      return 1;
    case 13: FixSlot(fc, IMODULATION); return 1;
    case 14: FixSlot(fc, IPITCHBEND); return 1;
    case 15: FixSlot(fc, IPRESSURE); return 1;
    case 16: FixSlot(fc, IVOLUME); return 1;
    case 18: FixSlot(fc, IPANORAMIC); return 1;
    case 25:
      // Freezes the map between its two ends. If that point happens to be the identity, the mode
      // falls back to 0 with the neutral map.
      c.map0 = ReachedMap(fc->map, 0.);
      c.mapmode = 1;
      if (IsIdentity(c.map0)) {
        c.mapmode = 0;
        c.map0 = kNeutralMap;
      }
      fc->map = SteadyMap(c.map0);
      return 1;
    case 26:
    case 27:
      c.map0 = ReachedMap(fc->map, 0.);
      c.mapmode = v == 26 ? 2 : 3;
      return LookAheadMap(fc, item, position, false);
    case 29:
    case 30:
      c.transposition = static_cast<float>(Reached(fc->transposition));
      c.transposemode = v == 29 ? 2 : 3;
      return LookAheadValue(fc, T26, item, position, c.transposition, c.transposemode, &fc->transposition);
    case 23:
      c.seed = -2;
      return 1;
    default:
      return 1;
  }
}

}  // namespace

ReturnCode MakeFillControls(FillControls* fc) {
  *fc = FillControls{};
  // At least one level and one line are made, since record 0 is filled in below whatever the
  // settings say.
  const int32_t levels = std::max<int32_t>(Maxlevel, 1), lines = std::max<int32_t>(Maxconc, 1);
  fc->saved = ZeroTable<CurrentParameters>(levels);
  fc->savedvalues = ZeroTable<SavedValues>(levels);
  fc->contparameters = ZeroTable<ContParameters>(levels);
  fc->savedcont = ZeroTable<ContParameters>(levels);
  fc->paramvalues = ZeroTable<PendingTable>(kParamSlots);
  fc->waitlists = ZeroTable<Hdl<SpecNode>>(lines);
  fc->scriptlists = ZeroTable<Hdl<SpecNode>>(lines);
  bool made = fc->saved != nullptr && fc->savedvalues != nullptr && fc->contparameters != nullptr &&
              fc->savedcont != nullptr && fc->paramvalues != nullptr && fc->waitlists != nullptr &&
              fc->scriptlists != nullptr;
  for (int32_t l = 0; made && l < levels; ++l)
    made = FindParameterIndex(fc->contparameters, l, -1) != ABORT && FindParameterIndex(fc->savedcont, l, -1) != ABORT;
  // A single way out for whichever step failed: what was made is released before ABORT is
  // returned.
  if (!made) {
    ReleaseFillControls(fc);
    return ABORT;
  }
  ResetChannelControls();
  CurrentParameters& c = fc->current;
  c = CurrentParameters{};
  c.velocity = DeftVelocity;
  c.rndvel = 0;
  c.velcontrol = -1;
  c.articulation = 0;
  c.channel = 1;
  c.instrument = 0;
  c.transposition = 0.f;
  c.xpandkey = -1;
  c.xpandval = 0;
  c.rndtime = 0;
  c.seed = -1;
  c.velmode = c.articulationmode = c.transposemode = 1;
  c.mapmode = 0;
  c.transposefirst = 1;
  c.map0 = c.map1 = KeyMap{0, 0, 0, 0};
  (*fc->saved)[0] = c;
  // Level 0 gets saved values as well, because CloseLevelControls reads the record of the level it
  // returns to. Its xpandkey of -1 brings the expansion factor back to 1 outside the braces.
  fc->velocity = Steady(c.velocity);
  fc->articulation = Steady(c.articulation);
  fc->transposition = Steady(c.transposition);
  fc->map = SteadyMap(kNeutralMap);
  (*fc->savedvalues)[0] = SavedValues{fc->velocity, fc->articulation, fc->transposition, fc->map, -1, 0};
  fc->xpandfactor = 1.;
  fc->level = 0;
  fc->speed = fc->scale = 1.;
  return OK;
}

ReturnCode ReleaseFillControls(FillControls* fc) {
  ReleaseStreakTable(&fc->contparameters);
  ReleaseStreakTable(&fc->savedcont);
  ReleasePendingTables(&fc->paramvalues);
  FreeLists(&fc->waitlists);
  FreeLists(&fc->scriptlists);
  MyDisposeHandle(&fc->saved);
  MyDisposeHandle(&fc->savedvalues);
  return OK;
}

// These are tests on ranges, so they hold only while the T constants keep their numeric order. T39
// falls in the last range and is also accepted by IsIgnoredToken, so it matters which of the two a
// caller asks first.
bool IsPerformanceControl(int32_t code) {
  return code == T8 || (code >= T10 && code <= T24) || (code >= T26 && code <= T42);
}

bool IsIgnoredToken(int32_t code) {
  return code == T39 || code == T43 || code == T1 || code == T2 || code == T4 || code == T5 || code == T6 ||
         code < T0 || code > kMaxTokenCode;
}

ReturnCode PerformanceControl(FillControls* fc, TokenArray item, int32_t position, int32_t nseq, int32_t* p_words) {
  *p_words = 2;
  // The word count is set before this test, so the caller can step over a control that is cut off
  // at the end of the item.
  if (item == nullptr || position < 0 || position + 1 >= HandleCount(item)) return 1;
  const int32_t m = (*item)[position], p = (*item)[position + 1];
  CurrentParameters& c = fc->current;
  // A channel outside the tables falls back to entry 0. It is read before the switch, so a T10
  // affects the controls after it, not its own lookup.
  const int ch = (c.channel >= 0 && c.channel <= kControlChannels) ? c.channel : 0;
  switch (m) {
    case T10:
      c.channel = Int(FindValue(T10, p, ch));
      return 1;
    case T11:
      c.velocity = Int(FindValue(T11, p, ch));
      // Above 127, p is more than a plain velocity; its distance from kKFormBase is kept so that
      // the source of the value stays known. Otherwise -1.
      c.velcontrol = p > 127 ? p - kKFormBase : -1;
      return LookAheadValue(fc, T11, item, position, c.velocity, c.velmode, &fc->velocity);
    case T20:
      c.articulation = Int(FindValue(T20, p, ch));
      return LookAheadValue(fc, T20, item, position, c.articulation, c.articulationmode, &fc->articulation);
    case T26: {
      // Transpositions add up through nested braces: -5 written inside braces opened at 12 gives
      // 7. Starting from the saved value means that two in the same field do not add to each
      // other.
      const double saved = (*fc->saved)[fc->level].transposition;
      c.transposition = static_cast<float>(FindValue(T26, p, ch) + saved);
      c.transposefirst = 1;
      return LookAheadValue(fc, T26, item, position, c.transposition, c.transposemode, &fc->transposition);
    }
    case T37: {
      // A map takes two T37 tokens in a row. Without the second, the first is skipped as a control
      // of two words.
      if (position + 3 >= HandleCount(item) || (*item)[position + 2] != T37) return 1;
      *p_words = 4;
      const int32_t a = p, b = (*item)[position + 3];
      if (c.mapmode == 0) c.mapmode = 1;
      // Each word packs a source key and its target: 9276 = 72 * 128 + 60 sends key 60 to key 72.
      // The first word gives p1 and q1, the second p2 and q2.
      c.map0 = KeyMap{a % 128, b % 128, a / 128, b / 128};
      return LookAheadMap(fc, item, position, true);
    }
    case T40: {
      // The centre key is in the low 8 bits and the index of the factor above them: 828 = 3 * 256
      // + 60 means centre 60, constant 3.
      int32_t centre = p % 256, index = p / 256;
      if (p < 0) {
        centre = -1;
        index = 0;
      }
      if (centre < 0) Diagnose("Err. FillPhaseDiagram(). xpandkey < 0");
      if (index < 0 || index >= NumberConstants()) {
        Diagnose("Err. FillPhaseDiagram(). newxpandval < 0 || newxpandval >= maxparam");
        index = 0;
      }
      if (centre == (*fc->savedvalues)[fc->level].xpandkey) {
        // The same centre inside braces: the factors multiply.
        char text[64];
        // A factor of 2 written inside braces that already expand by 1.5 gives the text 3.0000;
        // the index returned for it replaces the one that was read.
        std::snprintf(text, sizeof text, "%.4f", NumberConstant(index) * fc->xpandfactor);
        const int r = FixNumberConstant(text);
        if (r < 0) return ABORT;
        index = r;
      }
      c.xpandkey = Short(centre);
      c.xpandval = Short(index);
      // Whichever of transposition and expansion was read last decides this flag: T26 sets it to
      // 1, an expansion to 0.
      c.transposefirst = 0;
      return 1;
    }
    case T32:
      c.instrument = Int(FindValue(T32, p, ch));
      return 1;
    case T38:
      c.rndvel = p;
      return 1;
    case T41:
      c.rndtime = Short(p);
      return 1;
    case T42:
      c.seed = Short(p);
      return 1;
    // This range and the rates and controller numbers below go straight into the channel tables,
    // not into current, so they outlast the braces they are written in: neither a new field nor a
    // close brings the old ones back.
    case T21: PitchbendRange[ch] = p; return 1;
    case T22: PitchbendRate[ch] = p; return 1;
    case T23: ModulationRate[ch] = p; return 1;
    case T24: PressRate[ch] = p; return 1;
    case T27: VolumeRate[ch] = p; return 1;
    case T30: PanoramicRate[ch] = p; return 1;
    case T28: VolumeControl[ch] = Int(FindValue(T28, p, ch)); return 1;
    case T31: PanoramicControl[ch] = Int(FindValue(T31, p, ch)); return 1;
    case T15: case T19: case T14: case T16: case T29: {
      // Infpos is taken as a failed lookup and ends the filling. Only T19 and T29 hand the raw p
      // on as well; the others pass 0.
      const double x = FindValue(m, p, ch);
      if (x == Infpos) return ABORT;
      return AssignValue(TokenToIndex(m, 0), static_cast<float>(x), (m == T19 || m == T29) ? p : 0, fc->level,
                         fc->saved, &c, fc->contparameters, position, item, fc->speed, fc->scale, fc->paramvalues);
    }
    case T35: {
      // The parameter is in the low 8 bits and its constant above them: 517 = 2 * 256 + 5 gives
      // constant 2 to parameter 5. The constant's index is checked before anything is looked up.
      if (p < 0 || p / 256 >= NumberConstants()) {
        Diagnose("Err FillPhaseDiagram(). paramvalueindex overflow");
        return ABORT;
      }
      const int slot = FindParameterIndex(fc->contparameters, fc->level, p % 256);
      if (slot < 0) return 1;
      const double x = FindValue(T35, p, ch);
      if (x == Infpos) return ABORT;
      return AssignValue(slot, x, 0, fc->level, fc->saved, &c, fc->contparameters, position, item, fc->speed,
                         fc->scale, fc->paramvalues);
    }
    case T33:
    case T34: {
      const int slot = FindParameterIndex(fc->contparameters, fc->level, p);
      if (slot < 0) return 1;
      return ChangeSlot(fc, slot, m == T33 ? 3 : 2, item, position);
    }
    case T36: {
      const int slot = FindParameterIndex(fc->contparameters, fc->level, p);
      if (slot >= 0) FixSlot(fc, slot);
      return 1;
    }
    case T17:
    case T18: {
      // Channels count from 1 in the token: 452 = 3 * 128 + 68 is controller 68 on channel 3, kept
      // at index 2.
      const int32_t controller = p % 128, channel = p / 128 - 1;
      if (controller < 64 || controller > 95) {
        Diagnose("Err. FillPhaseDiagram(). v < 64 || v > 95");
        return ABORT;
      }
      if (channel < 0 || channel > 15) {
        Diagnose("Err. FillPhaseDiagram(). ch < 0 || ch > 15");
        return ABORT;
      }
      // The 32 controllers 64..95 share one 32-bit word per channel: controller 68 is bit 4. The
      // shift is unsigned because controller 95 needs the top bit.
      const int32_t bit = static_cast<int32_t>(1u << (controller - 64));
      if (m == T17) fc->switches[channel] |= bit;
      else fc->switches[channel] &= ~bit;
      // Raised for a switch going off as well as on, and even if the bit already had that state.
      fc->switchchanged = 1;
      return 1;
    }
    case T8:
      return AppendNode(fc->waitlists, nseq, p);
    case T13:
      return AppendNode(fc->scriptlists, nseq, p);
    case T12:
      return ControlT12(fc, item, position, p);
    default:
      return 1;
  }
}

ReturnCode OpenLevelControls(FillControls* fc, TokenArray item, int32_t position) {
  // The streaks are brought up to date before they are copied, so that the new level starts from
  // the values reached at the brace.
  for (int i = 0; i < Slots(fc); ++i) UpdateParameter(i, fc->contparameters, fc->level, 0.);
  const int next = fc->level + 1;
  if (next >= Maxlevel || next >= HandleCount(fc->contparameters)) {
    Diagnose("Err. FillPhaseDiagram(). level >= Maxlevel");
    Alert1("Unexpectedly the phase diagram can't be created. You should send this project to the designers");
    return ABORT;
  }
  // Two copies are needed: one is changed while the first field is read, the other stays untouched
  // for NextFieldControls to start the later fields from.
  if (CopyContinuousParameters(fc->contparameters, fc->level, fc->contparameters, next) == ABORT ||
      CopyContinuousParameters(fc->contparameters, next, fc->savedcont, next) == ABORT)
    return ABORT;
  const CurrentParameters& c = fc->current;
  (*fc->savedvalues)[next] =
      SavedValues{fc->velocity, fc->articulation, fc->transposition, fc->map, c.xpandkey, c.xpandval};
  // The factor in force when the brace opens; an expansion with the same centre inside the braces
  // is multiplied by it.
  fc->xpandfactor = c.xpandkey >= 0 ? NumberConstant(c.xpandval) : 1.;
  (*fc->saved)[next] = c;
  // Raised only after both copies succeeded, so a failure leaves the caller on the level it was
  // on.
  fc->level = next;
  // Inside the braces the next value of a control is searched in the first field.
  for (int i = 0; i < Slots(fc); ++i) {
    const ContParameterStreak* s = SlotOf(fc, i);
    if (s != nullptr && s->active && LookAhead(fc, i, item, position) == ABORT) return ABORT;
  }
  return 1;
}

ReturnCode NextFieldControls(FillControls* fc, TokenArray item, int32_t position) {
  // Fields of the same braces run side by side, so a new one must not inherit what the field
  // before it changed. The elapsed beats go back with the values.
  fc->current = (*fc->saved)[fc->level];
  if (CopyContinuousParameters(fc->savedcont, fc->level, fc->contparameters, fc->level) == ABORT) return ABORT;
  const SavedValues& v = (*fc->savedvalues)[fc->level];
  fc->velocity = v.velocity;
  fc->articulation = v.articulation;
  fc->transposition = v.transposition;
  fc->map = v.map;
  for (int i = 0; i < Slots(fc); ++i) {
    const ContParameterStreak* s = SlotOf(fc, i);
    if (s == nullptr || !s->active) continue;
    UpdateParameter(i, fc->contparameters, fc->level, 0.);
    // The next value depends on the field being read, so the target found for the first field
    // can't serve here.
    if (LookAhead(fc, i, item, position) == ABORT) return ABORT;
  }
  return 1;
}

// Controls set inside the braces end with them: the state saved at the opening comes back and is
// moved on by d, as if the braces were one object. A velocity streak 1 beat old at a brace of 3
// beats is 4 beats old afterwards. A close without an open changes nothing and returns 1.
int CloseLevelControls(FillControls* fc, double d) {
  if (fc->level <= 0) {
    Diagnose("Err. FillPhaseDiagram(). level < 0");
    return 1;
  }
  fc->current = (*fc->saved)[fc->level];
  const SavedValues& v = (*fc->savedvalues)[fc->level];
  fc->velocity = v.velocity;
  fc->articulation = v.articulation;
  fc->transposition = v.transposition;
  fc->map = v.map;
  fc->velocity.elapsed += d;
  fc->articulation.elapsed += d;
  fc->transposition.elapsed += d;
  fc->map.elapsed += d;
  // Lowered after the saved record has been used and before the loop below, which has to advance
  // the streaks of the enclosing level.
  --fc->level;
  const SavedValues& enclosing = (*fc->savedvalues)[fc->level];
  fc->xpandfactor = enclosing.xpandkey >= 0 ? NumberConstant(enclosing.xpandval) : 1.;
  for (int i = 0; i < Slots(fc); ++i) IncrementParameter(i, fc->contparameters, fc->level, d);
  return 1;
}

// Only the elapsed beats move here; current keeps its old values until TakeReachedValues is
// called.
void AdvanceControls(FillControls* fc, double d) {
  fc->velocity.elapsed += d;
  fc->articulation.elapsed += d;
  fc->transposition.elapsed += d;
  fc->map.elapsed += d;
  for (int i = 0; i < Slots(fc); ++i) IncrementParameter(i, fc->contparameters, fc->level, d);
}

// Velocity, articulation, transposition and key map are not touched; they are worked out from
// their elapsed beats when asked for.
void UpdateStreaks(FillControls* fc, double duration) {
  for (int i = 0; i < Slots(fc); ++i) UpdateParameter(i, fc->contparameters, fc->level, duration);
}

int FirstActiveStreak(const FillControls* fc) {
  const ContParameters& t = (*fc->contparameters)[fc->level];
  if (t.values == nullptr) return -1;
  for (int32_t i = 0; i < std::min(t.number, HandleCount(t.values)); ++i)
    if ((*t.values)[i].active) return i;
  return -1;
}

// x is counted in beats from the present point. Only map mode 2 gets a different map at that later
// point; in the other modes both ends carry the same one. Velocity and articulation lose their
// fraction, so 64.75 is taken as 64.
void TakeReachedValues(FillControls* fc, double x) {
  CurrentParameters& c = fc->current;
  c.velocity = Int(Reached(fc->velocity));
  c.articulation = Int(Reached(fc->articulation));
  c.transposition = static_cast<float>(Reached(fc->transposition));
  c.map0 = ReachedMap(fc->map, 0.);
  c.map1 = c.mapmode == 2 ? ReachedMap(fc->map, x) : c.map0;
}

// A streak that is still changing stays active; one with delta 0 has no more to give and is
// switched off.
void EndSteadyStreaks(FillControls* fc) {
  for (int i = 0; i < Slots(fc); ++i) {
    ContParameterStreak* s = SlotOf(fc, i);
    if (s != nullptr && s->active && s->delta == 0.f) s->active = 0;
  }
}

// Switch changes are not kept per line, so while that mark is set the answer is true for any nseq,
// even one outside the tables.
bool HasPending(const FillControls* fc, int32_t nseq) {
  if (fc->switchchanged) return true;
  const bool wait = fc->waitlists != nullptr && nseq >= 0 && nseq < HandleCount(fc->waitlists) &&
                    (*fc->waitlists)[nseq] != nullptr;
  const bool script = fc->scriptlists != nullptr && nseq >= 0 && nseq < HandleCount(fc->scriptlists) &&
                      (*fc->scriptlists)[nseq] != nullptr;
  return wait || script;
}
