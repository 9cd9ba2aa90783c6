/*
 * Keeps the Csound instruments as parallel arrays in which element j of each array belongs to slot
 * j. ResizeCsoundInstrumentsSpace makes, grows and cuts all the arrays together through the list
 * in Arrays(), and Jinstr, the slot count, changes only once the new slots are complete.
 * ResetCsoundInstrument then gives a slot its defaults, and CopyCsoundInstrument duplicates
 * settings between slots. Each slot owns its name, its comment and its parameter list, which must
 * be freed before the arrays that lead to them. Changes to slots clear CompiledRegressions, so
 * that the mappings are worked out again.
 */
#include "soundobjects/csound_instruments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vector>
#include "core/characters.h"
#include "core/document_windows.h"
#include "core/memory.h"

#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "soundobjects/prototype_store.h"

Hdl<CsoundInstrument> p_CsInstrument;
Hdl<int32_t> p_CsInstrumentIndex;
Hdl<CStringHandle> pp_CsInstrumentName, pp_CsInstrumentComment;
Hdl<char> p_CsPitchFormat;
Hdl<int32_t> p_CsPitchIndex, p_CsDilationRatioIndex, p_CsAttackVelocityIndex, p_CsReleaseVelocityIndex;
Hdl<int32_t> p_CsPitchBendStartIndex, p_CsPitchBendEndIndex;
Hdl<int32_t> p_CsVolumeStartIndex, p_CsVolumeEndIndex;
Hdl<int32_t> p_CsPressureStartIndex, p_CsPressureEndIndex;
Hdl<int32_t> p_CsModulationStartIndex, p_CsModulationEndIndex;
Hdl<int32_t> p_CsPanoramicStartIndex, p_CsPanoramicEndIndex;
// One handle per mapping point, each holding a value for every slot: point k of slot j is
// (*p_CsPitchBend[k])[j]. The four arrays below are laid out alike.
Hdl<double> p_CsPitchBend[kMappingPoints];
Hdl<double> p_CsVolume[kMappingPoints];
Hdl<double> p_CsPressure[kMappingPoints];
Hdl<double> p_CsModulation[kMappingPoints];
Hdl<double> p_CsPanoramic[kMappingPoints];

int Jinstr;
int iCsoundInstrument;
int LoadedCsoundInstruments;
// Indexed by MIDI channel 1 to 16. It holds instrument numbers, as in p_CsInstrumentIndex, not
// slots, or kNoInstrument.
int WhichCsoundInstrument[17];
char CsoundOrchestraName[kOrchestraNameSize];

// Pressure comes before modulation here but after it in kDefaultPoints, so a row's position does
// not give its control index; the first field does. The rows hold the addresses of the global
// handles and so stay good when a resize replaces the handles.
const CsoundControl kCsoundControls[kControls] = {
    {IPITCHBEND, "Pitchbend", &p_CsPitchBendStartIndex, &p_CsPitchBendEndIndex, &CsoundInstrument::pitchbendtable,
     &CsoundInstrument::pitchbendGEN},
    {IVOLUME, "Volume", &p_CsVolumeStartIndex, &p_CsVolumeEndIndex, &CsoundInstrument::volumetable,
     &CsoundInstrument::volumeGEN},
    {IPRESSURE, "Pressure", &p_CsPressureStartIndex, &p_CsPressureEndIndex, &CsoundInstrument::pressuretable,
     &CsoundInstrument::pressureGEN},
    {IMODULATION, "Modulation", &p_CsModulationStartIndex, &p_CsModulationEndIndex,
     &CsoundInstrument::modulationtable, &CsoundInstrument::modulationGEN},
    {IPANORAMIC, "Panoramic", &p_CsPanoramicStartIndex, &p_CsPanoramicEndIndex, &CsoundInstrument::panoramictable,
     &CsoundInstrument::panoramicGEN}};

