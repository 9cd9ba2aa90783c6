#include "soundobjects/prototype_store.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/kept_blocks.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "soundobjects/stream_paste.h"
#include "timing/item_timing.h"

Hdl<int8_t> p_Type, p_FixScale, p_OkExpand, p_OkCompress;
Hdl<double> p_AlphaMin, p_AlphaMax;
Hdl<int8_t> p_OkRelocate, p_BreakTempo, p_BreakTempoMode;
Hdl<int8_t> p_OkTransp, p_OkArticul, p_OkVolume, p_OkPan, p_OkMap, p_OkVelocity;
Hdl<int8_t> p_ContBeg, p_ContEnd;
Hdl<int32_t> p_MaxBegGap, p_MaxEndGap;
Hdl<int8_t> p_ContBegMode, p_ContEndMode;
Hdl<int8_t> p_CoverBeg, p_CoverEnd;
Hdl<int32_t> p_MaxCoverBeg, p_MaxCoverEnd;
Hdl<int8_t> p_CoverBegMode, p_CoverEndMode;
Hdl<int8_t> p_TruncBeg, p_TruncEnd;
Hdl<int32_t> p_MaxTruncBeg, p_MaxTruncEnd;
Hdl<int8_t> p_TruncBegMode, p_TruncEndMode;
Hdl<int8_t> p_PivType, p_PivMode;
Hdl<float> p_PivPos;
Hdl<int8_t> p_DelayMode;
Hdl<int32_t> p_MaxDelay;
Hdl<int8_t> p_ForwardMode;
Hdl<int32_t> p_MaxForward;
Hdl<int8_t> p_RescaleMode;
Hdl<int32_t> p_PreRoll, p_PostRoll;
Hdl<int8_t> p_PreRollMode, p_PostRollMode;
Hdl<int8_t> p_PeriodMode;
Hdl<float> p_BeforePeriod;
Hdl<int8_t> p_ForceIntegerPeriod, p_StrikeAgain, p_DiscardNoteOffs, p_AlphaCtrl;
Hdl<int16_t> p_AlphaCtrlNr;
Hdl<int8_t> p_AlphaCtrlChan, p_DefaultChannel;
Hdl<int32_t> p_Dur, p_Tref, p_Resolution;
Hdl<double> p_Quan;
Hdl<int32_t> p_Tpict;
Hdl<plat::RGBColor> p_ObjectColor;
Hdl<int32_t> p_MIDIsize;
Hdl<Hdl<MIDIcode>> pp_MIDIcode;
Hdl<int32_t> p_Ifrom;
Hdl<int8_t> p_PasteDone;
Hdl<int32_t> p_PastedRecords, p_PasteShift;
Hdl<int32_t> p_CsoundSize;
Hdl<Hdl<CsoundScoreLine>> pp_CsoundScore;
Hdl<Hdl<int32_t>> pp_CsoundTime;
Hdl<CStringHandle> pp_CsoundScoreText;
Hdl<float> p_CsoundTempo;
Hdl<int8_t> p_CompiledCsoundScore;
Hdl<int32_t> p_CsoundInstr, p_CsoundAssignedInstr;
Hdl<CStringHandle> pp_Comment;

int PointMIDI;
int PointCsound;
int PrototypeTickKey, PrototypeTickChannel, PrototypeTickVelocity;

