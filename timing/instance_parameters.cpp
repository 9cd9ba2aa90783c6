/*
 * Gives a sound-object instance the performance parameters in force when it is placed, and
 * measures how long a symbol of an item lasts. SetObjectParams drops the instance's earlier streak
 * values, has GiveValues build the new ones from the level's streaks, then writes the plain
 * fields, letting a prototype's own settings decide which of them apply. AttachObjectLists moves
 * the tags, script lines and switch masks waiting on a line over to the instance.
 * GetSymbolicDuration stands apart: it scans the item's tokens from a symbol onwards, following
 * tempo changes, prolongations and ties across levels. The instance table must exist before
 * parameters are set.
 */
#include "timing/instance_parameters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/channel_controls.h"
#include "core/default_performance_values.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_errors.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "soundobjects/prototype_store.h"
#include "timing/continuous_control.h"
#include "timing/item_timing.h"
#include "timing/polymetric_expansion.h"

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

template <class T>
T Clamp(double x, double low, double high) {
  // The test is written negated so that a NaN, for which each comparison is false, ends at the low
  // bound. Converting an out-of-range double to an integer type is undefined in C++, so the bounds
  // are applied before the cast.
  if (!(x >= low)) return static_cast<T>(low);
  if (x > high) return static_cast<T>(high);
  return static_cast<T>(x);
}

// For example 40000. gives 32767, where a plain conversion would have no defined result.
int16_t Short(double x) { return Clamp<int16_t>(x, -32768., 32767.); }

// A prototype whose properties apply: 0 < j < Jvok, within the store.
bool IsPrototype(int32_t j) { return j > 0 && j < Jvok && IsPrototypeSlot(j); }

// The last value sent of a standard control on channel c (1..16), or its default
// when the controllers are reset for each item or nothing was sent yet.
double LastSent(int parameter, int c, double deflt) {
  // The table of last values has one entry per channel, channel 1 in [0], hence the lower bound on
  // c and the c - 1 below.
  if (ResetControllers || c < 1 || c > kControlChannels || p_Oldvalue == nullptr || c > HandleCount(p_Oldvalue))
    return deflt;
  const OldValue& old = (*p_Oldvalue)[c - 1];
  switch (parameter) {
    // "Nothing sent yet" is marked in two ways: -1 for pitch bend and modulation, 128 or more for
    // volume, pressure and panoramic.
    case IPITCHBEND: return old.pitchbend != -1 ? old.pitchbend : deflt;
    case IMODULATION: return old.modulation != -1 ? old.modulation : deflt;
    case IVOLUME: return old.volume < 128 ? old.volume : deflt;
    case IPRESSURE: return old.pressure < 128 ? old.pressure : deflt;
    case IPANORAMIC: return old.panoramic < 128 ? old.panoramic : deflt;
    default: return deflt;
  }
}

double DefaultOf(int parameter) {
  switch (parameter) {
    case IPITCHBEND: return 8191.5;
    case IVOLUME: return DeftVolume;
    case IPANORAMIC: return DeftPanoramic;
    default: return 0.;
  }
}