namespace {

constexpr int kNumberItem = 3;   // the Csound instruments window's number and name fields
constexpr int kNameItem = 5;

// One array of the table, as the memory layer sees it.
struct TableArray {
  // The address of the global handle, not its value, so that a block made or resized through it
  // shows up in the global itself.
  Handle* handle;
  Size element;
};

template <class T>
TableArray Entry(Hdl<T>& h) {
  return {reinterpret_cast<Handle*>(&h), static_cast<Size>(sizeof(T))};
}

// Built on the first call and kept for good, which works because it holds only addresses of
// globals. An array with a value per slot must be listed here, or it is never sized, zeroed or
// freed with the others; a setting also needs its line in ResetCsoundInstrument and
// CopyCsoundInstrument.
const std::vector<TableArray>& Arrays() {
  static const std::vector<TableArray> arrays = [] {
    std::vector<TableArray> a = {
        Entry(p_CsInstrument),          Entry(p_CsInstrumentIndex),      Entry(pp_CsInstrumentName),
        Entry(pp_CsInstrumentComment),  Entry(p_CsPitchFormat),          Entry(p_CsPitchIndex),
        Entry(p_CsDilationRatioIndex),  Entry(p_CsAttackVelocityIndex),  Entry(p_CsReleaseVelocityIndex),
        Entry(p_CsPitchBendStartIndex), Entry(p_CsPitchBendEndIndex),    Entry(p_CsVolumeStartIndex),
        Entry(p_CsVolumeEndIndex),      Entry(p_CsPressureStartIndex),   Entry(p_CsPressureEndIndex),
        Entry(p_CsModulationStartIndex), Entry(p_CsModulationEndIndex),  Entry(p_CsPanoramicStartIndex),
        Entry(p_CsPanoramicEndIndex)};
    for (Hdl<double>* points : {p_CsPitchBend, p_CsVolume, p_CsPressure, p_CsModulation, p_CsPanoramic})
      for (int k = 0; k < kMappingPoints; ++k) a.push_back(Entry(points[k]));
    return a;
  }();
  return arrays;
}

void BetaNote(const char* text) {
  if (Beta) Alert1(text);
}

// The default mapping points of each control, in control-index order: x1 x2 x3 y1 y2 y3.
constexpr double U = Infpos1;   // unset
// Column k goes to the handle at index k of the control's array: column 3 of the pitchbend row,
// -200, becomes (*p_CsPitchBend[3])[j].
constexpr double kDefaultPoints[kControls][kMappingPoints] = {
    {0., 8191.5, 16383., -200., 0., 200.},   // pitchbend: cents
    {0., 64., 127., U, U, U},                // volume
    {0., 8192., 16383., U, U, U},            // modulation
    {0., 64., 127., U, U, U},                // pressure
    {0., 64., 127., U, U, U}};               // panoramic

// A Regression that maps every value to itself, with its log flags.
Regression IdentityRegression(char log) {
  Regression r{};
  r.quad12 = r.quad23 = 1;
  r.b = 1.;
  r.xfactor = r.yfactor = 1.;
  r.increasing = 1;
  r.xlog = r.ylog = log;
  return r;
}

// Frees the parameters of a slot's record: names, comments and the list.
ReturnCode FreeParameters(CsoundInstrument& in) {
  if (in.paramlist != nullptr) {
    // The walk covers the whole list rather than the first ipmax entries, so strings in entries
    // beyond ipmax are freed too.
    const int32_t n = HandleCount(in.paramlist);
    for (int32_t ip = 0; ip < n; ++ip) {
      CsoundParameter& p = (*in.paramlist)[ip];
      if (p.name != nullptr && MyDisposeHandle(&p.name) != OK) return ABORT;
      if (p.comment != nullptr && MyDisposeHandle(&p.comment) != OK) return ABORT;
    }
    if (MyDisposeHandle(&in.paramlist) != OK) return ABORT;
  } else if (in.ipmax > 0) {
    BetaNote("Err. FreeParameters(). ipmax > 0 && paramlist == NULL");
  }
  // Cleared together, so that a second call finds nothing to free and ipmax never promises entries
  // without a list.
  in.paramlist = nullptr;
  in.ipmax = 0;
  return OK;
}

// Frees what slot j owns: its name, comment and parameters.
ReturnCode FreeSlot(int32_t j) {
  // The strings and the list are reachable only through the slot, so this runs before the arrays
  // are cut or freed. The slot itself stays in place; that is the caller's part.
  if (MyDisposeHandle(&(*pp_CsInstrumentName)[j]) != OK) return ABORT;
  if (MyDisposeHandle(&(*pp_CsInstrumentComment)[j]) != OK) return ABORT;
  return FreeParameters((*p_CsInstrument)[j]);
}

CsoundParameter DefaultParameter() {
  CsoundParameter p{};
  p.name = p.comment = nullptr;
  p.combinationtype = ADD;
  p.startindex = p.endindex = p.table = -1;
  p.GENtype = 7;
  p.nameindex = -1;
  p.defaultvalue = 0.;
  return p;
}

// A fresh copy of a string handle (null stays null).
ReturnCode CopyString(CStringHandle src, CStringHandle* dst) {
  *dst = nullptr;
  // *dst is already null here. Otherwise a separate string is made, because FreeParameters
  // disposes of each slot's strings on their own and two slots must not share one.
  if (src == nullptr) return OK;
  return MystrcpyHandleToHandle(0, dst, src) == OK ? OK : ABORT;
}

bool HasName(int32_t j) { return MyHandleLen((*pp_CsInstrumentName)[j]) > 0; }

}  // namespace

