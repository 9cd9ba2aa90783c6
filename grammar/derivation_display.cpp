/*
 * Shows the work string after a derivation step, holds the derivation in a nested event loop while
 * the user decides, and steps back to an earlier display. ShowItem records what it prints in
 * parallel arrays under DisplayStackIndex: the text range, the decision index and a copy of the
 * work string. Undo pops those arrays. ShowItem may end in InterruptCompute, which turns the
 * user's answer into a code for the caller. UndoFlag links them: ShowItem raises it once there is
 * an earlier display, and the pause chooses its dialog by it, then clears it.
 */
#include "grammar/derivation_display.h"

#include <cstdio>

#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_display.h"
#include "grammar/item_printer.h"
#include "grammar/print_result.h"
#include "grammar/rule_matching.h"
#include "grammar/time_patterns.h"
#include "midi/interaction.h"
#include "platform/macroman.h"
#include "scripts/recording.h"
#include "timing/play_road.h"

void InitDerivationDisplay() { UndoFlag = 0; }

namespace {

// What the pause remembers of the compiled state, so that a recompilation while
// the user looked elsewhere is seen.
struct CompiledState {
  long date = CompileDate;
  int grammar = CompiledGr;
  int patterns = CompiledPt;
  // Losing a compiled grammar or pattern set counts as a change even when the date has not moved;
  // one that was not compiled before does not count by itself.
  bool Changed() const { return CompileDate != date || (grammar && !CompiledGr) || (patterns && !CompiledPt); }
};

// With DisplayProduce off, ShowItem neither prints nor adds to the display stack.
void FiveModesOff() {
  DisplayProduce = StepProduce = TraceProduce = PlanProduce = StepGrammars = 0;
  SetButtons(1);
}

void SelectionToEnd(int w) {
  if (!IsWindowIndex(w) || TEH[w] == nullptr) return;
  const int32_t end = GetTextLength(w);
  SetSelect(end, end, TEH[w]);
}

// The nested event loop of a pause: until one of the awaited codes.
int WaitForUser(bool undoAllowed) {
  // Codes that are not awaited are dropped and the loop goes on, as is UNDO when it is not
  // allowed.
  int r;
  do {
    r = MainEvent();
  } while (r != QUIT && r != RESUME && r != STOP && r != ABORT && !(undoAllowed && r == UNDO));
  return r;
}

int TypeOf(GramRec* p_gram, int igram) {
  if (p_gram == nullptr || p_gram->p_subgram == nullptr || igram < 1 || igram >= HandleCount(p_gram->p_subgram))
    return RNDtype;
  return (*p_gram->p_subgram)[igram].type;
}

int NumberOfSubgrammars(GramRec* p_gram) { return p_gram == nullptr ? 0 : p_gram->number_gram; }

}  // namespace

ReturnCode InterruptCompute(int igram, GramRec* p_gram, int replay, int /*type*/, int direction) {
  StopCount(0);
  SetButtons(1);
  Interrupted = 1;
  // The snapshot is taken on construction, so it must come before the event loop.
  const CompiledState before;
  if (StepProduce) {
    const bool undo = UndoFlag != 0;
    ShowFloatingDialog(undo ? FloatingDialog::ResumeStop : FloatingDialog::ResumeUndoStop, false);
    ShowFloatingDialog(undo ? FloatingDialog::ResumeUndoStop : FloatingDialog::ResumeStop, true);
    ResumeStopOn = 1;
  } else {
    SetResumeStop(0);
  }
  int r = WaitForUser(StepProduce != 0);
  UndoFlag = 0;
  SelectionToEnd(wTrace);
  SelectionToEnd(Nw);
  if (r == ABORT || r == QUIT) return r;
  if (before.Changed()) {
    Alert1("Grammar changed or recompiled. Must abort…"_mr);
    return ABORT;
  }
  // Events served during the pause may have ended the computation.
  if (!ComputeOn) return ABORT;
  if (LoadedIn && !CompiledIn) {
    const int c = CompileInteraction();
    if (c != OK) return c;
  }
  // During a replay a stop only turns the modes off and the derivation goes on. Otherwise it can
  // skip to the next subgrammar, if there is one: with 3 subgrammars, a stop in number 2 offers
  // number 3, while a stop in number 3 aborts.
  if (r == STOP) {
    if (direction == kAnalysis) return ABORT;
    if (replay) {
      FiveModesOff();
      return OK;
    }
    if (Improvize || AllItems || direction == kTemplates || igram >= NumberOfSubgrammars(p_gram)) return ABORT;
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Jump to subgrammar #%ld\rand terminate computation", static_cast<long>(igram + 1));
    const int a = Answer(line, 'Y');
    if (a == NO) return ABORT;
    if (a != YES) return AGAIN;
    if (StepProduce) {
      const int b = Answer("Terminate step by step", 'N');
      if (b == ABORT) return AGAIN;
      // NO means finishing without steps; DisplayProduce stays on, so the next question still
      // applies.
      if (b == NO) TraceProduce = PlanProduce = StepProduce = 0;
    }
    if (DisplayProduce) {
      const int b = Answer("Show computation", 'N');
      // The answer before may already have cleared the step modes, so cancelling sets them again
      // before the search is repeated.
      if (b == ABORT) {
        TraceProduce = PlanProduce = StepProduce = 1;
        SetButtons(1);
        return AGAIN;
      }
      if (b == NO) DisplayProduce = 0;
    }
    SetButtons(1);
    return FINISH;
  }
  if (r == RESUME) {
    // ShowItem returns a pending EventState before its own result, so a code left here would stop
    // the derivation just resumed.
    EventState = NO;
    return OK;
  }
  // UNDO is the awaited code that remains; the caller has to act on it.
  return r;
}