// The instance's values of the streaks of the level.
ReturnCode GiveValues(int withtables, int level, int32_t j, const CurrentParameters* current, Hdl<ContParameters> contparams,
               Hdl<PendingTable> paramvalues, int32_t k) {
  // Needs an existing streak table for the level: without one nothing is allocated and the caller
  // gets ABORT.
  if (contparams == nullptr || level >= HandleCount(contparams) || (*contparams)[level].values == nullptr) {
    Diagnose("Err. SetObjectParams(). (*p_contparameters)[level].values == NULL");
    return ABORT;
  }
  const int32_t number = std::min((*contparams)[level].number, HandleCount((*contparams)[level].values));
  // The table has at least the standard slots, so standard parameters can be read by index even
  // when the level has fewer streaks. Slots beyond the level's number keep the neutral entry:
  // parameter -1, mode 1, no breakpoints.
  const int32_t n = std::max(number, static_cast<int32_t>(kStandardSlots));
  Hdl<InstanceValue> values = GiveSpaceFor<InstanceValue>(n);
  if (values == nullptr) return ABORT;
  for (int32_t i = 0; i < n; ++i) (*values)[i] = InstanceValue{0., 0., -1, 1, 0, -1, 0, nullptr};
  (*p_Instance)[k].contparameters = {n, values};
  for (int32_t i = 0; i < number; ++i) {
    ContParameterStreak& s = (*(*contparams)[level].values)[i];
    double start, end;
    int16_t mode;
    // Streaks beyond the standard slots are taken as they are; a standard one only if it has been
    // given a value.
    if (i >= kStandardSlots || s.hasvalue) {
      start = s.current;
      end = s.end;
      mode = s.mode;
    } else {
      // A standard control the item never set goes on from what the channel last received.
      const int c = s.channel > 0 ? s.channel : current->channel;
      start = end = LastSent(i, c, DefaultOf(i));
      // The streak is written too, not just the instance: with hasvalue set, the next instance
      // reading this streak takes the branch above and no longer consults the last value sent.
      s.start = s.current = s.end = start;
      s.hasvalue = 1;
      mode = 1;
    }
    InstanceValue& v = (*values)[i];
    v = InstanceValue{start, end, s.parameter, mode, s.channel, s.kcontrol, 0, nullptr};
    // A prototype that doesn't accept volume or panoramic control keeps the plain copy. The jump
    // also leaves the pending table's pass count untouched, so this instance doesn't use up a
    // turn.
    if (IsPrototype(j) && ((i == IVOLUME && (*p_OkVolume)[j] == 0) || (i == IPANORAMIC && (*p_OkPan)[j] == 0)))
      continue;
    PendingTable* pending =
        (paramvalues != nullptr && i < HandleCount(paramvalues)) ? &(*paramvalues)[i] : nullptr;
    const bool table = pending != nullptr && pending->coords != nullptr && pending->imax > 0;
    if (withtables == 1 && table) {
      // pass counts the instances to let go by before the table is taken. With pass 2, the first
      // two calls bring it to 1 and 0, the third copies the points and leaves -1, after which the
      // test fails.
      if (pending->pass == 0) {
        const int32_t points = std::min(pending->imax, HandleCount(pending->coords));
        // The instance gets its own copy of the points, because SetObjectParams disposes of them
        // with the instance's values while the pending table stays with its holder.
        Hdl<Coordinates> copy = GiveSpaceFor<Coordinates>(points);
        if (copy == nullptr) return ABORT;
        std::copy(*pending->coords, *pending->coords + points, *copy);
        InstanceValue& w = (*values)[i];
        w.coords = copy;
        w.imax = points;
        // The value the streak ends at must agree with the breakpoints, so it is taken from the
        // last point copied.
        w.end = (*copy)[points - 1].y;
      }
      --pending->pass;
    }
    InstanceValue& w = (*values)[i];
    // Equal current and end values mean a steady parameter, except when a table is pending: its
    // points may move between equal ends, so the mode is kept.
    if (s.current == s.end && !table) w.mode = 1;
    w.channel = static_cast<int16_t>(s.channel > 0 ? s.channel : current->channel);
  }
  return OK;
}

}  // namespace

// Inverse of TokenToIndex for the standard parameters. Other indexes from 0 up share T35, so the
// index itself is lost and must be supplied again through TokenToIndex's second argument.
int32_t IndexToToken(int iparam) {
  switch (iparam) {
    case IPITCHBEND: return T15;
    case IVOLUME: return T19;
    case IMODULATION: return T14;
    case IPRESSURE: return T16;
    case IPANORAMIC: return T29;
    default: return iparam < 0 ? -1 : T35;
  }
}

int TokenToIndex(int32_t code, int index) {
  switch (code) {
    case T15: return IPITCHBEND;
    case T19: return IVOLUME;
    case T14: return IMODULATION;
    case T16: return IPRESSURE;
    case T29: return IPANORAMIC;
    case T35: return index;
    default: return -1;
  }
}