// Sets the handles to null without freeing anything, so it belongs before the first table is made;
// a table that existed would be lost.
void InitCsoundInstrumentGlobals() {
  for (const TableArray& a : Arrays()) *a.handle = nullptr;
  Jinstr = 0;
  iCsoundInstrument = 0;
  CompiledRegressions = LoadedCsoundInstruments = 0;
  for (int& i : WhichCsoundInstrument) i = kNoInstrument;
  CsoundOrchestraName[0] = '\0';
}

ReturnCode MakeCsoundInstrumentsSpace() {
  // A larger table is cut down to slot 0, which the reset then blanks, name and comment included.
  if (ResizeCsoundInstrumentsSpace(1) != OK) return ABORT;
  return ResetCsoundInstrument(0, 1, 0) == OK ? OK : ABORT;
}

// The result points straight into the string's block, so it has to be used before the string is
// changed, moved or freed.
const char* InstrumentName(int j) {
  if (!IsInstrumentSlot(j) || pp_CsInstrumentName == nullptr || (*pp_CsInstrumentName)[j] == nullptr) return "";
  return *(*pp_CsInstrumentName)[j];
}

// Stored 3 gives 3 and 0 gives 0, while -1 and 255 give kNoInstrument. The upper bound is tested
// before the value is narrowed to int.
int ChannelInstrumentFromStored(long stored) {
  return stored < 0 || stored == 255 || stored > Infpos ? kNoInstrument : static_cast<int>(stored);
}

// The pointer leads into the block of p_CsInstrument and must not be kept across a resize, which
// may move that block.
Regression* RegressionOf(int j, int control) {
  if (!IsInstrumentSlot(j)) return nullptr;
  CsoundInstrument& in = (*p_CsInstrument)[j];
  switch (control) {
    case IPITCHBEND: return &in.rPitchbend;
    case IVOLUME: return &in.rVolume;
    case IMODULATION: return &in.rModulation;
    case IPRESSURE: return &in.rPressure;
    case IPANORAMIC: return &in.rPanoramic;
    default: return nullptr;
  }
}

// ResetCsoundInstrument and CopyCsoundInstrument index the result without a null test, so each
// control from 0 to kControls - 1 needs its case here.
Hdl<double>* MappingPointsOf(int control) {
  switch (control) {
    case IPITCHBEND: return p_CsPitchBend;
    case IVOLUME: return p_CsVolume;
    case IMODULATION: return p_CsModulation;
    case IPRESSURE: return p_CsPressure;
    case IPANORAMIC: return p_CsPanoramic;
    default: return nullptr;
  }
}

