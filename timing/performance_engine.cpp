#include "timing/performance_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/launching.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/item_printer.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "midi/midi_output.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/timed_wait.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_csound_scores.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/performance_state.h"
#include "timing/performance_walk.h"
#include "timing/phase_diagram.h"
#include "timing/play_road.h"
#include "timing/score_sections.h"
#include "timing/time_setting.h"

int32_t LastTcurr;
double Ke;

void InitPerformanceEngineGlobals() {
  LastTcurr = 0;
  Ke = std::log(2.) / 64.;
}

namespace {

constexpr int32_t kSetUpMargin = 600;   // ms added to SetUpTime before the first message
constexpr int32_t kPollMs = 10;         // between two looks at the input while waiting for a start
constexpr int16_t kEndAlert = 152;      // after a performance: done, play again, print the item, abort
constexpr int kMIDIStart = 250, kMIDIContinue = 251, kMIDIStop = 252;
constexpr int kSysExFirst = 240, kSysExLast = 247;
constexpr int kFirstSwitch = 64, kSwitches = 32;

int32_t Unit() { return std::max<int32_t>(Time_res, 1); }

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// A pause in the event loop until the user resumes: 1, ABORT for a stop, QUIT.
ReturnCode PauseUntilResumed() {
  for (;;) {
    const int r = MainEvent();
    if (r == RESUME) return OK;
    if (r == STOP) return ABORT;
    if (r == QUIT) return QUIT;
  }
}

// After a pause: ABORT when the grammar was uncompiled meanwhile; an interaction
// loaded but not compiled is compiled (its failure returned). 1 to go on.
int AfterPause(int compiledBefore) {
  if (compiledBefore && !CompiledGr) return ABORT;
  if (LoadedIn && !CompiledIn) return CompileInteraction();
  return OK;
}

void AddWaitTime(uint32_t ticks) {
  LapWait += ticks;
  if (WaitEndDate != 0) WaitEndDate += ticks;
}

constexpr int kEndAlertUnanswered = 0;   // nobody was there to choose

// The end alert; the number of the button chosen (1 for a cancel), or
// kEndAlertUnanswered when no answer came (a batch run's default).
int AskEndAlert() {
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  if (const plat::WindowResource* alert = plat::GetAlertResource(kEndAlert)) {
    std::vector<std::string> buttons;
    for (const plat::ItemResource& item : alert->items) {
      if (item.type == plat::kButtonItem) {
        if (static_cast<int>(buttons.size()) < item.number) buttons.resize(static_cast<std::size_t>(item.number));
        buttons[static_cast<std::size_t>(item.number) - 1] = item.text;
      } else if (item.type == plat::statText && p.text.empty()) {
        p.text = item.text;
      }
    }
    p.buttons = buttons;
    p.defaultItem = alert->defaultItem;
  }
  StopWait();
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  GotAlert = 1;
  if (r.unanswered) return kEndAlertUnanswered;
  return r.cancelled || r.item < 1 ? 1 : r.item;
}

class Engine {
 public:
  Engine(int32_t kmax, int32_t maxseq, int maxconc, TokenArray* pp_shownitem, int32_t tmin, int pianoroll, int grid)
      : kmax_(kmax), maxseq_(maxseq), maxconc_(maxconc), shownitem_(pp_shownitem), tmin_(tmin),
        pianoroll_(pianoroll), grid_(grid) {}

  int Run() {
    DecideModes();
    int r = Admit();
    if (r != kGoOn) return r;
    // Tables first: a performance that can't have them has not begun.
    if (p_.Make(kmax_, maxconc_) != OK) return ABORT;
    p_.maxmidibytes = MaxMIDIbytes;
    PreparePlayStates(p_);
    savedTcurr_ = Tcurr;
    SoundOn = 1;
    MIDIfileOn = p_.modes.midifile ? 1 : 0;
    r = Perform();
    return Exit(r);
  }

 private:
  static constexpr int kGoOn = 2;   // the admission lets the performance begin

  const OutputModes& Modes() const { return p_.modes; }

  void DecideModes() {
    OutputModes& m = p_.modes;
    m.capture = ItemCapture != 0;
    m.pianoroll = pianoroll_ == 1 && !ConvertMIDItoCsound && !ItemCapture;
    const bool playedFirst = FileWriteMode && OutMIDI;
    m.csound = !m.pianoroll && !ItemCapture && (ConvertMIDItoCsound || (OutCsound && !playedFirst));
    m.midifile = WriteMIDIfile && !playedFirst && !ItemCapture && !m.pianoroll;
    m.realtime = !m.pianoroll && !m.csound && !m.midifile && (OutMIDI || ItemCapture);
  }

