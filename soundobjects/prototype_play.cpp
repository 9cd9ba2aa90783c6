// Playing a sound-object prototype alone from its editor: its name is played as an
// item, one beat of its reference period to the metronome's beat.

#include <cstring>

#include "core/default_performance_values.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strings.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/metronome_procedures.h"
#include "platform/windows.h"
#include "platform/macroman.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "timing/performance.h"
#include "timing/play_commands.h"

namespace {

// What a play from the editor changes, given back when it ends.
class SavedPlaySettings {
 public:
  // The values are copied at construction, so the object must exist before PlayPrototype changes
  // any of them.
  SavedPlaySettings()
      : pclock_(Pclock), qclock_(Qclock), showGraphic_(ShowGraphic), displayTimeSet_(DisplayTimeSet),
        volume_(DeftVolume) {}
  // Runs on each return taken after construction, failures included, so those exits need no
  // cleanup of their own. PlayFromInsertionPoint is cleared rather than restored, and the clock
  // values go back before SetTempo is called.
  ~SavedPlaySettings() {
    PlayFromInsertionPoint = 0;
    DeftVolume = volume_;
    ShowGraphic = showGraphic_;
    DisplayTimeSet = displayTimeSet_;
    Pclock = pclock_;
    Qclock = qclock_;
    SetButtons(1);
    SetTempo();
    if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  }
  // A copy would put the settings back a second time, when its own life ended.
  SavedPlaySettings(const SavedPlaySettings&) = delete;
  SavedPlaySettings& operator=(const SavedPlaySettings&) = delete;

 private:
  double pclock_, qclock_;
  int showGraphic_, displayTimeSet_;
  int volume_;
};

}  // namespace

ReturnCode PlayPrototype(int32_t j) {
  // The terminal test also proves that j lies inside the store, which the array reads below depend
  // on.
  if (!IsTerminalPrototype(j) || UsableMIDIsize(j) <= 0) {
    Alert1("This sound-object contains no MIDI message");
    TellFailure("This sound-object contains no MIDI message");
    return STOP;
  }
  if (!((*p_Type)[j] & kMIDISequenceKind)) {
    Alert1("Can't play this sound-object unless ‘MIDI sequence’ is checked"_mr);
    TellFailure("Can't play this sound-object unless ‘MIDI sequence’ is checked"_mr);
    return 5;
  }
  if ((*p_Dur)[j] <= 2) {
    if (Beta) Alert1("Err. PlayPrototype(). null duration");
    return 0;
  }
  const SavedPlaySettings saved;
  ShowGraphic = DisplayTimeSet = 0;
  SetButtons(1);
  bool told = false;
  int32_t beat = (*p_Dur)[j];
  if (Nature_of_time == 1) {
    // A reference period of 2 or less leaves the whole duration as the beat: with a duration of
    // 1500, a period of 0 gives 1500 and a period of 500 gives 500.
    if ((*p_Tref)[j] > 2) beat = (*p_Tref)[j];
  } else {
    FlashInfo("Time is ‘smooth’: type cmd-T to modify"_mr);
    told = true;
  }
  if ((*p_Tpict)[j] > 0 && !ConvertMIDItoCsound) {
    PlayFromInsertionPoint = 1;
    if (told) WaitABit(1000);
    FlashInfo("Playing object after insertion point");
    told = true;
  }
  // The beat is at least 3 here, and exactly 3 keeps the current clock. Otherwise 1000 over the
  // beat is reduced: 1500 gives 2 to 3.
  if (beat > 3) {
    const int r = Simplify(2147483647., 1000., beat, &Qclock, &Pclock);
    if (r != 1) return r;
    SetTempo();
  }
  DeftVolume = 127;
  CStringHandle text = nullptr;
  // Made before the two flags are raised, so a failure here leaves them down.
  if (MystrcpyStringToHandle(&text, PrototypeName(j)) != OK) return ABORT;
  if (told) WaitABit(500);
  PlayPrototypeOn = NoRepeat = 1;
  const ReturnCode r = PlayHandle(&text, 0);
  PlayPrototypeOn = NoRepeat = 0;
  MyDisposeHandle(&text);
  if (ConvertMIDItoCsound) GetCsoundScore(iProto);
  return r;
}