ReturnCode ResizeCsoundInstrumentsSpace(int n) {
  if (n < 0) return ABORT;
  // Done before the work starts, so the compiled state is dropped even when the resize then fails.
  // With n equal to Jinstr no slot changes and both values stand.
  if (n != Jinstr) CompiledRegressions = CompiledCsObjects = 0;
  if (n == 0) return ReleaseCsoundInstruments();
  const int old = Jinstr;
  if (old == 0) {
    // Made afresh: every array for n elements, or none of them.
    for (const TableArray& a : Arrays()) {
      *a.handle = GiveSpace(static_cast<Size>(n) * a.element);
      if (*a.handle == nullptr) {
        for (const TableArray& b : Arrays()) MyDisposeHandle(b.handle);
        return ABORT;
      }
      // Zero bytes leave the string handles and parameter lists null, so the code that makes the
      // strings below does not meet stray pointers.
      std::memset(**a.handle, 0, static_cast<std::size_t>(n) * a.element);
    }
  } else {
    // Slots that fall away are freed while the arrays still reach them: going from 5 to 3 frees
    // slots 3 and 4.
    for (int32_t j = n; j < old; ++j)
      if (FreeSlot(j) != OK) return ABORT;
    for (const TableArray& a : Arrays()) {
      // A failure leaves the arrays already grown larger than Jinstr, which is harmless.
      if (MySetHandleSize(a.handle, static_cast<Size>(n) * a.element) != OK) return ABORT;
      // Only the added part is zeroed: growing from 3 to 5 clears elements 3 and 4 and leaves 0 to
      // 2 as they were.
      if (n > old)
        std::memset(**a.handle + static_cast<Size>(old) * a.element, 0,
                    static_cast<std::size_t>(n - old) * a.element);
    }
  }
  // The new slots' strings first: the table grows only once they all exist.
  for (int32_t j = old; j < n; ++j) {
    if (MystrcpyStringToHandle(&(*pp_CsInstrumentName)[j], "") != OK ||
        MystrcpyStringToHandle(&(*pp_CsInstrumentComment)[j], "") != OK) {
      // Slot j is included, as its name may exist although its comment failed. Jinstr still has
      // its old value, so the slots before old remain a valid table.
      for (int32_t k = old; k <= j; ++k) {
        MyDisposeHandle(&(*pp_CsInstrumentName)[k]);
        MyDisposeHandle(&(*pp_CsInstrumentComment)[k]);
      }
      if (old == 0)
        for (const TableArray& a : Arrays()) MyDisposeHandle(a.handle);
      return ABORT;
    }
  }
  // The count is raised before the resets, since ResetCsoundInstrument turns down an index that is
  // not a slot.
  Jinstr = n;
  for (int32_t j = old; j < n; ++j) ResetCsoundInstrument(j, 0, 1);
  // If the current slot was cut off, slot 0 takes its place: slot 4 of 5 becomes 0 after a cut to
  // 3.
  if (iCsoundInstrument >= Jinstr) iCsoundInstrument = 0;
  SetCsoundInstrument(iCsoundInstrument, -1);
  return OK;
}

ReturnCode ReleaseCsoundInstruments() {
  if (p_CsInstrument != nullptr) {
    // The smaller count keeps the loop inside the block should the two differ. Unlike the resize,
    // the release goes on when a slot cannot be freed, and it returns OK in any case.
    const int32_t n = std::min<int32_t>(Jinstr, HandleCount(p_CsInstrument));
    for (int32_t j = 0; j < n; ++j) FreeSlot(j);
  }
  for (const TableArray& a : Arrays()) MyDisposeHandle(a.handle);
  Jinstr = 0;
  iCsoundInstrument = 0;
  CompiledRegressions = 0;
  return OK;
}

// The two flags give the uses seen here: (0, 1) for a slot just made, whose strings exist and
// whose list is null, and (1, 0) to blank a slot in use. With both 0 the number, name and comment
// stay and only the settings go back to their defaults.
ReturnCode ResetCsoundInstrument(int j, int resetname, int fresh) {
  if (!IsInstrumentSlot(j)) {
    BetaNote("Err. ResetCsoundInstrument(). Bad slot");
    return NO;
  }
  // Channels refer to the instrument by number, so the search comes before the number is set to -1
  // below. A fresh slot skips it, because its zeroed number would match a channel set to
  // instrument 0.
  if (!fresh) {
    for (int c = 1; c <= 16; ++c)
      if (WhichCsoundInstrument[c] == (*p_CsInstrumentIndex)[j]) {
        WhichCsoundInstrument[c] = kNoInstrument;
        break;
      }
  }
  if (resetname || fresh) (*p_CsInstrumentIndex)[j] = -1;
  (*p_CsPitchFormat)[j] = OPPC;
  (*p_CsPitchIndex)[j] = 4;
  (*p_CsDilationRatioIndex)[j] = (*p_CsAttackVelocityIndex)[j] = (*p_CsReleaseVelocityIndex)[j] = -1;
  (*p_CsPitchBendStartIndex)[j] = 8;
  (*p_CsPitchBendEndIndex)[j] = 9;
  (*p_CsVolumeStartIndex)[j] = 5;
  (*p_CsVolumeEndIndex)[j] = 6;
  (*p_CsPressureStartIndex)[j] = (*p_CsPressureEndIndex)[j] = -1;
  (*p_CsModulationStartIndex)[j] = (*p_CsModulationEndIndex)[j] = -1;
  (*p_CsPanoramicStartIndex)[j] = (*p_CsPanoramicEndIndex)[j] = -1;

  CsoundInstrument& in = (*p_CsInstrument)[j];
  // The old list is freed before the handle is cleared, since this is the only way to reach it. A
  // fresh slot has none.
  if (!fresh && FreeParameters(in) != OK) return ABORT;
  in.paramlist = nullptr;
  in.ipmax = 0;
  in.iargmax = 10;
  in.pitchbendrange = -1.;
  in.pitchbendtable = 10;
  in.volumetable = 7;
  in.pressuretable = in.modulationtable = in.panoramictable = -1;
  in.pitchbendGEN = in.volumeGEN = in.pressureGEN = in.modulationGEN = in.panoramicGEN = 7;
  in.rPitchbend = IdentityRegression(1);
  in.rVolume = in.rModulation = in.rPressure = in.rPanoramic = IdentityRegression(0);

  // Making strings may move the record's block, so the reference in is not used from here on.
  if (resetname) {
    if (MystrcpyStringToHandle(&(*pp_CsInstrumentName)[j], "") != OK ||
        MystrcpyStringToHandle(&(*pp_CsInstrumentComment)[j], "") != OK)
      return ABORT;
  }
  for (int control = 0; control < kControls; ++control) {
    Hdl<double>* points = MappingPointsOf(control);
    for (int k = 0; k < kMappingPoints; ++k) (*points[k])[j] = kDefaultPoints[control][k];
  }
  CompiledRegressions = 0;
  return OK;
}