  // The admission: kGoOn, or the result without a performance.
  int Admit() {
    if (Panic || CheckMemory() != OK || CheckEmergency() != OK || CompileRegressions() != OK) return ABORT;
    // Nothing is performed over a performance running: that is no success.
    if (SoundOn) return NO;
    if (FirstTime && (Modes().csound || Modes().pianoroll || (!OutMIDI && !Modes().midifile))) return OK;
    const int compiled = CompiledGr;
    const int r = MyButton(1);
    if (r == 1) {
      int go = PauseUntilResumed();
      if (go == OK) go = AfterPause(compiled);
      if (go != OK) return go;
      Interrupted = 1;
    } else if (r == STOP) {
      return ABORT;
    } else if (r != 0) {
      return r;
    }
    if (EventState != NO) return EventState;
    Ke = std::log(SpeedRange) / 64.;
    if (kmax_ >= Maxevent || kmax_ < 0 || p_Instance == nullptr || kmax_ >= HandleCount(p_Instance)) {
      if (Beta) Alert1("Err. MakeSound(). kmax >= Maxevent");
      return ABORT;
    }
    if (maxconc_ > Maxconc && Beta) Alert1("Err. MakeSound(). maxconc > Maxconc");
    return kGoOn;
  }

  // From the start of the performance to its end questions.
  ReturnCode Perform() {
    if (Modes().pianoroll) {
      const int r = OpenPianoRoll();
      if (r != OK) return r;
    }
    if (Modes().realtime && Improvize && !Interrupted && !FirstTime && !Modes().capture) {
      const int64_t elapsed = static_cast<int64_t>(GetDriverTime()) - static_cast<int64_t>(ComputeStart);
      MaxComputeTime = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(MaxComputeTime, elapsed), 0, Infpos));
    }
    int r = Synchronise();
    if (r != OK) return r;
    if (Modes().midifile || Modes().csound || Modes().capture) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Writing %ld sound-objects", static_cast<long>(kmax_ - 2));
      FlashInfo(line);
    }
    for (;;) {
      r = Pass();
      if (r != OK) return r;
      bool newPass = false;
      r = AfterLastRepetition(&newPass);
      if (!newPass) return r;
    }
  }

  // A real-time performance may wait for the previous item, then for a start.
  int Synchronise() {
    if (!Modes().Sounding() || FirstTime || PlayPrototypeOn || !OkWait || !SynchronizeStart) return OK;
    if (ShowMessages && static_cast<int64_t>(GetDriverTime()) < Tcurr)
      FlashInfo("Waiting until previous item is over…"_mr);
    int r = WaitForEmptyBuffer();
    if (r == RESUME) p_.paused = true;
    else if (r != OK && r != QUICK) return r;
    if (SkipFlag) return ENDREPEAT;
    Nbytes = Tbytes2 = 0;
    r = PlayChan < 1 ? WaitForStartMessage() : WaitForSyncCode();
    HideWindowOf(wInfo);
    StopWait();
    return r;
  }

  // A MIDI Start or Continue message, or a click, starts the performance.
  ReturnCode WaitForStartMessage() {
    const char* waiting = "Waiting for ‘Start’ or ‘Continue’ MIDI message. Click mouse to resume…"_mr;
    FlashInfo(waiting);
    plat::WaitMouseUp();
    LastRealTimeByte = 0;
    while (!plat::Button()) {
      // The terminal's interrupt key stops the performance as the Stop command does.
      if (plat::TakeInterrupt()) return ABORT;
      const int r = ListenMIDI(0, 0, 0);
      if (r == QUICK || r == ENDREPEAT) return OK;
      if (r != OK && r != RESUME) return r;
      // The listener may have taken the message itself.
      if (LastRealTimeByte == kMIDIStart || LastRealTimeByte == kMIDIContinue) return OK;
      if (LastRealTimeByte == kMIDIStop) return ABORT;
      if (SkipFlag) return ENDREPEAT;
      MIDIEvent e{};
      while (GetNextMIDIevent(&e, 0, 0) == OK) {
        const int byte = e.data2;
        if (byte >= kSysExFirst && byte <= kSysExLast) continue;
        if (byte == kMIDIStart || byte == kMIDIContinue) return OK;
        if (byte == kMIDIStop) return ABORT;
      }
      if (plat::NoUserToWaitFor(waiting)) return OK;
      WaitABit(kPollMs);
    }
    return OK;
  }

  // The start-play key's signal (or a click, which pauses first).
  int WaitForSyncCode() {
    const char* waiting = "Waiting for MIDI sync code…"_mr;
    FlashInfo(waiting);
    for (;;) {
      const int r = MyButton(1);
      if (r == 0) {
        if (EventState != NO) return EventState;
        PleaseWait();
        const int heard = ListenMIDI(0, 0, 0);
        if (heard == QUICK || heard == ENDREPEAT) return OK;
        if (heard != OK && heard != RESUME) return heard;
        if (SkipFlag) return ENDREPEAT;
        if (SynchroSignal || !SynchronizeStart) return OK;
        if (plat::NoUserToWaitFor(waiting)) return OK;
        WaitABit(kPollMs);
        continue;
      }
      if (r != 1) return r == STOP ? ABORT : r;
      const int compiled = CompiledGr;
      const uint32_t before = plat::TickCount();
      int go = PauseUntilResumed();
      AddWaitTime(plat::TickCount() - before);
      if (go != OK) return go;
      p_.paused = true;
      go = AfterPause(compiled);
      return go;
    }
  }

  // Times the item is played in a pass: the file modes play it once.
  int Plays() const { return Modes().midifile || Modes().csound ? 1 : Nplay; }

  // One pass. The walk feeds one sink at a time: with the score and the MIDI file
  // both on, the item is written into the score, then into the file.
  ReturnCode Pass() {
    if (!Modes().csound || !Modes().midifile) return Repetitions();
    OutputModes& m = p_.modes;
    m.midifile = false;
    MIDIfileOn = 0;
    // The score updates the last values sent as if it sent them: the file starts
    // from the values the performance started from.
    std::vector<OldValue> sent;
    if (p_Oldvalue != nullptr) sent.assign(*p_Oldvalue, *p_Oldvalue + HandleCount(p_Oldvalue));
    int r = Repetitions();
    if (p_Oldvalue != nullptr && static_cast<std::size_t>(HandleCount(p_Oldvalue)) == sent.size())
      std::copy(sent.begin(), sent.end(), *p_Oldvalue);
    if (r == OK) {
      m.csound = false;
      m.midifile = true;
      MIDIfileOn = 1;
      PreparePlayStates(p_);
      r = Repetitions();
    }
    m.csound = m.midifile = true;
    MIDIfileOn = 1;
    PreparePlayStates(p_);
    return r;
  }

  // The repetitions of a pass, into the sink the modes choose.
  ReturnCode Repetitions() {
    int r = OK;
    if (Modes().csound) {
      r = CompileCsoundObjects();
      if (r != OK) return r;
      if (Jinstr == 1 && p_CsInstrumentIndex != nullptr && (*p_CsInstrumentIndex)[0] == -1) {
        ShowMessage(1, wMessage, "Couldn't find Csound instrument index. Index ‘1’ will be assigned by default."_mr);
        WaitABit(1000);
      }
      if (!ConvertMIDItoCsound && (r = PrepareCsFile()) != OK) return r;
      FunctionTable = 100;
    }
    if (Modes().midifile && (r = PrepareMIDIFile()) != OK) return r;
    for (int i = 0; i < p_.maxconc; ++i) {
      if (ClearSequencePerformance((*p_.currentparams)[i]) != OK) return ABORT;
      const LineControls& line = (*p_.control)[i];
      for (int32_t c = 0; c < HandleCount(line.param); ++c) (*line.param)[c].ibm = -1;
    }
    p_.laststatus = 0;
    p_.repetition = 0;
    int32_t played = 0;
    while (p_.repetition < Plays() || SynchroSignal == 2) {
      r = Repetition(played);
      ItemOutPutOn = 0;
      if (r != OK) return r;
      ++played;
      ++p_.repetition;
    }
    return OK;
  }

  // One repetition, from its poll to the end of its walk.
  int Repetition(int32_t played) {
    PleaseWait();
    if (!SkipFlag && !Modes().pianoroll) {
      const int r = MyButton(1);
      if (r == 1) {
        p_.paused = true;
        const int go = InterruptSound();
        if (go != OK) return go;
      } else if (r != 0) {
        return r;
      }
    }
    if (EventState != NO) return EventState;
    ResetPlayStates(p_);
    for (int c = 0; c < kMIDIchannels; ++c) {
      p_.switchmask[c] = 0;
      (*p_.active)[c].fill(0);
      (*p_.controldate)[c].fill(Infpos);
    }
    LimCompute = LimTimeSet = 0;
    TimeMax = kDeftTimeMax;
    const int32_t setup = (SetUpTime + kSetUpMargin) / Unit();
    if (played > 0 && Modes().Sounding()) {
      if (ShowMessages && static_cast<int64_t>(GetDriverTime()) + setup < Tcurr)
        FlashInfo("Waiting until previous item is over…"_mr);
      const int r = WaitForEmptyBuffer();
      if (r == RESUME) p_.paused = true;
      else if (r != OK && r != QUICK) return r;
    }
    if (Improvize && (Plays() > 1 || SynchroSignal == 2)) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "%ldth repetition…"_mr, static_cast<long>(p_.repetition + 1));
      ShowMessage(1, wMessage, line);
    }
    const bool following =
        Improvize && ItemNumber != 0 && !PlaySelectionOn && !Modes().capture && Modes().realtime;
    if (!following && !CyclicPlay) Tcurr = 0;
    if (Modes().realtime && ResetControllers && !Modes().capture && !CyclicPlay && firstRepetition_) {
      if (ResetMIDIControllers(0, 0, 1) != OK) return ABORT;
    }
    firstRepetition_ = false;
    if (MIDIfileOn || Modes().csound)
      for (int c = 0; c < kMIDIchannels; ++c) (*p_.keyoncount)[c].fill(0);
    int64_t origin;
    if (!following && !CyclicPlay) {
      if (Modes().realtime) {
        SetDriverTime(static_cast<uint32_t>(std::max<int32_t>(Tcurr, 0)));
        if (!Modes().capture) Tcurr += setup;
      }
      origin = static_cast<int64_t>(Tcurr) * Unit();
      Nbytes = Tbytes2 = 0;
    } else {
      const uint32_t now = GetDriverTime();
      if (static_cast<int64_t>(Tcurr) >= static_cast<int64_t>(now)) {
        origin = static_cast<int64_t>(Tcurr) * Unit();
      } else {
        origin = static_cast<int64_t>(now) * Unit();
        Nbytes = Tbytes2 = 0;
      }
    }
    // A pre-roll before the item's start moves the whole item later.
    if (p_.firstdate < 0) origin -= p_.firstdate;
    p_.origin = static_cast<int32_t>(std::clamp<int64_t>(origin, 0, Infpos));
    Tcurr = static_cast<int32_t>((static_cast<int64_t>(p_.origin) + p_.firstdate) / Unit());
    // The file dates the item from its start, so that a rest that begins it is kept;
    // a pre-roll starts it that much earlier.
    if (MIDIfileOn)
      StartMIDIfileItem(Saturated(static_cast<int64_t>(p_.origin) + std::min<int32_t>(p_.firstdate, 0)));
    if (Modes().csound) {
      const int r = WriteCsoundTempo();
      if (r != OK) return r;
    }
    // The metronome ticks, placed on the item's own time scale.
    p_.withticks = Modes().realtime && !Modes().capture && !Modes().pianoroll && PlayTicks && TickThere;
    p_.maxseq = maxseq_;
    ClearItemTicks(&p_.ticks);
    if (p_.withticks && ResetTicksInItem(0, &p_.ticks, maxseq_, &p_.laststatus, *p_.keyoncount) == ABORT)
      return ABORT;
    ItemOutPutOn = 1;
    const int r = WalkInstances(p_);
    if (r == OK && p_.withticks && EndTicksInItem(&p_.ticks, p_.origin, &p_.laststatus, *p_.keyoncount) != OK)
      return ABORT;
    return r;
  }

  // After the last repetition. *newPass when the item is played again.
  ReturnCode AfterLastRepetition(bool* newPass) {
    *newPass = false;
    LastTcurr = Tcurr;
    // The walk ends at the item's end, its last rest included: so does the item in the file.
    if (MIDIfileOn) EndMIDIfileItem(Saturated(static_cast<int64_t>(LastTcurr) * Unit()));
    if (Modes().pianoroll) ClosePianoRoll();
    if (Modes().Sounding() && !CyclicPlay) {
      int r = OK;
      if (Improvize && !ComputeWhilePlay) {
        exitBound_ = Saturated(static_cast<int64_t>(MaxComputeTime) * 3 / 2);
        if (ShowMessages) {
          char line[kMessageSize];
          std::snprintf(line, sizeof line, "Maximum compute time: %.1f sec.",
                        static_cast<double>(MaxComputeTime) * Time_res / 1000.);
          ShowMessage(1, wMessage, line);
        }
        r = WaitForLastSounds(exitBound_);
      } else if (!Improvize) {
        r = WaitForEmptyBuffer();
      }
      if (r != OK) return r;
    }
    SynchroSignal = 0;
    RunningStatus = 0;
    HideWindowOf(wMessage);
    HideWindowOf(wInfo);
    if (!CyclicPlay && !ScriptExecOn) StopWait();
    ShowDuration(1);
    if (FirstTime || PlayPrototypeOn) return OK;

    bool again = CyclicPlay != 0, restart = false, toFile = false;
    if (!again) {
      bool ask = false;
      if (!Improvize) ask = !ScriptExecOn && (DisplayItems || PlaySelectionOn) && OkWait && !NoRepeat;
      else ask = p_.paused && !NoRepeat;
      if (ask) {
        const int a = Answer("Play again", 'N');
        if (a == ABORT) return ABORT;
        again = restart = a == YES;
      }
    }
    // Saving is offered after a pass that was heard, never into a file just written,
    // and never where nobody is asked.
    if (!again && (WriteMIDIfile || OutCsound) && Modes().Sounding() && !ScriptExecOn) {
      const int a = Answer("Save to file", 'Y');
      if (a == ABORT) return ABORT;
      again = toFile = a == YES;
    }
    if (!again) {
      if (Improvize || ScriptExecOn || DisplayItems || PlaySelectionOn) return OK;
      for (;;) {
        const int choice = AskEndAlert();
        // Done goes on producing; where nobody answers, the item asked for was the last.
        if (choice == kEndAlertUnanswered) return OK;
        if (choice == 1) return RESUME;
        if (choice == 4) return ABORT;
        if (choice == 2) {
          again = restart = true;
          break;
        }
        PrintShownItem();
      }
    }
    if (restart) {
      plat::WaitMouseUp();
      if (ResetDriver() != OK) return ABORT;
    }
    if (toFile) {
      if (WriteMIDIfile) {
        p_.modes.midifile = true;
        MIDIfileOn = 1;
      }
      if (OutCsound) p_.modes.csound = true;
      p_.modes.realtime = false;
      // A score plays its prototypes' score lines where they have some.
      PreparePlayStates(p_);
    }
    if (CyclicPlay) {
      const int r = WaitForLastSounds(200);
      if (r != OK) return r;
    }
    if (Newstatus == 0 || Modes().midifile || Modes().csound) {
      *newPass = true;
      return OK;
    }
    Newstatus = 0;
    return AGAIN;
  }

  // The end alert's third choice: the item into the Data window, selected.
  void PrintShownItem() {
    if (shownitem_ == nullptr || *shownitem_ == nullptr || TEH[wData] == nullptr) return;
    const int32_t start = GetTextLength(wData);
    SetSelect(start, start, TEH[wData]);
    int isrule = 0, headratio = 0;
    PrintArg(DisplayMode(shownitem_, &isrule, &headratio), 0, 1, 0, 0, 0, stdout, wData, nullptr, shownitem_);
    SetSelect(start, GetTextLength(wData), TEH[wData]);
  }

  // The notes still on, released at date (driver units), then the switches that are on
  // turned off; after a flush every key struck is released, since the releases sent
  // may have gone with the queue. OK, or ABORT when a send fails.
  ReturnCode ReleaseHeld(int32_t date) {
    const int64_t ms = static_cast<int64_t>(date) * Unit();
    for (int c = 0; c < kMIDIchannels; ++c) {
      p_.laststatus = 0;
      for (int key = 0; key < kKeys; ++key) {
        const bool on = (*p_.keyoncount)[c][key] > 0 || (flushed_ && p_.struck[c][key]);
        if (on && SendThreeBytes(p_, ms, 0, 0x90 + c, key, 0) != OK) return ABORT;
      }
      p_.laststatus = 0;
      for (int b = 0; b < kSwitches; ++b)
        if (((p_.switchmask[c] >> b) & 1) && SendThreeBytes(p_, ms, 0, 0xB0 + c, kFirstSwitch + b, 0) != OK)
          return ABORT;
    }
    return OK;
  }

  // The driver's queue emptied after a stop; QUIT when the reset says so.
  int Flush(int result) {
    flushed_ = true;
    const int r = ResetMIDI(0);
    return r == QUIT ? QUIT : result;
  }

  // The exit, in every case once the performance has begun.
  int Exit(int result) {
    HideWindowOf(wMessage);
    HideWindowOf(wInfo);
    ItemOutPutOn = 0;
    if (result == ENDREPEAT) result = OK;
    if (result == STOP) result = ABORT;
    if (Modes().pianoroll) ClosePianoRoll();
    const auto stopped = [&result] { return result == ABORT || result == QUIT; };
    // An improvisation leaves its notes to the item that follows; a stop does not.
    const auto release = [&result, this] {
      return !Modes().Silent() && !Panic && (flushed_ || !((Improvize || CyclicPlay) && result != RESUME));
    };
    // What a stop flushes from the driver's queue would take the releases with it: the
    // queue goes first, and the notes that may sound are released now.
    if (stopped() && !ScriptExecOn && Modes().realtime) result = Flush(result);
    if (release() && ReleaseHeld(flushed_ ? static_cast<int32_t>(GetDriverTime()) : Tcurr) != OK) result = ABORT;
    if (Modes().realtime) {
      plat::WaitMouseUp();
      if (!stopped()) {
        const int r = WaitForLastSounds(exitBound_);
        if (r != OK && r != ABORT) result = r;
      }
      if (stopped() && !ScriptExecOn && !flushed_) {
        result = Flush(result);
        if (release() && ReleaseHeld(static_cast<int32_t>(GetDriverTime())) != OK) result = ABORT;
      }
    }
    if (EventState == AGAIN) result = AGAIN;
    if (Modes().csound && result == OK && EndCsoundScoreSection() == ABORT) result = ABORT;
    SoundOn = 0;
    if (Modes().realtime && !FirstTime) ComputeStart = GetDriverTime();
    MIDIfileOn = 0;
    if (Modes().pianoroll) Tcurr = savedTcurr_;
    Interrupted = 0;
    return result;
  }

  // Preparation and background of the piano roll.
  ReturnCode OpenPianoRoll() {
    if (ShowMessages || PlayPrototypeOn) ShowMessage(0, wMessage, "Preparing piano roll…"_mr);
    savedPort_ = plat::GetPort();
    p_.frame = MakePianoRollFrame(FindPianoRollRange(p_.kmax, tmin_), tmin_);
    p_.rect = plat::LongRect{0, 0, p_.frame.height, p_.frame.width};
    int r = OpenGraphic(wGraphic, &p_.rect);
    if (r != OK) {
      plat::SetPort(savedPort_);
      return r;
    }
    p_.drawing = true;
    r = DrawItemBackground(&p_.rect, maxseq_, WindowTextSize[wGraphic] + 2, kPianoKeyHeight, p_.frame.left, grid_,
                           &p_.drawinginterrupted, p_.frame.backgroundTop);
    if (r != OK) return r;
    if (p_.drawinginterrupted) return ENDREPEAT;
    DrawPianoRollScale(p_.frame);
    return OK;
  }

  void ClosePianoRoll() {
    if (!p_.drawing) return;
    p_.drawing = false;
    const PianoRollFrame& f = p_.frame;
    CloseGraphic(wGraphic, f.width, f.height, p_.drawinginterrupted, &p_.rect);
    if (!p_.drawinginterrupted) DrawNoteScale(wGraphic, f.range.lowest, f.range.highest, kPianoKeyHeight, f.left, f.top);
    plat::SetPort(savedPort_);
    ClearMessage();
  }

  static int32_t Saturated(int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -Infpos, Infpos)); }

  PerformanceState p_;
  const int32_t kmax_, maxseq_;
  const int maxconc_;
  TokenArray* const shownitem_;
  const int32_t tmin_;
  const int pianoroll_, grid_;
  int32_t savedTcurr_ = 0;
  plat::GrafPtr savedPort_ = nullptr;   // the port before the piano roll was drawn
  int32_t exitBound_ = Infpos;   // what is left to sound when the exit stops waiting
  bool firstRepetition_ = true;
  bool flushed_ = false;
};

}  // namespace

int MakeSound(TokenArray* /*pp_item*/, int32_t* p_kmax, int32_t maxseq, int maxconc, TokenArray* pp_shownitem,
              int32_t tmin, int32_t /*spare1*/, int /*spare2*/, int pianoroll, int grid) {
  if (p_kmax == nullptr) return ABORT;
  Engine engine(*p_kmax, maxseq, maxconc, pp_shownitem, tmin, pianoroll, grid);
  return engine.Run();
}
