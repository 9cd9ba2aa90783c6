/*
 * Reads numbered name tables from string-list resources into handles and publishes them through
 * the globals below. LoadStrings drives it: it clears the globals, then either takes back the set
 * remembered in gKept or runs LoadStringResource for the three lists and lets KeepLists remember
 * them, and ends with DoSystem. Slot i of a name table and slot i of its number tables come from
 * the same resource string, so they must be built, freed and restored together.
 * GeneralMIDIpatchName then searches by the stored number, not by the slot.
 */
#include "core/string_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/return_code.h"
#include "platform/memory.h"
#include "platform/resources.h"

CStringTable p_GramProcedure;
Hdl<int32_t> p_ProcNdx;
Hdl<int32_t> p_ProcNArg;
int MaxProc;
CStringTable p_PerformanceControl;
Hdl<int32_t> p_PerfCtrlNdx;
Hdl<int32_t> p_PerfCtrlNArg;
int MaxPerformanceControl;
CStringTable p_GeneralMIDIpatch;
Hdl<int32_t> p_GeneralMIDIpatchNdx;
int MaxGeneralMIDIpatch;

namespace {

// These tables live until quit and are freed by ClearLockedSpace, which releases
// them outside the memory accounting: they are made outside it too.
Handle NewLockedBlock(Size n, int lock) {
  // Plain block calls of the platform layer, not GiveSpace, so that the release outside the
  // accounting matches.
  Handle h = plat::NewBlock(n);
  if (h != nullptr && lock) plat::LockBlock(h, true);
  return h;
}

void FreeBlock(Handle h) {
  if (h == nullptr) return;
  plat::UnlockBlock(h);
  plat::DisposeBlock(h);
}

// Frees a partly built table and its companions.
void FreeTables(CStringTable* p_strings, int made, Hdl<int32_t>* p_index, Hdl<int32_t>* p_nargs) {
  // made is the number of names already stored: slots 0 to made - 1 are freed, and they must go
  // before the table, which holds the handles to them. The caller's pointers are set to null so
  // that no global keeps a freed block.
  if (*p_strings != nullptr) {
    for (int i = 0; i < made; ++i) FreeBlock(reinterpret_cast<Handle>((**p_strings)[i]));
    FreeBlock(reinterpret_cast<Handle>(*p_strings));
    *p_strings = nullptr;
  }
  for (Hdl<int32_t>* p : {p_index, p_nargs}) {
    if (p != nullptr && *p != nullptr) {
      FreeBlock(reinterpret_cast<Handle>(*p));
      *p = nullptr;
    }
  }
}

// The lists never change once read: a start-up made again in the same process (a
// new input of a fuzz harness) takes them as they are, while the memory layer still
// holds them (plat::KeepBlock).
struct KeptLists {
  // Compared in LoadStrings with the current generation: the handles below are used when the two
  // are equal.
  uint64_t generation = 0;   // plat::KeptBlocksGeneration() when read; 0: none
  CStringTable procedures = nullptr, controls = nullptr, patches = nullptr;
  Hdl<int32_t> procIndex = nullptr, procArgs = nullptr, controlIndex = nullptr, controlArgs = nullptr,
               patchIndex = nullptr;
  int procCount = 0, controlCount = 0, patchCount = 0;
};
KeptLists gKept;

// Runs after all three lists are loaded, since it hands the finished blocks to the memory layer
// before it notes the generation.
void KeepLists() {
  KeepHandleTable(p_GramProcedure, MaxProc);
  KeepHandleTable(p_PerformanceControl, MaxPerformanceControl);
  KeepHandleTable(p_GeneralMIDIpatch, MaxGeneralMIDIpatch);
  for (const Hdl<int32_t> h : {p_ProcNdx, p_ProcNArg, p_PerfCtrlNdx, p_PerfCtrlNArg, p_GeneralMIDIpatchNdx})
    KeepHandle(h);
  // The values follow the field order of KeptLists. Several neighbours have the same type, so a
  // swapped pair would still compile and give back the wrong table.
  gKept = {plat::KeptBlocksGeneration(), p_GramProcedure, p_PerformanceControl, p_GeneralMIDIpatch, p_ProcNdx,
           p_ProcNArg, p_PerfCtrlNdx, p_PerfCtrlNArg, p_GeneralMIDIpatchNdx, MaxProc, MaxPerformanceControl,
           MaxGeneralMIDIpatch};
}

}  // namespace