ReturnCode SetObjectParams(int withtables, int level, int32_t nseq, Hdl<int16_t> legato, int32_t k, int32_t j,
                    const CurrentParameters* current, Hdl<ContParameters> contparams, Hdl<PendingTable> paramvalues) {
  // These cases count as success and leave the instance as it was, so a caller can't tell from the
  // code returned that nothing was written.
  if (k < 2 || nseq >= Maxconc) return 1;
  if (current == nullptr || p_Instance == nullptr || k >= HandleCount(p_Instance)) {
    Diagnose("Err. SetObjectParams(). k >= Maxevent");
    return ABORT;
  }
  {
    SoundObjectInstance& in = (*p_Instance)[k];
    if (in.contparameters.values != nullptr) {
      // Each value owns its breakpoint block, so those go first; once the array is freed, nothing
      // would lead to them.
      for (int32_t i = 0; i < HandleCount(in.contparameters.values); ++i)
        MyDisposeHandle(&(*in.contparameters.values)[i].coords);
      MyDisposeHandle(&in.contparameters.values);
    }
    in.contparameters = {0, nullptr};
  }
  // A negative level asks for no streak values: the instance then keeps the empty table set above.
  if (level >= 0) {
    const int r = GiveValues(withtables, level, j, current, contparams, paramvalues, k);
    if (r != OK) return r;
  }
  SoundObjectInstance& in = (*p_Instance)[k];
  in.nseq = static_cast<int16_t>(nseq);
  // Values a field can't hold are kept at its bounds, never wrapped.
  in.velocity = Clamp<uint8_t>(current->velocity, 0., 127.);
  in.rndvel = Short(current->rndvel);
  in.velcontrol = Short(current->velcontrol);
  in.rndtime = current->rndtime;
  in.seed = current->seed;
  const bool prototype = IsPrototype(j);
  // The key map and key expansion apply to an instance without prototype, or to a prototype that
  // accepts mapping. Otherwise p1 = -1 in both maps stands for no map.
  if (!prototype || (*p_OkMap)[j] == 1) {
    in.map0 = current->map0;
    in.map1 = current->map1;
    in.maptype = current->mapmode;
    in.xpandkey = current->xpandkey;
    in.xpandval = current->xpandval;
  } else {
    in.map0.p1 = -1;
    in.map1.p1 = -1;
    in.xpandkey = -1;
    in.xpandval = 0;
  }
  in.transposition = 0;
  in.transposefirst = current->transposefirst;
  const int32_t articulation = Clamp<int32_t>(current->articulation, -128., 127.);
  // A negative articulation is stored as its unsigned byte value: -20 becomes 236, while 0 to 127
  // stay unchanged. Whoever reads legato has to undo this above 127.
  const int16_t stored = static_cast<int16_t>(articulation < 0 ? articulation + 256 : articulation);
  const bool legatoEntry = legato != nullptr && k < HandleCount(legato);
  // Without a prototype there are no properties to consult, so each current value applies
  // directly.
  if (!prototype) {
    in.transposition = Short(current->transposition);
    if (legatoEntry) (*legato)[k] = stored;
    in.channel = Clamp<uint8_t>(current->channel, 0., 255.);
    in.instrument = Short(current->instrument);
    return 1;
  }
  if ((*p_OkTransp)[j] == 1) in.transposition = Short(current->transposition);
  if (legatoEntry && (*p_OkArticul)[j] == 1) (*legato)[k] = stored;
  // A positive channel of the prototype wins over the current one, 0 takes the current one, and a
  // negative one gives channel 0. The instrument number below follows the same three cases.
  const int channel = (*p_DefaultChannel)[j];
  if (channel > 0) {
    if (channel > kControlChannels) {
      char line[kMessageSize];
      const char* name = (p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr) ? *(*p_Vok)[j] : "";
      std::snprintf(line, sizeof line, "‘%s’ has channel %ld.  Should be 1..%ld\r"_mr, name,
                    static_cast<long>(channel), static_cast<long>(kControlChannels));
      Print(wTrace, line);
      ShowError(32, 0, 0);
      // The fields written so far stay in the instance; channel and instrument are not reached.
      return 0;
    }
    in.channel = static_cast<uint8_t>(channel);
  } else if (channel == 0) {
    in.channel = Clamp<uint8_t>(current->channel, 0., 255.);
  } else {
    in.channel = 0;
  }
  const int32_t instrument = (*p_CsoundInstr)[j];
  in.instrument = instrument > 0 ? Short(instrument) : (instrument == 0 ? Short(current->instrument) : 0);
  return 1;
}

namespace {

// Links the node, with whatever follows it, after the last node of the list. Nothing is copied:
// the nodes now belong to this list, so the caller must clear its own head.
void Append(Hdl<SpecNode>* p_list, Hdl<SpecNode> node) {
  if (*p_list == nullptr) {
    *p_list = node;
    return;
  }
  Hdl<SpecNode> last = *p_list;
  while ((*last)->next != nullptr) last = (*last)->next;
  (*last)->next = node;
}

}  // namespace