namespace {

int32_t Slots;   // slots of every array; 0 until the store is made

// One array of the store, as the memory layer sees it.
struct StoreArray {
  Handle* handle;
  Size element;
};

template <class T>
constexpr StoreArray Entry(Hdl<T>& h) {
  return {reinterpret_cast<Handle*>(&h), static_cast<Size>(sizeof(T))};
}

constexpr int kArrays = 75;
constexpr Size kLargestElement = 8;

const std::array<StoreArray, kArrays>& Arrays() {
  static const std::array<StoreArray, kArrays> arrays = {
      Entry(p_Type), Entry(p_FixScale), Entry(p_OkExpand), Entry(p_OkCompress), Entry(p_AlphaMin),
      Entry(p_AlphaMax), Entry(p_OkRelocate), Entry(p_BreakTempo), Entry(p_BreakTempoMode), Entry(p_OkTransp),
      Entry(p_OkArticul), Entry(p_OkVolume), Entry(p_OkPan), Entry(p_OkMap), Entry(p_OkVelocity),
      Entry(p_ContBeg), Entry(p_ContEnd), Entry(p_MaxBegGap), Entry(p_MaxEndGap), Entry(p_ContBegMode),
      Entry(p_ContEndMode), Entry(p_CoverBeg), Entry(p_CoverEnd), Entry(p_MaxCoverBeg), Entry(p_MaxCoverEnd),
      Entry(p_CoverBegMode), Entry(p_CoverEndMode), Entry(p_TruncBeg), Entry(p_TruncEnd), Entry(p_MaxTruncBeg),
      Entry(p_MaxTruncEnd), Entry(p_TruncBegMode), Entry(p_TruncEndMode), Entry(p_PivType), Entry(p_PivMode),
      Entry(p_PivPos), Entry(p_DelayMode), Entry(p_MaxDelay), Entry(p_ForwardMode), Entry(p_MaxForward),
      Entry(p_RescaleMode), Entry(p_PreRoll), Entry(p_PostRoll), Entry(p_PreRollMode), Entry(p_PostRollMode),
      Entry(p_PeriodMode), Entry(p_BeforePeriod), Entry(p_ForceIntegerPeriod), Entry(p_StrikeAgain),
      Entry(p_DiscardNoteOffs), Entry(p_AlphaCtrl), Entry(p_AlphaCtrlNr), Entry(p_AlphaCtrlChan),
      Entry(p_DefaultChannel), Entry(p_Dur), Entry(p_Tref), Entry(p_Resolution), Entry(p_Quan), Entry(p_Tpict),
      Entry(p_ObjectColor), Entry(p_MIDIsize), Entry(pp_MIDIcode), Entry(p_Ifrom), Entry(p_PasteDone),
      Entry(p_PastedRecords), Entry(p_PasteShift),
      Entry(p_CsoundSize), Entry(pp_CsoundScore), Entry(pp_CsoundTime), Entry(pp_CsoundScoreText),
      Entry(p_CsoundTempo), Entry(p_CompiledCsoundScore), Entry(p_CsoundInstr), Entry(p_CsoundAssignedInstr),
      Entry(pp_Comment)};
  return arrays;
}

// Zeros (null handles, 0, 0.0) in every array for slots from .. to-1.
void ClearSlots(int32_t from, int32_t to) {
  if (from >= to) return;
  for (const StoreArray& a : Arrays())
    std::memset(**a.handle + from * a.element, 0,
                static_cast<std::size_t>((to - from) * a.element));
}

// The values in which the three sets of initial values differ: a terminal's reset,
// a slot the store did not have, and the two built-in slots.
struct SlotValues {
  int8_t okRelocate, breakTempo, okTransp, okArticul, okControls, cover;
  int32_t maxCover;
  int16_t alphaCtrlNr;
  int8_t alphaCtrlChan;
  int32_t tref, tpict;
  int8_t compiledScore;
};
//                                 reloc break transp artic ctrls cover maxcov ctrlnr chan tref  tpict   compiled
constexpr SlotValues kResetSlot   {1,    0,    1,     1,    1,    1,    100,   -1,    -1,  1000, 0,      0};
constexpr SlotValues kNewSlot     {0,    1,    0,     0,    0,    0,    0,     0,     1,   1000, Infneg, 1};
constexpr SlotValues kBuiltInSlot {1,    1,    0,     0,    0,    1,    100,   0,     1,   0,    Infneg, 1};

// Gives slot j a set of initial values. Neither the handles nor p_CsoundTempo are touched.
void GiveValues(int32_t j, const SlotValues& v) {
  (*p_Type)[j] = 0;
  (*p_FixScale)[j] = 0;
  (*p_OkExpand)[j] = (*p_OkCompress)[j] = 1;
  (*p_AlphaMin)[j] = 0.;
  (*p_AlphaMax)[j] = 100.;
  (*p_OkRelocate)[j] = v.okRelocate;
  (*p_BreakTempo)[j] = v.breakTempo;
  (*p_BreakTempoMode)[j] = kModeMs;
  (*p_OkTransp)[j] = v.okTransp;
  (*p_OkArticul)[j] = v.okArticul;
  (*p_OkVolume)[j] = (*p_OkPan)[j] = (*p_OkMap)[j] = (*p_OkVelocity)[j] = v.okControls;
  (*p_ContBeg)[j] = (*p_ContEnd)[j] = 0;
  (*p_MaxBegGap)[j] = (*p_MaxEndGap)[j] = Infpos;
  (*p_ContBegMode)[j] = (*p_ContEndMode)[j] = kModeMs;
  (*p_CoverBeg)[j] = (*p_CoverEnd)[j] = v.cover;
  (*p_MaxCoverBeg)[j] = (*p_MaxCoverEnd)[j] = v.maxCover;
  (*p_CoverBegMode)[j] = (*p_CoverEndMode)[j] = kModePercent;
  (*p_TruncBeg)[j] = (*p_TruncEnd)[j] = 0;
  (*p_MaxTruncBeg)[j] = (*p_MaxTruncEnd)[j] = 0;
  (*p_TruncBegMode)[j] = (*p_TruncEndMode)[j] = kModePercent;
  (*p_PivType)[j] = 1;
  (*p_PivMode)[j] = kModeMs;
  (*p_PivPos)[j] = 0.f;
  (*p_DelayMode)[j] = (*p_ForwardMode)[j] = kModeMs;
  (*p_MaxDelay)[j] = (*p_MaxForward)[j] = 0;
  (*p_RescaleMode)[j] = 0;
  (*p_PreRoll)[j] = (*p_PostRoll)[j] = 0;
  (*p_PreRollMode)[j] = (*p_PostRollMode)[j] = kModePercent;
  (*p_PeriodMode)[j] = kNoPeriod;
  (*p_BeforePeriod)[j] = 0.f;
  (*p_ForceIntegerPeriod)[j] = 0;
  (*p_StrikeAgain)[j] = -1;
  (*p_DiscardNoteOffs)[j] = 0;
  (*p_AlphaCtrl)[j] = 0;
  (*p_AlphaCtrlNr)[j] = v.alphaCtrlNr;
  (*p_AlphaCtrlChan)[j] = v.alphaCtrlChan;
  (*p_DefaultChannel)[j] = 0;
  (*p_Dur)[j] = 0;
  (*p_Tref)[j] = v.tref;
  (*p_Resolution)[j] = 1;
  (*p_Quan)[j] = 0.;
  (*p_Tpict)[j] = v.tpict;
  (*p_ObjectColor)[j] = plat::RGBColor{65535, 65535, 65535};
  (*p_MIDIsize)[j] = 0;
  (*p_Ifrom)[j] = 0;
  (*p_PasteDone)[j] = 0;
  (*p_PastedRecords)[j] = (*p_PasteShift)[j] = 0;
  (*p_CsoundSize)[j] = 0;
  (*p_CompiledCsoundScore)[j] = v.compiledScore;
  (*p_CsoundInstr)[j] = 0;
  (*p_CsoundAssignedInstr)[j] = -1;
}

// Frees one owned block. An empty block is released as well and counts as freed:
// a code cut down to nothing must not make every later release fail.
template <class T>
ReturnCode Release(Hdl<T>* p_h) {
  if (*p_h != nullptr && MyGetHandleSize(*p_h) == 0) {
    MyDisposeHandle(p_h);
    return OK;
  }
  return MyDisposeHandle(p_h);
}

// Frees every score line's arguments, then the score. OK, or ABORT at the first failure.
ReturnCode FreeScoreLines(int32_t j) {
  Hdl<CsoundScoreLine> score = (*pp_CsoundScore)[j];
  if (score != nullptr) {
    const int32_t lines = std::min((*p_CsoundSize)[j], HandleCount(score));
    for (int32_t i = 0; i < lines; ++i)
      if (Release(&(*score)[i].h_param) != OK) return ABORT;
  }
  if (Release(&(*pp_CsoundScore)[j]) != OK) return ABORT;
  (*p_CsoundSize)[j] = 0;
  return OK;
}

// Frees what slot j owns, in the order MIDI code, score dates, comment, score
// text, the score lines' arguments and the score. OK, or ABORT at the first
// failure (the blocks freed so far are gone).
ReturnCode FreeSlotHandles(int32_t j, bool clearScorePage) {
  if (Release(&(*pp_MIDIcode)[j]) != OK) return ABORT;
  (*p_MIDIsize)[j] = 0;
  if (Release(&(*pp_CsoundTime)[j]) != OK) return ABORT;
  if (Release(&(*pp_Comment)[j]) != OK) return ABORT;
  if (clearScorePage) ClearWindow(0, wPrototypes7);
  if (Release(&(*pp_CsoundScoreText)[j]) != OK) return ABORT;
  return FreeScoreLines(j);
}

// Resizes every array to n slots. On a shortage the arrays already resized go back
// to the former size, so that all of them keep the same number of slots.
ReturnCode ResizeArrays(int32_t n) {
  const std::array<StoreArray, kArrays>& arrays = Arrays();
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    // Each compilation of the alphabet sizes the store again, mostly as it was.
    const Size size = n * arrays[k].element;
    if (size > 0 && *arrays[k].handle != nullptr && MyGetHandleSize(*arrays[k].handle) == size) continue;
    if (MySetHandleSize(arrays[k].handle, size) != OK) {
      for (std::size_t b = 0; b < k; ++b) MySetHandleSize(arrays[b].handle, Slots * arrays[b].element);
      return ABORT;
    }
  }
  return OK;
}

