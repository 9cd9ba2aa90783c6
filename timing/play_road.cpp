#include "timing/play_road.h"

#include <cstdio>

#include "core/app_hooks.h"
#include "core/display_settings.h"
#include "core/interaction_document.h"
#include "core/launching.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "grammar/compile_errors.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/glossary.h"
#include "grammar/production.h"
#include "grammar/variables.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "soundobjects/prototype_readiness.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/performance_engine.h"
#include "timing/phase_diagram.h"
#include "timing/time_setting.h"

int Nplay;

void InitPlayRoadGlobals() {
  Nplay = 1;
  p_Initbuff = nullptr;
}

namespace {

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

}  // namespace

namespace {

// The glossary grammar has rules to derive with.
bool GlossaryHasRules() {
  return GlossGram.p_subgram != nullptr && GlossGram.number_gram >= 1 && HandleCount(GlossGram.p_subgram) >= 2 &&
         (*GlossGram.p_subgram)[1].number_rule > 0;
}

// The switches a pass of its own must not show or obey, set aside for its time.
class QuietDerivation {
 public:
  QuietDerivation() : display_(DisplayProduce), messages_(ShowMessages), limit_(UseBufferLimit) {
    DisplayProduce = ShowMessages = UseBufferLimit = 0;
  }
  ~QuietDerivation() {
    DisplayProduce = display_;
    ShowMessages = messages_;
    UseBufferLimit = limit_;
  }
  QuietDerivation(const QuietDerivation&) = delete;
  QuietDerivation& operator=(const QuietDerivation&) = delete;

 private:
  int display_, messages_, limit_;
};

// The item's glossary variables derived once through the glossary grammar. 1, or
// the derivation's result.
int GlossaryPass(TokenArray* pp_item) {
  if (!GlossaryHasRules() || !NeedGlossary(*pp_item)) return OK;
  MaxDeriv = kDeftMaxDeriv;
  const int made = MakeComputeSpace(kDeftMaxDeriv);
  if (made != OK) return made;
  QuietDerivation quiet;
  int32_t length = LengthOf(pp_item);
  int replay = 0, jumpgram = 0, jumprule = 0;
  return ComputeInGram(pp_item, &GlossGram, 1, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule);
}

}  // namespace

namespace {

// The phase diagram of one item, released on every path once it was made.
class EventSpace {
 public:
  EventSpace() = default;
  EventSpace(const EventSpace&) = delete;
  EventSpace& operator=(const EventSpace&) = delete;
  ~EventSpace() { Release(); }
  ReturnCode Make() {
    made_ = true;
    return MakeEventSpace(&lastcolumn_);
  }
  // OK, or ABORT when a table could not be freed.
  ReturnCode Release() {
    if (!made_) return OK;
    made_ = false;
    TempMemory = 0;
    TempMemoryUsed = 0;
    return ReleasePhaseDiagram(nmax, &lastcolumn_) == OK ? OK : ABORT;
  }
  Hdl<int32_t> LastColumn() const { return lastcolumn_; }

  int32_t kmax = 0, tmin = 0, tmax = 0, maxseq = 0, nmax = 0;