ReturnCode ResetMoreParameter(int j, int ip) {
  if (!IsInstrumentSlot(j)) return OK;
  CsoundInstrument& in = (*p_CsInstrument)[j];
  if (in.paramlist == nullptr) return OK;
  if (ip < 0 || ip >= HandleCount(in.paramlist)) {
    BetaNote("Err. ResetMoreParameter(). Bad index");
    return OK;
  }
  CsoundParameter& p = (*in.paramlist)[ip];
  // The strings go first, because the assignment below overwrites the handles to them. The entry
  // stays in the list and ipmax is unchanged.
  MyDisposeHandle(&p.name);
  MyDisposeHandle(&p.comment);
  p = DefaultParameter();
  return OK;
}

// Copies the settings and parameters but not the number, name or comment, which the target keeps.
ReturnCode CopyCsoundInstrument(int from, int to) {
  if (!IsInstrumentSlot(from) || !IsInstrumentSlot(to)) return NO;
  if (from == to) return OK;
  for (Hdl<int32_t> a : {p_CsPitchIndex, p_CsDilationRatioIndex, p_CsAttackVelocityIndex,
                         p_CsReleaseVelocityIndex, p_CsPitchBendStartIndex, p_CsPitchBendEndIndex,
                         p_CsVolumeStartIndex, p_CsVolumeEndIndex, p_CsPressureStartIndex,
                         p_CsPressureEndIndex, p_CsModulationStartIndex, p_CsModulationEndIndex,
                         p_CsPanoramicStartIndex, p_CsPanoramicEndIndex})
    (*a)[to] = (*a)[from];
  (*p_CsPitchFormat)[to] = (*p_CsPitchFormat)[from];
  for (int control = 0; control < kControls; ++control) {
    Hdl<double>* points = MappingPointsOf(control);
    for (int k = 0; k < kMappingPoints; ++k) (*points[k])[to] = (*points[k])[from];
  }
  if (FreeParameters((*p_CsInstrument)[to]) != OK) return ABORT;
  const CsoundInstrument source = (*p_CsInstrument)[from];
  CsoundInstrument copy = source;
  // The plain copy of the record still carries the source's list. It is dropped here so that the
  // two slots never own the same block.
  copy.paramlist = nullptr;
  copy.ipmax = 0;
  if (source.paramlist != nullptr) {
    // The smallest of the three bounds wins: with ipmax 10 and a list of 6 entries at most 6 are
    // copied, and the rest of the new list keeps its defaults.
    const int32_t n = std::min<int32_t>(std::min<int32_t>(source.ipmax, IPMAX), HandleCount(source.paramlist));
    Hdl<CsoundParameter> list = GiveSpaceFor<CsoundParameter>(IPMAX);
    // A failure from here on leaves the target without parameters, while its indices and mapping
    // points are already those of the source.
    if (list == nullptr) return ABORT;
    // All entries get null strings before any copying, because FreeParameters later walks the
    // whole list and disposes of each handle that is not null.
    for (int ip = 0; ip < IPMAX; ++ip) (*list)[ip] = DefaultParameter();
    for (int32_t ip = 0; ip < n; ++ip) {
      // The source may move while strings are made: it is read afresh each time.
      CsoundParameter p = (*(*p_CsInstrument)[from].paramlist)[ip];
      CStringHandle name = nullptr, comment = nullptr;
      if (CopyString(p.name, &name) != OK || CopyString(p.comment, &comment) != OK) {
        MyDisposeHandle(&name);
        // Only entries before ip hold copied strings; the name of entry ip is still in the local
        // handle.
        for (int32_t k = 0; k < ip; ++k) {
          MyDisposeHandle(&(*list)[k].name);
          MyDisposeHandle(&(*list)[k].comment);
        }
        MyDisposeHandle(&list);
        return ABORT;
      }
      p.name = name;
      p.comment = comment;
      (*list)[ip] = p;
    }
    copy.paramlist = list;
    copy.ipmax = IPMAX;
  }
  (*p_CsInstrument)[to] = copy;
  CompiledRegressions = 0;
  return OK;
}