ReturnCode ShowItem(int igram, GramRec* p_gram, int play, TokenArray* pp_string, int replay, int direction, int /*unused*/) {
  if (pp_string == nullptr || *pp_string == nullptr) return OK;
  if (play) {
    const int r = PlayBuffer(pp_string, 0);
    if (r < 0) return r;
  } else if (DisplayProduce) {
    Dirty[wTrace] = 1;
    ShowWindowInFront(wTrace);
    // Taken before printing, so that start and the later text length enclose this item.
    const int32_t start = GetTextLength(wTrace);
    int isrule = 0, headratio = 0;
    const int display = DisplayMode(pp_string, &isrule, &headratio);
    const int r = PrintResult(display, wTrace, headratio, isrule, pp_string);
    if (r != OK) return r;
    if (p_ItemStart != nullptr && p_ItemEnd != nullptr && p_LastStackIndex != nullptr && p_ItemCopy != nullptr) {
      // The arrays grow before the index is used as a slot: with MaxDeriv at 200, index 200 needs
      // more space.
      if (DisplayStackIndex >= MaxDeriv && IncreaseComputeSpace() == ABORT) return ABORT;
      const int32_t i = DisplayStackIndex;
      if (i < 0 || i >= HandleCount(p_ItemStart) || i >= HandleCount(p_ItemEnd) || i >= HandleCount(p_LastStackIndex) ||
          i >= HandleCount(p_ItemCopy))
        return ABORT;
      (*p_ItemStart)[i] = start;
      (*p_ItemEnd)[i] = GetTextLength(wTrace);
      (*p_LastStackIndex)[i] = ProduceStackIndex;
      TokenArray copy = GiveSpaceFor<int32_t>(LengthOf(pp_string) + 2);
      if (copy == nullptr || CopyBuf(pp_string, &copy) < 0) {
        // The copy is not on the stack yet, so it must be freed here; DisplayStackIndex has not
        // advanced, and the slot does not count.
        MyDisposeHandle(&copy);
        return ABORT;
      }
      KeepItemCopy(i, copy);
      DisplayStackIndex = i + 1;
      // The first display has none before it, so undo is offered from the second on.
      if (direction == kProduction && PlanProduce && DisplayStackIndex > 1) UndoFlag = 1;
    }
  }
  const int r = MyButton(2);
  // Step mode pauses after each item whatever the button poll gave; otherwise only a poll result
  // of 1 leads to the pause.
  if (!StepProduce) {
    if (r == 0) return EventState != NO ? EventState : OK;
    if (r != 1) return EventState != NO ? EventState : r;
  }
  return InterruptCompute(igram, p_gram, replay, TypeOf(p_gram, igram), direction);
}