 private:
  bool made_ = false;
  Hdl<int32_t> lastcolumn_ = nullptr;
};

// The road from the expansion to the performance: PlayBuffer1 steps 5 to 10.
int ExpandAndPerform(TokenArray* pp_item, int displayonly, TokenArray* pp_copy) {
  // A request to play again that comes before the performance (the expansion and the
  // time-setting meet it as a pending EventState) adds one performance after the
  // first; the passes must not meet it again.
  bool onceMore = false;
  const auto takeRequest = [&onceMore] {
    if (EventState != AGAIN) return;
    EventState = NO;
    onceMore = true;
  };
  takeRequest();
  double maxseqapprox = 0.;
  const int32_t reportStart = GetTextLength(wTrace);
  int r;
  do {
    r = PolyMake(pp_item, &maxseqapprox, 1);
    if (r == AGAIN) takeRequest();
  } while (r == AGAIN);
  if (r == kExpandedEmpty) return OK;
  // The expansion printed why it gave up: the play fails with that report.
  if (r == 0) TellTraceFailure(reportStart, "The item's polymetric structure could not be expanded");
  if (r != OK) return r;

  EventSpace space;
  r = space.Make();
  if (r == OK) r = CheckLoadedPrototypes();
  if (r == OK) r = LoadInteraction(0);
  if (r != OK) {
    if (space.Release() != OK) r = ABORT;
    if (r == 0) ShowMessage(1, wMessage, "Item ignored");
    return r;
  }

  SetTimeOn = 1;
  r = TimeSet(*pp_item, &space.kmax, &space.tmin, &space.tmax, &space.maxseq, &space.nmax, space.LastColumn(),
              maxseqapprox);
  SetTimeOn = 0;
  if (r != OK && r != AGAIN) {
    const int released = space.Release();
    if (r == 0) ShowError(37, 0, 0);
    else if (r == ABORT) r = SkipFlag ? 0 : ABORT;
    if (released != OK && r != QUIT) r = SkipFlag ? 0 : ABORT;
    if (r == 0) ShowMessage(1, wMessage, "Item ignored");
    return r;
  }
  if (r == AGAIN) onceMore = true;
  takeRequest();
  int32_t* const kmax = &space.kmax;
  const int maxconc = space.nmax + 1;
  if (displayonly) {
    r = MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin,
                  /*spare1=*/space.tmax, /*spare2=*/0, /*pianoroll=*/YES, /*grid=*/NO);
    if (r == AGAIN) r = OK;
  } else {
    r = OK;
    if (ShowGraphic && pp_item != &p_Initbuff && POLYconvert && !TempMemory && space.tmax > space.tmin) {
      int d = ShowPianoRoll
                  ? MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin,
                              /*spare1=*/space.tmax, /*spare2=*/0, /*pianoroll=*/YES, /*grid=*/NO)
                  : DrawItem(wGraphic, p_Instance, space.kmax, space.tmin, space.tmax, space.maxseq,
                             space.nmax, space.LastColumn());
      if (d == AGAIN) {
        d = OK;
        onceMore = true;
      }
      takeRequest();
      if (d != OK && !onceMore) r = d;
    }
    while (r == OK) {
      r = MakeSound(pp_item, kmax, space.maxseq, maxconc, pp_copy, space.tmin,
                    /*spare1=*/space.tmax, /*spare2=*/1, /*pianoroll=*/NO, /*grid=*/NO);
      if (r == AGAIN || (r == OK && onceMore)) {
        // MakeSound ends on AGAIN while the request stands: it is answered here.
        if (EventState == AGAIN) EventState = NO;
        if (r == OK) onceMore = false;
        r = OK;
        continue;
      }
      break;
    }
  }
  if (space.Release() != OK) r = ABORT;
  if (r == 0) ShowMessage(1, wMessage, "Item ignored");
  return r;
}

}  // namespace

ReturnCode PlayBuffer1(TokenArray* pp_item, int displayonly) {
  if (pp_item == nullptr || *pp_item == nullptr || LengthOf(pp_item) <= 0) return OK;
  CurrentChannel = 1;
  if (!NoVariable(pp_item) && UpdateGlossary() != OK) return ABORT;
  // The passes work on the item in place: a copy gives it back as it came.
  TokenArray copy = nullptr;
  if (!Improvize && !PlaySelectionOn && !displayonly) {
    copy = GiveSpaceFor<int32_t>(HandleCount(*pp_item));
    if (copy == nullptr) return ABORT;
    if (CopyBuf(pp_item, &copy) == ABORT) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
  }
  int result = displayonly ? OK : GlossaryPass(pp_item);
  if (result == OK) result = ExpandAndPerform(pp_item, displayonly, &copy);
  if (copy != nullptr) {
    if (CopyBuf(&copy, pp_item) == ABORT) result = ABORT;
    MyDisposeHandle(&copy);
  }
  TempMemory = 0;
  TempMemoryUsed = 0;
  return result;
}

ReturnCode PlayBuffer(TokenArray* pp_item, int displayonly) {
  if (SoundOn) return 0;
  if (CheckMemory() != OK) return ABORT;
  NoAlphabet = Jvok <= 2;
  if (FirstTime && !displayonly) {
    if (p_Initbuff == nullptr) {
      if (Beta) Alert1("Err. PlayBuffer(). p_Initbuff = NULL");
      return ABORT;
    }
    const int r = PlayBuffer1(&p_Initbuff, 0);
    if (r != OK) return r;
    WaitABit(1000);
    FirstTime = 0;
  }
  if (Maxitems > 0 && !ShowGraphic && !DisplayItems) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Item #%ld", static_cast<long>(ItemNumber) + 1);
    ShowMessage(1, wMessage, line);
  }
  const int b = PlayBuffer1(pp_item, displayonly);
  if (!PlaySelectionOn) ++ItemNumber;
  if (b == QUIT) return QUIT;
  if (Maxitems > 0 && ItemNumber >= Maxitems && !displayonly) {
    SoundOn = 1;
    const int r = WaitForEmptyBuffer();
    SoundOn = 0;
    if (r != OK) return r;
    HideWindowOf(wMessage);
    return ABORT;
  }
  return b;
}