ReturnCode AttachObjectLists(int32_t k, int32_t nseq, Hdl<Hdl<SpecNode>> waitlists, Hdl<Hdl<SpecNode>> scriptlists,
                      int* p_switchpending, const int32_t* switches) {
  if (nseq < 0 || nseq >= Maxconc) return 1;
  Hdl<SpecNode>* wait = (waitlists != nullptr && nseq < HandleCount(waitlists)) ? &(*waitlists)[nseq] : nullptr;
  Hdl<SpecNode>* script =
      (scriptlists != nullptr && nseq < HandleCount(scriptlists)) ? &(*scriptlists)[nseq] : nullptr;
  const bool pending = p_switchpending != nullptr && *p_switchpending;
  // Tested before k is checked, so an instance number out of range is an error only when something
  // is waiting to be attached.
  if ((wait == nullptr || *wait == nullptr) && (script == nullptr || *script == nullptr) && !pending) return 1;
  if (k <= 1 || p_ObjectSpecs == nullptr || k >= HandleCount(p_ObjectSpecs)) {
    Diagnose("Err. AttachObjectLists(). k <= 1");
    return ABORT;
  }
  Hdl<ObjectSpecs>& specs = (*p_ObjectSpecs)[k];
  if (specs == nullptr) {
    specs = GiveSpaceFor<ObjectSpecs>(1);
    if (specs == nullptr) return ABORT;
    **specs = ObjectSpecs{nullptr, nullptr, nullptr};
  }
  // Lists already attached (an instance given lists twice) keep theirs first.
  if (wait != nullptr && *wait != nullptr) {
    Append(&(*specs)->waitlist, *wait);
    *wait = nullptr;
  }
  if (script != nullptr && *script != nullptr) {
    Append(&(*specs)->scriptlist, *script);
    *script = nullptr;
  }
  if (pending) {
    if ((*specs)->switches == nullptr) {
      Hdl<int32_t> masks = GiveSpaceFor<int32_t>(kControlChannels);
      if (masks == nullptr) return ABORT;
      (*specs)->switches = masks;
    }
    // The masks are copied, so later switch changes don't reach this instance. A second attachment
    // overwrites the earlier masks, unlike the lists, which grow.
    for (int c = 0; c < kControlChannels; ++c) (*(*specs)->switches)[c] = switches != nullptr ? switches[c] : 0;
    *p_switchpending = 0;
  }
  return 1;
}

namespace {

// The length of one symbol at the tempo speed/scale, in positions.
double SymbolLength(int anyspeed, double speed, double scale) {
  const double length = SymbolPositions(speed, scale);
  // Symbols shorter than Kpress count as no duration unless the caller accepts every speed.
  if (!anyspeed && length < Kpress) return 0.;
  return length;
}

// The two scratch tables of a measure, by level, all zero: on the stack for the
// usual depths (a measure is taken for every symbol of an item), in blocks beyond,
// freed with it.
class ScratchLevels {
 public:
  explicit ScratchLevels(int32_t levels) {
    if (levels <= kOnStack) {
      commas_ = commasHere_.data();
      skips_ = skipsHere_.data();
      return;
    }
    commasBlock_ = GiveSpaceFor<int32_t>(levels);
    skipsBlock_ = GiveSpaceFor<char>(levels);
    // The pointers are set only when both blocks exist, so Made can test one of them. If the
    // second allocation fails, the destructor still releases the first.
    if (commasBlock_ == nullptr || skipsBlock_ == nullptr) return;
    commas_ = *commasBlock_;
    skips_ = *skipsBlock_;
    std::fill(commas_, commas_ + levels, 0);
    std::fill(skips_, skips_ + levels, 0);
  }
  ~ScratchLevels() {
    MyDisposeHandle(&commasBlock_);
    MyDisposeHandle(&skipsBlock_);
  }
  // The pointers may lead into the object's own arrays or to blocks it frees, so a copy would use
  // or free another object's storage.
  ScratchLevels(const ScratchLevels&) = delete;
  ScratchLevels& operator=(const ScratchLevels&) = delete;

  bool Made() const { return commas_ != nullptr; }
  int32_t& Commas(int32_t level) { return commas_[level]; }
  char& Skips(int32_t level) { return skips_[level]; }

 private:
  static constexpr int32_t kOnStack = 64;
  std::array<int32_t, kOnStack> commasHere_{};
  std::array<char, kOnStack> skipsHere_{};
  Hdl<int32_t> commasBlock_ = nullptr;
  Hdl<char> skipsBlock_ = nullptr;
  int32_t* commas_ = nullptr;
  char* skips_ = nullptr;
};

}  // namespace

void TellUnboundTie() {
  if (!ShowMessages) return;
  // Printing goes where the insertion point is: the line begins there or after a return.
  int32_t start = 0, end = 0;
  if (TEH[wTrace] != nullptr && TextGetSelection(&start, &end, TEH[wTrace]) == 1 && start > 0 &&
      GetTextChar(wTrace, start - 1) != '\r')
    Print(wTrace, "\r");
  Println(wTrace, "An unbound concatenation ‘&’ was ignored"_mr);
}

