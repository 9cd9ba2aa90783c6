#include "soundobjects/prototype_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_store.h"

namespace {

std::string Number(long v) {
  char s[24];
  std::snprintf(s, sizeof s, "%ld", v);
  return s;
}

// The front page as far as the store alone fills it: name, comment, duration,
// instruments document and kind flags. The drawing joins with the graphics.
int SetPrototypePage1(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  const char* name = p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr ? *(*p_Vok)[j] : "";
  SetField(nullptr, wPrototypes, 2, ("<<" + std::string(name) + ">>").substr(0, kFieldSize - 1).c_str());
  const CStringHandle comment = (*pp_Comment)[j];
  const std::string shown =
      comment != nullptr
          ? std::string(*comment, strnlen(*comment, static_cast<std::size_t>(MyGetHandleSize(comment))))
                .substr(0, kFieldSize - 1)
          : std::string("[Comment on this prototype]");
  SetField(nullptr, wPrototypes, 32, shown.c_str());
  SetField(nullptr, wPrototypes, 39, Number((*p_Dur)[j]).c_str());
  SetField(nullptr, wPrototypes, 44, FileName[wCsoundInstruments][0] ? FileName[wCsoundInstruments] : "[no file]");
  const int8_t kind = (*p_Type)[j];
  SwitchOnOff(nullptr, wPrototypes, 3, (kind & kMIDISequenceKind) ? 1 : 0);
  SwitchOnOff(nullptr, wPrototypes, 4, (kind & kOtherKind) ? 1 : 0);
  SwitchOnOff(nullptr, wPrototypes, 5, (kind & kCsoundScoreKind) ? 1 : 0);
  return DoSystem();
}

}  // namespace

int SetPrototypePage5(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  const int32_t tref = (*p_Tref)[j];
  const int32_t dur = (*p_Dur)[j];
  const bool striated = tref >= 4;
  SwitchOnOff(nullptr, wPrototypes5, 5, striated ? 1 : 0);
  SetField(nullptr, wPrototypes5, 6, striated ? Number(tref).c_str() : "");
  SetField(nullptr, wPrototypes5, 9, Number(dur).c_str());
  std::string beats, whole;
  if (striated && dur >= 4) {
    const double x = static_cast<double>(dur) / tref;
    char s[48];
    std::snprintf(s, sizeof s, "%.3f", x);
    beats = s;
    double n = std::floor(x);
    if (x - n > .5) n += 1.;
    std::snprintf(s, sizeof s, "%.1f", std::max(n, 1.));
    whole = s;
  }
  SetField(nullptr, wPrototypes5, 49, beats.c_str());
  SetField(nullptr, wPrototypes5, 10, whole.c_str());
  const double quan = (*p_Quan)[j];
  SetField(nullptr, wPrototypes5, 20, quan > .01 ? Number(static_cast<long>(tref / quan)).c_str() : "");
  return DoSystem();
}

ReturnCode GetPrototype(int force) {
  if (!IsTerminalPrototype(iProto)) return OK;
  if (!force && !Dirty[wPrototypes]) return OK;
  return CheckConsistency(iProto, 1);
}

int SetPrototype(int32_t j) {
  if (Jvok <= 2) {
    SetField(nullptr, wPrototypes, 44, "[no file]");
    return 0;
  }
  if (j <= 1) iProto = j = 2;
  if (j >= Jvok) iProto = j = Jvok - 1;
  if (!IsTerminalPrototype(j)) return 0;
  if (CheckConsistency(j, 0) != 1) return 0;
  int r = SetPrototypePage1(j);
  const int page5 = SetPrototypePage5(j);
  if (r == 1) r = page5;
  // The other pages join with the editor's dialogs.
  return r;
}