// The 0 is passed on as the loader's result, which LoadStrings turns into ABORT because it isn't
// OK.
int ListError(const char* format, long a, long b) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, format, a, b);
  Alert1(text);
  EmergencyExit = 1;
  return 0;
}

// Forgets the tables without freeing them; gKept is left as it is, so LoadStrings can still take
// the lists back.
void InitStringListGlobals() {
  p_GramProcedure = p_PerformanceControl = p_GeneralMIDIpatch = nullptr;
  p_ProcNdx = p_ProcNArg = p_PerfCtrlNdx = p_PerfCtrlNArg = p_GeneralMIDIpatchNdx = nullptr;
  MaxProc = MaxPerformanceControl = MaxGeneralMIDIpatch = 0;
}

// The pointer returned leads into the table's own block and must not be freed or kept beyond the
// table.
const char* GeneralMIDIpatchName(int program) {
  if (program < 1 || program > 128 || p_GeneralMIDIpatch == nullptr || p_GeneralMIDIpatchNdx == nullptr) return nullptr;
  // The smallest of the three counts bounds the search, so neither block is read past its end if
  // they disagree.
  const int n = std::min({MaxGeneralMIDIpatch, HandleCount(p_GeneralMIDIpatch), HandleCount(p_GeneralMIDIpatchNdx)});
  for (int i = 0; i < n; ++i)
    if ((*p_GeneralMIDIpatchNdx)[i] == program && (*p_GeneralMIDIpatch)[i] != nullptr) return *(*p_GeneralMIDIpatch)[i];
  return nullptr;
}

// The blocks are made first, then filled string by string. *p_count receives the count at the very
// end, so a load that fails after the list was found leaves it 0.
ReturnCode LoadStringResource(CStringTable* p_strings, Hdl<int32_t>* p_index, Hdl<int32_t>* p_nargs, int id,
                       int* p_count, int lock) {
  if (p_strings == nullptr || p_count == nullptr) return ABORT;
  const plat::StringListResource* list = plat::GetStringList(static_cast<int16_t>(id));
  if (list == nullptr) return ListError("Error %ld loading resource string list ID %ld", plat::ResError(), id);
  const int count = static_cast<int>(list->strings.size());
  *p_count = 0;
  // An empty list still asks for one slot, so that no block of zero bytes is requested.
  const Size tableBytes = static_cast<Size>((count > 0 ? count : 1) * sizeof(CStringHandle));
  const Size intBytes = static_cast<Size>((count > 0 ? count : 1) * sizeof(int32_t));
  *p_strings = reinterpret_cast<CStringTable>(NewLockedBlock(tableBytes, lock));
  if (p_index) *p_index = reinterpret_cast<Hdl<int32_t>>(NewLockedBlock(intBytes, lock));
  if (p_nargs) *p_nargs = reinterpret_cast<Hdl<int32_t>>(NewLockedBlock(intBytes, lock));
  if (*p_strings == nullptr || (p_index && *p_index == nullptr) || (p_nargs && *p_nargs == nullptr)) {
    // No name is stored yet, hence 0: just the blocks that could be had are released.
    FreeTables(p_strings, 0, p_index, p_nargs);
    return ABORT;
  }
  for (int i = 0; i < count; ++i) (**p_strings)[i] = nullptr;
  for (int i = 0; i < count; ++i) {
    const std::string& s = list->strings[static_cast<std::size_t>(i)];
    // Counted from 1 for the message: slot 0 is reported as string 1.
    const long position = i + 1;
    if (s.empty()) {
      FreeTables(p_strings, i, p_index, p_nargs);
      return ListError("Error loading %ldth string in resource list ID %ld", position, id);
    }
    // With both number tables, "7 2 abc" reads 7 and leaves pos at 1, steps to 2, reads 2 and
    // leaves pos at 3, then steps to 4, where the name "abc" begins. With p_index alone, "7 abc"
    // gives 7 and the name from offset 2. With neither, the whole string is the name.
    int32_t pos = 0;
    bool numbered = false;
    if (p_index != nullptr) {
      const int32_t n = GetInteger(1, s.c_str(), &pos);
      if (n == Infpos) {
        FreeTables(p_strings, i, p_index, p_nargs);
        return ListError("Error loading %ldth string in resource list ID %ld", position, id);
      }
      (**p_index)[i] = n;
      numbered = true;
    }
    if (p_nargs != nullptr) {
      ++pos;   // the blank between the two numbers
      // A string that ends after its first number isn't read further; it counts as a bad string.
      const int32_t n = pos < static_cast<int32_t>(s.size()) ? GetInteger(1, s.c_str(), &pos) : Infpos;
      if (n == Infpos) {
        FreeTables(p_strings, i, p_index, p_nargs);
        return ListError("Error loading %ldth string in resource list ID %ld", position, id);
      }
      (**p_nargs)[i] = n;
      numbered = true;
    }
    if (numbered) ++pos;   // the blank before the name
    // For "7 2" pos has reached 4 with a size of 3; substr throws for a start beyond the size, so
    // pos is brought back to 3 and the name is empty.
    if (pos > static_cast<int32_t>(s.size())) pos = static_cast<int32_t>(s.size());
    const std::string name = s.substr(static_cast<std::size_t>(pos));
    Handle h = NewLockedBlock(static_cast<Size>(name.size() + 1), lock);
    // Lack of memory gives ABORT without an alert and leaves EmergencyExit alone, unlike a bad
    // string.
    if (h == nullptr) {
      FreeTables(p_strings, i, p_index, p_nargs);
      return ABORT;
    }
    std::memcpy(*h, name.c_str(), name.size() + 1);
    (**p_strings)[i] = reinterpret_cast<CStringHandle>(h);
  }
  *p_count = count;
  return OK;
}

