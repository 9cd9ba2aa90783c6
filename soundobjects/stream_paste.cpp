#include "soundobjects/stream_paste.h"

#include <algorithm>
#include <cmath>

#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"

namespace {

constexpr int32_t kFirstCodeRecords = 50;   // a prototype's first code block

}  // namespace

int ChangedProtoType(int32_t j) {
  if (IsPrototypeSlot(j)) (*p_PasteDone)[j] = 0;
  return 1;
}

ReturnCode PasteStreamToPrototype(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  const int32_t imax = Stream.code != nullptr ? std::min(Stream.imax, HandleCount(Stream.code)) : 0;
  if (imax <= 0) return OK;
  // Replacing all of it, the one way to paste of this version.
  if (UsableMIDIsize(j) > 0 &&
      Answer("The sound-object prototype will be replaced with the selection. Can't be undone. Proceed", 'N') != YES)
    return OK;
  Hdl<MIDIcode>& code = (*pp_MIDIcode)[j];
  if (code == nullptr && (code = GiveSpaceFor<MIDIcode>(kFirstCodeRecords)) == nullptr) return ABORT;
  if (DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, j) != 1) return ABORT;
  const auto putBack = [j]() { return PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, j) == 1 ? OK : ABORT; };
  if (HandleCount(code) <= imax + 1 && MySetHandleSize(&code, static_cast<Size>((imax + 2) * sizeof(MIDIcode))) != OK) {
    putBack();
    return ABORT;
  }
  (*p_Ifrom)[j] = 0;
  (*p_PasteDone)[j] = 0;
  // The stream's beat over the prototype's reference period.
  double g = 1.;
  if (Stream.pclock > 0 && Stream.qclock > 0) {
    const double beat = static_cast<double>(Stream.pclock) * 1000. / Stream.qclock;
    if ((*p_Tref)[j] > 3) g = beat / (*p_Tref)[j];
    else (*p_Tref)[j] = static_cast<int32_t>(beat);
  }
  const MIDIcode* in = *Stream.code;
  MIDIcode* out = *code;
  for (int32_t i = 0; i < imax; ++i) {
    out[i] = in[i];
    if (g != 1.) out[i].time = static_cast<int32_t>(std::trunc(in[i].time / g));
  }
  (*p_MIDIsize)[j] = imax;
  if (putBack() != OK) return ABORT;
  (*p_Quan)[j] = 0.;
  if (SetPrototypeDuration(j, nullptr) != OK) return ABORT;
  if (Stream.cyclic) {
    (*p_PeriodMode)[j] = kModePercent;
    (*p_BeforePeriod)[j] = 0.f;
  }
  SetPrototypePage5(j);
  SetPrototype(j);
  UpdateDirty(1, wPrototypes);
  return OK;
}