double GetSymbolicDuration(int stopatsign, int anyspeed, TokenArray item, int32_t code, int32_t value,
                           int32_t position, double speed, double scale) {
  // The result starts with the symbol's own length; a tempo change met later affects only the
  // lengths added after it. Returns 0 for other token codes and -4 when the scratch tables can't
  // be made.
  if (code != T3 && code != T9 && code != T25) return 0.;
  if (item == nullptr) return 0.;
  const int32_t levels = std::max<int32_t>(Maxlevel, 1);
  ScratchLevels scratch(levels);
  if (!scratch.Made()) return -4.;
  if (speed == 0.) return 0.;
  double f = SymbolLength(anyspeed, speed, scale);
  double result = f;
  bool tieopen = false, tieendpending = false, leftlevel = false, skip = false;
  int32_t depth = 0, commas = 0;
  double savedresult = 0.;
  const int32_t words = HandleCount(item) - HandleCount(item) % 2;
  for (int32_t k = position + 2; k + 1 < words; k += 2) {
    const int32_t m = (*item)[k], p = (*item)[k + 1];
    if (m == kEndMark && p == kEndMark) break;
    // With no tie open, prolongations and tempo signs are passed over but the next symbol, brace,
    // comma or period ends the duration. An open tie lets the scan cross them to find the tied
    // symbol.
    const bool stop = !tieopen || stopatsign;
    if (m == T0) {
      switch (p) {
        case kSignSpeed:
        case kSignInverseSpeed: {
          const double n = GetScalingValue(item, k);
          speed = p == kSignSpeed ? n : (n > 0. ? 1. / n : 0.);
          f = SymbolLength(anyspeed, speed, scale);
          // Together with the loop's own step this moves six words on, past the sign and the two
          // pairs after it: from k = 10 to 16.
          k += 4;
          continue;
        }
        case kSignScale:
        case kSignInverseScale: {
          const double n = GetScalingValue(item, k);
          scale = p == kSignScale ? n : ((n > 0. && 1. / n >= InvMaxTempo) ? 1. / n : 0.);
          f = SymbolLength(anyspeed, speed, scale);
          k += 4;
          continue;
        }
        case kSignTie:
          if (stopatsign) return result;
          // Depth 0 is the level of the starting symbol, or of the symbol that ended the last tie.
          // A tie sign deeper down or in a later field belongs to another symbol and is ignored.
          if (depth == 0 && commas == 0) {
            tieopen = true;
            leftlevel = skip = false;
          }
          continue;
        case kSignPeriod:
          if (stop) return result;
          continue;
        case kSignOpenBrace:
        case kSignBufferOpen:
          if (stop) return result;
          // Depth goes negative once the scan leaves the starting level, so both ends are checked
          // before the tables are indexed.
          if (depth >= 0 && depth < levels) {
            scratch.Commas(depth) = commas;
            scratch.Skips(depth) = skip;
          }
          if (++depth >= levels) return 0.;
          commas = 0;
          if (!skip) savedresult = result;
          continue;
        case kSignCloseBrace:
        case kSignBufferClose:
          if (stop) return result;
          if (depth == 0) leftlevel = true;
          --depth;
          commas = (depth >= 0 && depth < levels) ? scratch.Commas(depth) : 0;
          skip = (depth >= 0 && depth < levels) ? scratch.Skips(depth) != 0 : false;
          continue;
        case kSignComma:
          if (stop) return result;
          // Fields of a level run at the same time, so only one may add to the duration: after a
          // comma the others are skipped until the close brace restores the outer skip state.
          if (!leftlevel) skip = true;
          else if (!skip) result = savedresult;
          ++commas;
          continue;
        case kSignTieEnd:
          if (stop) return result;
          if (!skip) tieendpending = true;
          continue;
        default:
          continue;
      }
    }
    if ((m == T3 && p == 0) || m == T9) {
      // A prolongation adds one symbol length: a symbol followed by two of them, at length 1,
      // lasts 3.
      if (!skip) result += f;
      continue;
    }
    if (m == T3 || m == T25) {
      if (stop) return result;
      // Only the first symbol after a tie end is compared. If it differs, the tie stays open and
      // the scan goes on.
      if (tieendpending) {
        tieendpending = false;
        if (m == code && p == value) {
          tieopen = false;
          // The level where the tie ended becomes the new depth 0, so that a further tie starting
          // from this symbol is accepted.
          depth = 0;
          commas = 0;
          scratch.Commas(0) = 0;
        }
      }
      // Symbols between the two ends count as time elapsed under the tie: with length 1, a symbol
      // tied over one other symbol to its repeat gives 1 + 1 + 1 = 3.
      if (!skip) result += f;
      continue;
    }
  }
  // Reaching the end with the tie still open drops the whole sum, not just the part after the tie
  // sign.
  if (tieopen && !stopatsign) {
    TellUnboundTie();
    return 0.;
  }
  return result;
}