ReturnCode AskToForgetChoices(int* p_replay) {
  if (p_replay == nullptr || !*p_replay) return OK;
  const int a = Answer("Forget further choices", 'N');
  if (a == ABORT) return ABORT;
  if (a == YES) {
    *p_replay = 0;
    if (!PlanProduce && Answer("Choose computations", 'Y') == YES) {
      TraceProduce = PlanProduce = 1;
      SetButtons(1);
    }
  }
  return OK;
}

ReturnCode Undo(TokenArray* pp_string, int* p_replay) {
  int noReplay = 0;
  // A null argument is replaced by a local zero, so the code below can read and clear the flag
  // without further tests.
  if (p_replay == nullptr) p_replay = &noReplay;
  if (pp_string == nullptr || *pp_string == nullptr) {
    Alert1("No item has been produced…"_mr);
    return 0;
  }
  if (p_MemGram == nullptr || ProduceStackDepth < 0) {
    Alert1("Can't undo. Decisions not available");
    return 0;
  }
  const int32_t slots = p_ItemCopy == nullptr ? 0 : HandleCount(p_ItemCopy);
  // Two displays are needed, the one to remove and the one to return to.
  if (DisplayStackIndex < 2 || DisplayStackIndex > slots || p_ItemEnd == nullptr || p_LastStackIndex == nullptr ||
      DisplayStackIndex > HandleCount(p_ItemEnd) || DisplayStackIndex > HandleCount(p_LastStackIndex)) {
    if (DisplayProduce) Alert1("Can't undo");
    return 0;
  }
  for (;;) {
    // The display undone goes; the one before it becomes the current work string.
    --DisplayStackIndex;
    // From an index of 3, slot 2 is freed and slot 1 supplies the work string.
    MyDisposeHandle(&(*p_ItemCopy)[DisplayStackIndex]);
    const int32_t previous = DisplayStackIndex - 1;
    ProduceStackIndex = (*p_LastStackIndex)[previous];
    // Outside a replay the undone decisions are cut off. A replay keeps the depth, since those
    // decisions are still to be replayed; if the user forgets them, the next pass makes the cut.
    if (!*p_replay) ProduceStackDepth = ProduceStackIndex;
    TokenArray copy = (*p_ItemCopy)[previous];
    if (copy == nullptr) {
      Alert1("Can't find previous work string");
      return 0;
    }
    // The stack keeps its own copy, which a further undo will free.
    if (CopyBuf(&copy, pp_string) < 0) return ABORT;
    // The Trace text after the previous work string goes; the user may have edited
    // the text meanwhile, so the offset is kept inside it.
    if (TEH[wTrace] != nullptr) {
      const int32_t length = GetTextLength(wTrace);
      int32_t end = (*p_ItemEnd)[previous];
      if (end < 0) end = 0;
      // If the recorded end is 500 but the text now has 420 characters, the end becomes 420 and
      // nothing is deleted.
      if (end > length) end = length;
      if (end < length) {
        SetSelect(end, length, TEH[wTrace]);
        TextDelete(wTrace);
      }
      SelectionToEnd(wTrace);
    }
    if (DisplayStackIndex < 2) break;
    // More displays remain: the user may undo again.
    UndoFlag = 1;
    const CompiledState before;
    ShowFloatingDialog(FloatingDialog::ResumeStop, false);
    ShowFloatingDialog(FloatingDialog::ResumeUndoStop, true);
    ResumeStopOn = 1;
    const int r = WaitForUser(true);
    UndoFlag = 0;
    if (before.Changed()) {
      Alert1("Grammar changed or recompiled.  Must abort…"_mr);
      return ABORT;
    }
    if (r == QUIT) return QUIT;
    if (r == ABORT) return ABORT;
    if (r == RESUME) {
      EventState = NO;
      break;
    }
    if (r == STOP) {
      if (!*p_replay) return ABORT;
      FiveModesOff();
      break;
    }
    // UNDO: once more.
    if (AskToForgetChoices(p_replay) == ABORT) return ABORT;
  }
  // The user may have changed things during the wait, so the result of this check decides whether
  // the derivation goes on.
  return CompileCheck();
}

ReturnCode TraceRule(GramRec* p_gram, int igram, int irul) {
  SelectionToEnd(wTrace);
  const int r = ShowRule(p_gram, igram, irul, wTrace, 1, nullptr, 1, 1, 1);
  // Results of ShowRule other than ABORT become 1, so they do not stop the derivation.
  return r == ABORT ? ABORT : 1;
}