// A time pattern's slot takes its ratio P/Q as a duration and a reference period
// in ms; small ratios are first scaled by 100 in the pattern tables themselves
// (unless that would overflow them).
void GivePatternRatio(int32_t j, int32_t k) {
  if (Jpatt <= 0 || p_Ppatt == nullptr || p_Qpatt == nullptr) return;
  if (k < 0 || k >= Jpatt || k >= HandleCount(p_Ppatt) || k >= HandleCount(p_Qpatt)) return;
  int32_t& p = (*p_Ppatt)[k];
  int32_t& q = (*p_Qpatt)[k];
  constexpr int32_t kScalable = Infpos / 100;
  if ((p < 100 || q < 100) && p >= -kScalable && p <= kScalable && q >= -kScalable && q <= kScalable) {
    p *= 100;
    q *= 100;
  }
  (*p_Tref)[j] = q;
  (*p_Dur)[j] = p;
}

}  // namespace

void InitPrototypeStoreGlobals() {
  for (const StoreArray& a : Arrays()) *a.handle = nullptr;
  Slots = 0;
  iProto = 0;
  ObjectMode = ObjectTry = NeedAlphabet = 0;
  CompiledCsObjects = 0;
  PointMIDI = PointCsound = 0;
  PrototypeTickKey = 84;
  PrototypeTickChannel = 1;
  PrototypeTickVelocity = 64;
}

