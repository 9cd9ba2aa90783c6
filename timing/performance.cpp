#include "timing/performance.h"

#include <algorithm>
#include <cstdio>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "soundobjects/midi_file_writer.h"

uint32_t ComputeStart;
int32_t MaxComputeTime;
int ItemOutPutOn;
int PlayFromInsertionPoint;

namespace {

constexpr int64_t kPollMs = 10;     // between two looks at the driver clock
constexpr int64_t kGraceMs = 1000;  // what a wait allows beyond the time the output needs

int64_t UnitMs() { return std::max<int32_t>(Time_res, 1); }

// Driver units until the last message sent is due.
int64_t Ahead() { return static_cast<int64_t>(Tcurr) - static_cast<int64_t>(GetDriverTime()); }

// The time a wait may still spend waiting. Only its own sleeps count, so that a pause
// (which lasts as long as the user likes) does not end it.
class WaitBudget {
 public:
  explicit WaitBudget(int64_t neededMs) : leftMs_(std::max<int64_t>(neededMs, 0) + kGraceMs) {}
  bool Spent() const { return leftMs_ <= 0; }
  // Sleeps (or moves the virtual clock on) towards a date ms away. On the virtual
  // clock nothing comes between two looks but what was there before the wait: the
  // clock moves on in one step to the last second of the countdown, then to the date.
  void Sleep(int64_t ms) {
    int64_t step = std::clamp<int64_t>(ms, 1, kPollMs);
    if (plat::CurrentClockMode() == plat::ClockMode::Virtual && ms > kPollMs) {
      const int64_t lastSecond = 999 / UnitMs() * UnitMs();   // whole driver units under a second
      step = ms > lastSecond ? ms - lastSecond : ms;
    }
    WaitABit(static_cast<int32_t>(step));
    leftMs_ -= step;
  }

 private:
  int64_t leftMs_;
};

// The countdown in the Message window, told when the whole seconds change.
void TellSeconds(const char* format, int64_t units, int64_t* shown) {
  const int64_t seconds = std::max<int64_t>(units, 0) * UnitMs() / 1000;
  if (seconds == *shown) return;
  *shown = seconds;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, static_cast<long>(seconds + 1));
  ShowMessage(0, wMessage, line);
}

// After a pause or an interrupt poll: 1 to go on, or the code that ends the wait.
int AfterPause(int r, int compiledBefore) {
  if (r == QUIT || r == ABORT) return r;
  if (r == STOP || (compiledBefore && !CompiledGr)) return ABORT;
  if (LoadedIn && !CompiledIn) return CompileInteraction();
  return OK;
}

int WaitForRealTimeOutput() {
  if (Nbytes == 0 || Panic) return OK;
  ++WaitOn;
  int result = OK;
  int64_t shown = -1;
  WaitBudget budget(Ahead() * UnitMs());
  for (;;) {
    const int64_t ahead = Ahead();
    if (ahead <= 0 || budget.Spent()) {
      Nbytes = Tbytes2 = 0;
      break;
    }
    TellSeconds("Waiting for end of play (%ld sec)", ahead, &shown);
    PleaseWait();
    const int compiled = CompiledGr;
    int r = MyButton(0);
    if (r != 0) {
      StopCount(0);
      SetButtons(1);
      if (r == 1) r = WaitForResume(true);
      r = AfterPause(r, compiled);
      if (r != OK) {
        result = r;
        break;
      }
    }
    if (EventState != NO) {
      result = EventState;
      break;
    }
    r = ListenMIDI(0, 0, 0);
    result = r;
    if (r == ABORT || r == QUIT || r == ENDREPEAT || r == QUICK) break;
    if (EventState != NO) {
      result = EventState;
      break;
    }
    budget.Sleep(ahead * UnitMs());
  }
  if (WaitOn > 0) --WaitOn;
  HideMessageWindow();
  WhenItStarted = plat::TickCount();
  return result;
}

}  // namespace

int InterruptSound() {
  StopCount(0);
  SetButtons(1);
  if (MIDIfileOn && Answer("Continue writing MIDI file", 'Y') != YES) return ABORT;
  const int compiled = CompiledGr;
  const int r = WaitForResume(false);
  if (r == QUIT) return QUIT;
  return AfterPause(r, compiled);
}

int WaitForEmptyBuffer() {
  if (MIDIfileOn) {
    const int r = MyButton(0);
    if (r == 0) return OK;
    // A stop ends the file as it would end the play; a click asks.
    if (r != 1) return r == STOP ? ABORT : r;
    return Answer("Continue writing MIDI file", 'Y');
  }
  if (!OutMIDI) return OK;
  return WaitForRealTimeOutput();
}

int WaitForLastSounds(int32_t bound) {
  if (!OutMIDI || Panic) return OK;
  ++WaitOn;
  int last = OK, result = OK;
  int64_t shown = -1;
  WaitBudget budget((Ahead() - bound) * UnitMs());
  for (;;) {
    const int64_t ahead = Ahead();
    if ((!plat::Button() && ahead <= bound) || budget.Spent()) {
      result = EventState != NO ? EventState : last;
      break;
    }
    const int compiled = CompiledGr;
    int r = MyButton(0);
    if (r != 0) {
      StopCount(0);
      SetButtons(1);
      // A stop request that the poll reports ends the wait as a stop in the pause does.
      if (r == 1) r = WaitForResume(true);
      if (r == STOP || (r == RESUME && compiled && !CompiledGr)) {
        ResetMIDI(1);
        result = ABORT;
        break;
      }
      r = AfterPause(r, 0);
      if (r != OK) {
        result = r;
        break;
      }
    }
    TellSeconds("Remaining performance time: %ld sec…"_mr, ahead, &shown);
    PleaseWait();
    if (EventState != NO) {
      result = EventState;
      break;
    }
    r = ListenMIDI(0, 0, 0);
    if (r != OK && r != RESUME && r != QUICK && r != ENDREPEAT) {
      result = EventState != NO ? EventState : r;
      break;
    }
    last = r;
    budget.Sleep((ahead - bound) * UnitMs());
  }
  if (WaitOn > 0) --WaitOn;
  ClearMessage();
  return result;
}

void InitPerformanceGlobals() {
  ComputeStart = 0;
  MaxComputeTime = 0;
  ItemOutPutOn = 0;
  PlayFromInsertionPoint = 0;
}