ReturnCode LoadStrings() {
  // The HTML entities, the miscellaneous texts and the script instructions are read
  // by their own owners.
  p_GramProcedure = p_PerformanceControl = p_GeneralMIDIpatch = nullptr;
  p_ProcNdx = p_ProcNArg = p_PerfCtrlNdx = p_PerfCtrlNArg = p_GeneralMIDIpatchNdx = nullptr;
  MaxProc = MaxPerformanceControl = MaxGeneralMIDIpatch = 0;
  // Equal generations mean that the remembered blocks are still held, so no resource is read.
  // DoSystem has to run on this path too.
  if (gKept.generation == plat::KeptBlocksGeneration()) {
    p_GramProcedure = gKept.procedures;
    p_PerformanceControl = gKept.controls;
    p_GeneralMIDIpatch = gKept.patches;
    p_ProcNdx = gKept.procIndex;
    p_ProcNArg = gKept.procArgs;
    p_PerfCtrlNdx = gKept.controlIndex;
    p_PerfCtrlNArg = gKept.controlArgs;
    p_GeneralMIDIpatchNdx = gKept.patchIndex;
    MaxProc = gKept.procCount;
    MaxPerformanceControl = gKept.controlCount;
    MaxGeneralMIDIpatch = gKept.patchCount;
    return DoSystem();
  }
  if (LoadStringResource(&p_GramProcedure, &p_ProcNdx, &p_ProcNArg, kGramProcedureList, &MaxProc, 1) != OK)
    return ABORT;
  if (LoadStringResource(&p_PerformanceControl, &p_PerfCtrlNdx, &p_PerfCtrlNArg, kPerformanceControlList,
                         &MaxPerformanceControl, 1) != OK)
    return ABORT;
  // These strings carry one number before the name, so no argument table is asked for.
  if (LoadStringResource(&p_GeneralMIDIpatch, &p_GeneralMIDIpatchNdx, nullptr, kGeneralMIDIList, &MaxGeneralMIDIpatch,
                         1) != OK)
    return ABORT;
  KeepLists();
  return DoSystem();
}