int32_t PrototypeSlots() { return Slots; }

bool IsTerminalPrototype(int32_t j) { return j >= kBuiltInSlots && j < Jvok && j < Slots; }

int32_t UsableMIDIsize(int32_t j) {
  if (!IsPrototypeSlot(j)) return 0;
  const Hdl<MIDIcode> code = (*pp_MIDIcode)[j];
  const int32_t size = (*p_MIDIsize)[j];
  if (code == nullptr || size <= 0) return 0;
  return std::min(size, HandleCount(code));
}

int32_t UsableCsoundSize(int32_t j) {
  if (!IsPrototypeSlot(j)) return 0;
  const Hdl<CsoundScoreLine> score = (*pp_CsoundScore)[j];
  const Hdl<int32_t> dates = (*pp_CsoundTime)[j];
  const int32_t size = (*p_CsoundSize)[j];
  if (score == nullptr || dates == nullptr || size <= 0) return 0;
  return std::min({size, HandleCount(score), HandleCount(dates)});
}

const char* PrototypeName(int32_t j) {
  if (p_Vok == nullptr || j < 0 || j >= Jvok || j >= HandleCount(p_Vok) || (*p_Vok)[j] == nullptr) return "";
  return *(*p_Vok)[j];
}

ReturnCode MakeSoundObjectSpace() {
  // The arrays are made once for the process (a project resizes them, never frees
  // them): a start-up made again finds them at the built-in slots' size.
  static KeptBlocks kept;
  const std::array<StoreArray, kArrays>& arrays = Arrays();
  if (kept.Found()) {
    for (std::size_t k = 0; k < arrays.size(); ++k) *arrays[k].handle = kept.At(k);
  } else {
    std::array<Handle, kArrays> blocks{};
    for (std::size_t k = 0; k < arrays.size(); ++k) {
      *arrays[k].handle = GiveSpace(kBuiltInSlots * arrays[k].element);
      if (*arrays[k].handle == nullptr) return ABORT;
      blocks[k] = *arrays[k].handle;
    }
    kept.Keep(blocks.data(), blocks.size());
  }
  Slots = kBuiltInSlots;
  ClearSlots(0, kBuiltInSlots);
  for (int32_t j = 0; j < kBuiltInSlots; ++j) GiveValues(j, kBuiltInSlot);
  // "-" is a silence of one beat that still holds a timing clock, which it never plays.
  (*p_Tref)[1] = (*p_Dur)[1] = 1000;
  (*p_OkPan)[1] = (*p_OkVolume)[1] = (*p_OkMap)[1] = (*p_OkVelocity)[1] = 1;
  Hdl<MIDIcode> clock = GiveSpaceFor<MIDIcode>(1);
  if (clock == nullptr) return ABORT;
  (*clock)[0] = MIDIcode{0, 0xF8, 0};
  (*pp_MIDIcode)[1] = clock;
  return DoSystem();
}

