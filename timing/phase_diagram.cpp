#include "timing/phase_diagram.h"

#include <limits>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "timing/item_timing.h"
#include "timing/phase_columns.h"

Hdl<PhaseLine> p_Seq;
Hdl<int32_t> p_T;
Hdl<SoundObjectInstance> p_Instance;
Hdl<Hdl<ObjectSpecs>> p_ObjectSpecs;

void InitPhaseDiagramGlobals() {
  p_Seq = nullptr;
  p_T = nullptr;
  p_Instance = nullptr;
  p_ObjectSpecs = nullptr;
}

namespace {

// A table of count records, zeroed; null after the memory layer's alert. A count
// that no block can hold is refused the same way.
template <class T>
Hdl<T> NewTable(int64_t count) {
  if (count < 0 || count > std::numeric_limits<Size>::max() / static_cast<int64_t>(sizeof(T))) {
    Alert1("QM2 ran out of memory before completing the current task.You may want to save your work before "
           "continuing.");
    return nullptr;
  }
  Hdl<T> h = GiveSpaceFor<T>(count);
  if (h == nullptr) return nullptr;
  for (int64_t i = 0; i < count; ++i) (*h)[i] = T{};
  return h;
}

void FreeList(Hdl<SpecNode> node) {
  // A list is as long as the tags and lines attached: the walk ends at its null.
  while (node != nullptr) {
    Hdl<SpecNode> next = (*node)->next;
    MyDisposeHandle(&node);
    node = next;
  }
}

void FreeTables(Hdl<int32_t>* p_lastcolumn) {
  MyDisposeHandle(&p_T);
  if (p_lastcolumn != nullptr) MyDisposeHandle(p_lastcolumn);
  if (p_Seq != nullptr) {
    for (int32_t i = 0; i < HandleCount(p_Seq); ++i) MyDisposeHandle(&(*p_Seq)[i]);
    MyDisposeHandle(&p_Seq);
  }
  if (p_Instance != nullptr) {
    for (int32_t k = 0; k < HandleCount(p_Instance); ++k) {
      InstanceParameters& values = (*p_Instance)[k].contparameters;
      if (values.values == nullptr) continue;
      for (int32_t i = 0; i < HandleCount(values.values); ++i) MyDisposeHandle(&(*values.values)[i].coords);
      MyDisposeHandle(&values.values);
      values.number = 0;
    }
  }
  if (p_ObjectSpecs != nullptr) {
    for (int32_t k = 0; k < HandleCount(p_ObjectSpecs); ++k) {
      Hdl<ObjectSpecs>& specs = (*p_ObjectSpecs)[k];
      if (specs == nullptr) continue;
      FreeList((*specs)->waitlist);
      FreeList((*specs)->scriptlist);
      MyDisposeHandle(&(*specs)->switches);
      MyDisposeHandle(&specs);
    }
    MyDisposeHandle(&p_ObjectSpecs);
  }
  MyDisposeHandle(&p_Instance);
}

}  // namespace

ReturnCode MakeEventSpace(Hdl<int32_t>* p_lastcolumn) {
  if (p_lastcolumn == nullptr || Maxconc < 1 || Maxevent < 2) {
    if (Beta) Alert1("Err. MakeEventSpace(). The item was not sized");
    return ABORT;
  }
  // What a diagram left behind is not inherited by the next one.
  FreeTables(p_lastcolumn);
  // A new diagram tells its skipped objects once.
  ToldSkipped = 0;
  *p_lastcolumn = NewTable<int32_t>(Maxconc);
  if (*p_lastcolumn != nullptr) p_Seq = NewTable<PhaseLine>(Maxconc);
  if (p_Seq != nullptr) p_Instance = NewTable<SoundObjectInstance>(Maxevent);
  if (p_Instance != nullptr) p_ObjectSpecs = NewTable<Hdl<ObjectSpecs>>(Maxevent);
  if (p_ObjectSpecs == nullptr) {
    // No half-made diagram is left for the filling to run into.
    FreeTables(p_lastcolumn);
    return ABORT;
  }
  return DoSystem();
}

ReturnCode ReleasePhaseDiagram(int32_t /*nmax*/, Hdl<int32_t>* p_lastcolumn) {
  FreeTables(p_lastcolumn);
  return DoSystem();
}
