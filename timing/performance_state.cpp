/*
 * Allocates and frees the tables that the walk reads and updates while it plays an item. Make
 * builds them one after another, gives their entries starting values and stops with ABORT at the
 * first failure. The destructor then frees what was made, so Make undoes nothing itself.
 */
#include "timing/performance_state.h"

#include <algorithm>

#include "core/return_code.h"

namespace {

constexpr int32_t kFirstMappedKeys = 32;

template <class T>
Hdl<T> NewTable(int64_t count, const T& value) {
  Hdl<T> h = GiveSpaceFor<T>(count);
  if (h != nullptr) std::fill(*h, *h + count, value);
  return h;
}

}  // namespace

ReturnCode PerformanceState::Make(int32_t kmaxIn, int maxconcIn) {
  kmax = std::max<int32_t>(kmaxIn, 0);
  maxconc = std::max(maxconcIn, 1);
  // Widened before the addition, so that the largest kmax can't overflow; kmax 5 gives six
  // entries, 0 to 5.
  play = NewTable<InstancePlayState>(static_cast<int64_t>(kmax) + 1, InstancePlayState{0, 0, -1, -1, 0., 1, 0, Infpos, 0});
  if (play == nullptr) return ABORT;
  mappedkeys = NewTable<MappedKey>(kFirstMappedKeys, MappedKey{-1, -1, -1, -1});
  if (mappedkeys == nullptr) return ABORT;
  // Must match the table's real length, because the key map calls get both.
  mappedsize = kFirstMappedKeys;
  KeyCounts none{};
  keyoncount = NewTable<KeyCounts>(kMIDIchannels, none);
  if (keyoncount == nullptr) return ABORT;
  active = NewTable<ControlFlags>(kMIDIchannels, ControlFlags{});
  if (active == nullptr) return ABORT;
  ControlInts never;
  never.fill(Infpos);
  controldate = NewTable<ControlInts>(kMIDIchannels, never);
  if (controldate == nullptr) return ABORT;
  controlseq = NewTable<ControlInts>(kMIDIchannels, ControlInts{});
  if (controlseq == nullptr) return ABORT;
  // Null records first: if a later allocation fails, the destructor still walks every line.
  control = NewTable<LineControls>(maxconc, LineControls{0, nullptr});
  if (control == nullptr) return ABORT;
  for (int i = 0; i < maxconc; ++i) {
    Hdl<ContinuousControl> records =
        NewTable<ContinuousControl>(kStandardControls, ContinuousControl{0., 0., 0, 0, 0, -1, 0, 0, nullptr});
    if (records == nullptr) return ABORT;
    (*control)[i] = LineControls{kStandardControls, records};
  }
  currentparams = NewTable<Hdl<SequencePerformance>>(maxconc, nullptr);
  if (currentparams == nullptr) return ABORT;
  for (int i = 0; i < maxconc; ++i) {
    Hdl<SequencePerformance> line = NewSequencePerformance();
    if (line == nullptr) return ABORT;
    (*currentparams)[i] = line;
  }
  return OK;
}

PerformanceState::~PerformanceState() {
  if (currentparams != nullptr) {
    // Inner handles go before the outer one, through which they are reached.
    for (int32_t i = 0; i < HandleCount(currentparams); ++i) DisposeSequencePerformance(&(*currentparams)[i]);
    MyDisposeHandle(&currentparams);
  }
  if (control != nullptr) {
    // The tables of the streams belong to the instances: only the records go.
    for (int32_t i = 0; i < HandleCount(control); ++i) MyDisposeHandle(&(*control)[i].param);
    MyDisposeHandle(&control);
  }
  MyDisposeHandle(&controlseq);
  MyDisposeHandle(&controldate);
  MyDisposeHandle(&active);
  MyDisposeHandle(&keyoncount);
  MyDisposeHandle(&mappedkeys);
  MyDisposeHandle(&play);
}