ReturnCode ResizeObjectSpace(int init, int32_t n, int shift) {
  if (Slots < kBuiltInSlots) {
    if (Beta) Alert1("Err. ResizeObjectSpace(). no store");
    return ABORT;
  }
  // The built-in slots exist in every state of the store.
  if (n < kBuiltInSlots) n = kBuiltInSlots;
  if (n > Infpos / kLargestElement) {
    if (Beta) Alert1("Err. ResizeObjectSpace(). n too large");
    return ABORT;
  }
  const int32_t old = Slots;
  for (int32_t j = n; j < old; ++j)
    if (FreeSlotHandles(j, false) != OK) return ABORT;
  if (ResizeArrays(n) != OK) return ABORT;
  Slots = n;
  ClearSlots(old, n);
  if (DoSystem() != OK) return ABORT;

  if (init) {
    for (int32_t j = kBuiltInSlots; j < Jvok && j < n; ++j) {
      if (ResetPrototype(j) != OK) return ABORT;
      (*p_BreakTempo)[j] = 1;
      (*p_Type)[j] = 0;
    }
    SetField(nullptr, wPrototypes5, 16, "64");
    SetField(nullptr, wPrototypes5, 17, "64");
  } else {
    // Terminals that had no slot get those of a new slot rather than zeros.
    for (int32_t j = std::max(old, kBuiltInSlots); j < Jvok && j < n; ++j) GiveValues(j, kNewSlot);
  }
  for (int32_t j = std::max<int32_t>(Jvok, kBuiltInSlots); j < n; ++j) {
    if (j < old && FreeSlotHandles(j, false) != OK) return ABORT;
    GiveValues(j, kNewSlot);
    if (Jvok >= kBuiltInSlots && j >= Jvok + shift) GivePatternRatio(j, j - Jvok - shift);
  }
  return DoSystem();
}

ReturnCode ReleaseObjectPrototypes() {
  if (SaveCheck(wPrototypes) != OK) return 0;
  for (int32_t j = kBuiltInSlots; j < Slots; ++j)
    if (FreeSlotHandles(j, false) != OK) return ABORT;
  if (DoSystem() != OK) return ABORT;
  if (ResizeObjectSpace(1, kBuiltInSlots, 0) != OK) return ABORT;
  SetField(nullptr, wPrototypes, 2, "[no sound-object prototype]");
  SetField(nullptr, wPrototypes, 39, "0");
  SetField(nullptr, wPrototypes, 31, "[Comments on file]");
  SetField(nullptr, wPrototypes, 32, "[Comments on prototype]");
  for (int box : {3, 4, 5}) SwitchOff(nullptr, wPrototypes, box);
  KillDiagrams(wPrototypes);
  Created[wPrototypes] = Dirty[wPrototypes] = 0;
  FixedMaxQuantization = 0;
  AskedTempMemory = TempMemory = 0;
  TempMemoryUsed = 0;
  ObjectTry = ObjectMode = 0;
  if (LowOnMemory) RecoverEmergencyMemory();
  return DoSystem();
}

ReturnCode ResetPrototype(int32_t j) {
  if (j <= 1 || j >= Jvok || j >= Slots) {
    if (Beta) Alert1("Err. ResetPrototype()");
    return 0;
  }
  if (FreeSlotHandles(j, true) != OK) return ABORT;
  GiveValues(j, kResetSlot);
  ChangedProtoType(j);
  (*p_CompiledCsoundScore)[j] = 0;
  CompiledCsObjects = 0;
  return OK;
}

int CheckPrototypeSize(int32_t j) {
  if (!IsPrototypeSlot(j)) return 0;
  return (*p_MIDIsize)[j] < 1 && (*p_CsoundSize)[j] < 1 ? 0 : 1;
}

int PrototypeWindow(int w) { return (w >= wPrototypes && w <= wPrototypes7) || w == wPrototypes8 ? 1 : 0; }

ReturnCode ReleaseCsoundScore(int32_t j) {
  if (!IsPrototypeSlot(j)) return 0;
  return FreeScoreLines(j);
}

int ForgetCompiledCsoundScore(int32_t j) {
  if (IsPrototypeSlot(j)) (*p_CompiledCsoundScore)[j] = 0;
  return 1;
}

int16_t AlphaCtrlNrFromStored(long stored) {
  return stored < 0 || stored >= 255 ? int16_t{-1} : static_cast<int16_t>(stored);
}

long StoredAlphaCtrlNr(int16_t nr) { return nr < 0 || nr >= 255 ? 255 : nr; }
