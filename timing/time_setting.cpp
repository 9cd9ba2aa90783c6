#include "timing/time_setting.h"

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/macroman.h"
#include "scripts/recording.h"

int LimTimeSet;

void InitTimeSettingGlobals() { LimTimeSet = 0; }

namespace {

// A pending stop request, or the time limit passed. 1 to go on.
int Pending(int checklimit, const uint32_t* p_t0) {
  if (EventState != NO) return EventState;
  if (LimTimeSet && checklimit && IsMidiDriverOn() && p_t0 != nullptr && Time_res > 0 &&
      GetDriverTime() > *p_t0 + static_cast<uint32_t>(TimeMax / Time_res)) {
    ShowMessage(1, wMessage, "Max time elapsed!");
    return QUICK;
  }
  return 1;
}

}  // namespace

int InterruptTimeSet(int checklimit, uint32_t* p_t0) {
  if (Improvize && !WriteMIDIfile && !OutCsound) {
    const int r = ListenMIDI(0, 0, 0);
    if (r == ENDREPEAT) return ENDREPEAT;
    if (r == ABORT || SkipFlag) return ABORT;
    if (r == QUICK) return QUICK;
    if (r == QUIT) return QUIT;
  }
  const int answer = MyButton(2);
  if (answer == 0) return Pending(checklimit, p_t0);
  StopCount(0);
  Interrupted = 1;
  const int alphabetDirty = Dirty[wAlphabet];
  Dirty[wAlphabet] = 0;
  const int compiled = CompiledGr;
  int r = answer;
  if (answer == 1) {
    do {
      r = MainEvent();
    } while (r != RESUME && r != STOP && r != QUIT);
    PauseOn = 0;
    if (r == RESUME) EventState = NO;
  }
  const int edited = Dirty[wAlphabet];
  Dirty[wAlphabet] = Dirty[wAlphabet] || alphabetDirty;
  if (r == QUIT) return QUIT;
  if (r == STOP) return ABORT;
  if (edited && compiled) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return ABORT;
  }
  if (LoadedIn && !CompiledIn) {
    const int c = CompileInteraction();
    if (c != OK) return c;
  }
  if (Dirty[wTimeAccuracy]) {
    const int m = ResetMIDI(0);
    if (m == ABORT || m == QUIT) return m;
    CheckSettings();
    Dirty[wTimeAccuracy] = 0;
    return AGAIN;
  }
  if (p_t0 != nullptr && IsMidiDriverOn()) *p_t0 = GetDriverTime();
  PleaseWait();
  return Pending(checklimit, p_t0);
}