int CheckMinimumSpecsForInstrument(int j) {
  if (!IsInstrumentSlot(j)) return 0;
  // A slot whose number was reset to -1 is refused here. The name is looked at only once the
  // number has passed.
  if ((*p_CsInstrumentIndex)[j] < 1) {
    RefuseValue("Instrument index should be a positive integer");
    SetField(nullptr, wCsoundInstruments, kNumberItem, "[?]");
    SelectField(nullptr, wCsoundInstruments, kNumberItem, 1);
    return 0;
  }
  if (!HasName(j)) {
    RefuseValue("Instrument name shouldn't be blank as it is used by QM2");
    SetField(nullptr, wCsoundInstruments, kNameItem, "[New instrument]");
    return 0;
  }
  return 1;
}

void ClearCsoundInstruments() {
  ClearWindow(1, wCsoundTables);
  // Read before the table is cut and the slot shown again, so that it tells the state found on
  // entry.
  const bool had = LoadedCsoundInstruments || Dirty[wCsoundInstruments] || Created[wCsoundInstruments];
  ResizeCsoundInstrumentsSpace(1);
  // After a successful cut to one slot the current slot is 0, the only one left.
  if (had) ResetCsoundInstrument(iCsoundInstrument, 1, 0);
  for (int ch = 1; ch <= 16; ++ch) WhichCsoundInstrument[ch] = kNoInstrument;
  if (had) SetCsoundInstrument(iCsoundInstrument, -1);
  // Needed even after the resize, which leaves CompiledCsObjects alone when the table already had
  // one slot.
  ForgetInstrumentsInScores();
  LoadedCsoundInstruments = 0;
}

void ForgetInstrumentsInScores() {
  // Entries 0 and 1 are left as they are. Without a table only the count below is cleared.
  if (p_CompiledCsoundScore != nullptr)
    for (int j = 2; j < HandleCount(p_CompiledCsoundScore); ++j) (*p_CompiledCsoundScore)[j] = 0;
  CompiledCsObjects = 0;
}

int FindCsoundInstrument(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && IsWhiteSpace(s.front())) s.erase(s.begin());
  while (!s.empty() && IsWhiteSpace(s.back())) s.pop_back();
  // Only plain digits make a number: " 12 " is trimmed and looked up as 12, while "-3" is looked
  // up as a name. An empty text is neither and goes to the message.
  bool number = !s.empty();
  for (char c : s)
    if (c < '0' || c > '9') number = false;
  long value = 0;
  if (number) {
    // Digits beyond any instrument number are still a number: no slot carries it.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // strtoll stops at its largest value on overflow, and this bound brings the result into range
    // before the comparison.
    value = v > Infpos ? Infpos : static_cast<long>(v);
    for (int j = 0; j < Jinstr; ++j)
      if ((*p_CsInstrumentIndex)[j] == value) return static_cast<int>(value);
  } else if (!s.empty()) {
    // The instrument's number is returned, not its slot; of two slots with the same name the first
    // one counts.
    for (int j = 0; j < Jinstr; ++j)
      if (Mystrcmp((*pp_CsInstrumentName)[j], s.c_str()) == 0) return (*p_CsInstrumentIndex)[j];
  }
  if (Jinstr <= 1) Print(wTrace, "\rYou probably forgot to create or load a ‘-cs’ instrument file\r"_mr);
  // The name is cut to 200 characters below, which leaves room for the rest of the sentence.
  char line[300];
  if (number)
    std::snprintf(line, sizeof line, "Instrument %ld was not found in the ‘-cs’ instrument file\r"_mr, value);
  else
    std::snprintf(line, sizeof line, "Instrument “%s” was not found in the ‘-cs’ instrument file\r"_mr,
                  s.substr(0, 200).c_str());
  Print(wTrace, line);
  return ABORT;
}
