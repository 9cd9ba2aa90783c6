/*
 * Runs three commands on the items of a text selection: replacing them by their expansion,
 * printing the expansions after it, or playing the first one into the stream. Each command checks
 * the window, the selection and the alphabet, then steps through the text with SelectionToBuffer,
 * which encodes an item and tells where the next reading starts. The two expanding commands pass
 * the item through Expand and the printer. ShowPeriods leaves its expansions selected and records
 * the window, position and old text, on which UndoShowPeriods depends.
 */
#include "timing/selection_expansion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/dialog_appearance.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/item_printer.h"
#include "grammar/production.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/stream_capture.h"
#include "timing/item_reader.h"
#include "timing/item_timing.h"
#include "timing/play_road.h"

int ExpandOn;
CStringHandle h_ExpansionUndo;

void InitSelectionExpansionGlobals() {
  ExpandOn = 0;
  h_ExpansionUndo = nullptr;
}

namespace {

// The index is tested first because the two tables are then read at w.
bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

constexpr int kExpanded = 2;   // an item was expanded and is to be printed

bool IsBlankOrReturn(char c) { return MySpace(c) || c == '\r' || c == '\n'; }

struct Span {
  int32_t start = 0, end = 0;
};

// The end is held to the text length, so that the loops never read characters past the text.
Span SelectionOf(int w) {
  Span s;
  TextGetSelection(&s.start, &s.end, TEH[w]);
  s.end = std::min(s.end, GetTextLength(w));
  return s;
}

// Where an item begins; the end of the text when a remark is left open.
int32_t StartOfItem(int w, int32_t pos, int32_t end) {
  const int32_t start = ItemStart(w, pos, end);
  return start < 0 ? end : start;
}

// The alphabet recompiled when it is stale, or when the grammar names terminals of
// its own that it lacks. The compiler's result, or OK.
ReturnCode AlphabetReady() {
  // The grammar's terminals are counted only when the alphabet is compiled and the grammar is not;
  // a count above VoksInGrammar then forces a new compilation.
  if (CompiledAl && (CompiledGr || AddVoksInGrammar() <= VoksInGrammar)) return OK;
  return CompileAlphabet();
}

// The item expanded in place, again while a setting changed during a pause. An
// expansion that gives up fails the command with the report it printed.
ReturnCode Expand(TokenArray* p_item) {
  double maxseqapprox = 0.;
  // The trace length before the expansion marks where its own report begins, apart from what was
  // printed earlier.
  const int32_t reportStart = GetTextLength(wTrace);
  int r;
  do {
    r = PolyMake(p_item, &maxseqapprox, 0);
  } while (r == AGAIN);
  if (r == 0) TellTraceFailure(reportStart, "The item's polymetric structure could not be expanded");
  return r;
}

void TempMemoryOff() {
  TempMemory = 0;
  TempMemoryUsed = 0;
}

// The expanded item printed at the selection of w in period notation (the layout
// that DisplayMode allows).
int PrintPeriods(int w, TokenArray* p_item) {
  int isrule = 0, headratio = 0;
  const int mode = DisplayMode(p_item, &isrule, &headratio);
  return PrintArg(mode, 0, 0, 1, 0, 0, stdout, w, nullptr, p_item);
}

// The text of w from start to end, in a handle of its own; null when memory is refused.
CStringHandle CopyOfText(int w, int32_t start, int32_t end) {
  // A reversed range counts as empty and gives a string of length 0; the extra byte allocated
  // below holds the terminator.
  const int32_t n = std::max<int32_t>(end - start, 0);
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(n) + 1));
  if (h == nullptr) return nullptr;
  for (int32_t i = 0; i < n; ++i) (*h)[i] = GetTextChar(w, start + i);
  (*h)[n] = '\0';
  return h;
}

// A pause of the expansion: the event loop runs until the user resumes or stops.
// 1 to go on; STOP, QUIT; ABORT when the alphabet was edited meanwhile (told).
int PauseExpansion(int answer) {
  // The alphabet's Dirty flag is cleared for the pause, so that finding it set afterwards means an
  // edit made meanwhile. The earlier flag is then merged back: an alphabet that was already
  // unsaved stays marked even when the pause changed nothing.
  Interrupted = 1;
  const int dirty = Dirty[wAlphabet];
  Dirty[wAlphabet] = 0;
  int r = answer;
  if (answer == 1) {
    r = WaitForResume();
    PauseOn = 0;
    // ExpandSelection ends on any EventState but NO, so a resumed pause must clear it.
    if (r == RESUME) EventState = NO;
  }
  const int edited = Dirty[wAlphabet];
  Dirty[wAlphabet] = dirty || edited;
  if (r == STOP || r == QUIT) return r;
  if (edited) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return ABORT;
  }
  return 1;
}

// Switches set aside for an object's life and put back.
class SavedSwitches {
 public:
  SavedSwitches() : messages_(ShowMessages), improvize_(Improvize) {}
  // Runs on every way out of the enclosing block, and refreshes the buttons only once both
  // switches have their old values.
  ~SavedSwitches() {
    ShowMessages = messages_;
    Improvize = improvize_;
    SetButtons(1);
  }
  SavedSwitches(const SavedSwitches&) = delete;
  SavedSwitches& operator=(const SavedSwitches&) = delete;

 private:
  int messages_, improvize_;
};

}  // namespace

ReturnCode ShowPeriods(int w) {
  if (CheckMemory() != OK) return ABORT;
  if (!IsTextWindow(w)) return 0;
  LastEditWindow = w;
  const Span selection = SelectionOf(w);
  if (selection.start >= selection.end) return 0;
  if (AlphabetReady() != OK) return 0;
  int32_t end = selection.end;
  bool changed = false;
  int r = OK;
  for (int32_t pos = selection.start; pos < end;) {
    // No further item begins before the end, or a remark is left open.
    if (StartOfItem(w, pos, end) >= end) break;
    SetSelect(pos, end, TEH[w]);
    TokenArray item = nullptr;
    int32_t next = end;
    r = SelectionToBuffer(1, 0, w, &item, &next);
    if (r != OK) {
      MyDisposeHandle(&item);
      break;
    }
    const int32_t start = StartOfItem(w, pos, end);
    // The item's stretch is trimmed of trailing blanks and returns, so that the separators before
    // the next item survive the replacement.
    int32_t stop = std::min(next, end);
    while (stop > start && IsBlankOrReturn(GetTextChar(w, stop - 1))) --stop;
    // At least one character is passed each time, so the loop ends even when the reader reports no
    // advance.
    pos = std::max(next, pos + 1);
    if (stop <= start) {
      MyDisposeHandle(&item);
      continue;
    }
    // The text goes only once its expansion is there: a refusal leaves it as it was.
    r = Expand(&item);
    if (r != OK) {
      MyDisposeHandle(&item);
      // An item that expands to nothing keeps its text, and the result goes back to OK because it
      // doesn't count as a failure.
      if (r == kExpandedEmpty) {
        r = OK;
        continue;
      }
      break;
    }
    // Until the first replacement, end is still the selection's original end, so the copy holds
    // exactly the text that the undo must restore. Without a copy the command stops before
    // anything is deleted.
    if (!changed) {
      // One copy of the whole selection, for the undo: the clipboard is the user's.
      CStringHandle copy = CopyOfText(w, selection.start, end);
      if (copy == nullptr) {
        MyDisposeHandle(&item);
        r = ABORT;
        break;
      }
      // The previous undo text is released only now that the new copy exists.
      MyDisposeHandle(&h_ExpansionUndo);
      h_ExpansionUndo = copy;
      LastAction = kExpansionReplaced;
      UndoWindow = w;
      UndoPos = selection.start;
    }
    SetSelect(start, stop, TEH[w]);
    TextDelete(w);
    r = PrintPeriods(w, &item);
    MyDisposeHandle(&item);
    changed = true;
    ShowWindowInFront(w);
    UpdateDirty(1, w);
    int32_t caret = start, unused = 0;
    TextGetSelection(&unused, &caret, TEH[w]);
    // The printing leaves the caret after the new text, and everything behind it has moved by
    // delta. An item at 10 to 20 whose expansion ends at 25 gives 5: a next position of 21 becomes
    // 26, and an end of 50 becomes 55.
    const int32_t delta = caret - stop;
    end += delta;
    pos += delta;
    // Tested after the shift, so that the final selection is right even when printing failed.
    if (r != OK) break;
  }
  if (changed) {
    // UndoShowPeriods deletes whatever is selected, so the selection must cover all the expansions
    // and the text between them.
    SetSelect(selection.start, end, TEH[w]);
    ShowSelect(1, w);
  }
  TempMemoryOff();
  return r;
}

int ExpandSelection(int w) {
  if (CheckMemory() != OK) return ABORT;
  if (!IsTextWindow(w)) return 0;
  LastEditWindow = w;
  const Span selection = SelectionOf(w);
  if (selection.start >= selection.end) return 0;
  if (AlphabetReady() != OK) return 0;
  const int out = ScriptExecOn && IsTextWindow(OutputWindow) ? OutputWindow : w;
  // Printing starts at the end of the output window's selection. When that is w itself, the text
  // still to be read lies before it, so the reading positions need no shift as they do in
  // ShowPeriods.
  const int32_t from = SelectionOf(out).end;
  int32_t caret = from;
  ExpandOn = 1;
  int r = OK;
  int expanded = 0;
  for (int32_t pos = selection.start; pos < selection.end;) {
    const int answer = MyButton(0);
    if (answer != 0) {
      const int paused = PauseExpansion(answer);
      if (paused != 1) {
        r = paused;
        break;
      }
    }
    // A pending event state ends the command and becomes its result.
    if (EventState != NO) {
      r = EventState;
      break;
    }
    if (StartOfItem(w, pos, selection.end) >= selection.end) break;
    SetSelect(pos, selection.end, TEH[w]);
    TokenArray item = nullptr;
    int32_t next = selection.end;
    r = SelectionToBuffer(1, 0, w, &item, &next);
    // Moved on before the result is examined: an item that fails without ABORT, STOP or QUIT is
    // passed over and the next one is tried.
    pos = std::max(next, pos + 1);
    if (r == OK) {
      r = Expand(&item);
      if (r == kExpandedEmpty) r = OK;   // nothing to show
      else if (r == OK) r = kExpanded;
    }
    if (r == kExpanded) {
      // In w the selection still covers the source being read; collapsing it at caret puts the
      // output after the earlier expansions.
      SetSelect(caret, caret, TEH[out]);
      // The first expansion starts on a new line, and later ones are set apart by an empty line.
      Print(out, expanded == 0 ? "\r" : "\r\r");
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Ratio = %u, Prod = %u", static_cast<unsigned>(Ratio), static_cast<unsigned>(Prod));
      ShowMessage(1, wMessage, line);
      // With Prod 12 and Ratio 4 the line reports a dilation ratio of 3. Equal values mean no
      // rescaling, and a Ratio of 0 is kept out of the division.
      if (Prod != Ratio && Ratio > 0.) {
        std::snprintf(line, sizeof line, "[Rescaled, dilation ratio = %.0f] ", Prod / Ratio);
        Print(out, line);
      }
      r = PrintArg(0, 0, 0, 0, 0, 0, stdout, out, nullptr, &item);
      if (r == OK && OkShowExpand) {
        Print(out, "\r");
        r = PrintPeriods(out, &item);
      }
      int32_t unused = 0;
      TextGetSelection(&unused, &caret, TEH[out]);
      ++expanded;
    }
    MyDisposeHandle(&item);
    if (r == ABORT || r == STOP || r == QUIT) break;
  }
  // Selects all that was printed; when nothing was, from equals caret and only an insertion point
  // remains.
  SetSelect(from, caret, TEH[out]);
  ShowSelect(1, out);
  ExpandOn = 0;
  TempMemoryOff();
  return r;
}

int TextToMIDIstream(int w) {
  if (CheckMemory() != OK) return ABORT;
  if (!IsTextWindow(w)) {
    if (Beta) Alert1("Err. TextToMIDIstream(). Bad window");
    return 0;
  }
  if (StrikeAgainDefault == 0) {
    const int a =
        Answer("The strike mode setting is ‘Don't strike again NoteOn's’, which is unusual. Change it?"_mr, 'N');
    if (a == ABORT) return ABORT;
    if (a == YES) {
      ShowFloatingDialog(FloatingDialog::StrikeMode, true);
      SetDefaultStrikeMode();
      QMUpdateDialog(StrikeModePtr);
      // The dialog replaces the conversion, which has to be started again; any answer but YES or
      // ABORT goes on with the present mode.
      return ABORT;
    }
  }
  const Span selection = SelectionOf(w);
  if (selection.start >= selection.end) {
    Alert1("Selection is empty");
    ShowWindowInFront(w);
    return 0;
  }
  int r = OK;
  {
    const SavedSwitches saved;
    ShowMessages = 0;
    Improvize = 0;
    ++PlaySelectionOn;
    // The work sits in a lambda so that each of its returns still passes the decrement of
    // PlaySelectionOn below.
    r = [&]() -> int {
      for (const int d : {wAlphabet, wGrammar, wInteraction, wGlossary})
        if (SaveCheck(d) == ABORT) return ABORT;
      const int alphabet = AlphabetReady();
      if (alphabet != OK) return alphabet == 0 ? 0 : ABORT;
      ShowMessage(1, wMessage, "Converting selected text to sound-object prototype…"_mr);
      Nplay = 1;
      TokenArray item = nullptr;
      // The first line that holds an item is captured: a header line naming the
      // project's documents, which the selection may begin with, holds none.
      int encoded = OK;
      // Stops at an encoding error, at an item with tokens, or when the reader doesn't advance or
      // reaches the end. If a header line ends at 30 and yields no tokens, the next reading starts
      // there.
      for (int32_t pos = selection.start;;) {
        int32_t next = selection.end;
        SetSelect(pos, selection.end, TEH[w]);
        encoded = SelectionToBuffer(1, 0, w, &item, &next);
        if (encoded != OK || LengthOf(&item) > 0 || next <= pos || next >= selection.end) break;
        pos = next;
      }
      // The search narrowed the selection from its start; the user's selection is put back before
      // playing.
      SetSelect(selection.start, selection.end, TEH[w]);
      if (encoded != OK) {
        MyDisposeHandle(&item);
        // Under a script, text that can't be encoded isn't reported as a failure.
        return ScriptExecOn ? OK : encoded;
      }
      if (!NoVariable(&item)) {
        MyDisposeHandle(&item);
        Alert1("You can't convert the selection because it contains text that QM2 interprets as variables");
        return 0;
      }
      if (Stream.code == nullptr) {
        // The size is 2400 bytes whatever the record's size: records of 8 bytes would give 300. A
        // buffer that already exists is kept.
        Stream.code = GiveSpaceFor<MIDIcode>(2400 / static_cast<int64_t>(sizeof(MIDIcode)));
        if (Stream.code == nullptr) {
          MyDisposeHandle(&item);
          return ABORT;
        }
      }
      // Stream.i must start at 0, since its value after the play is taken as the number of events
      // captured.
      Stream.i = Stream.imax = Stream.cycle = 0;
      Stream.cyclic = 0;
      ItemCapture = 1;
      const int played = PlayBuffer(&item, 0);
      MyDisposeHandle(&item);
      if (Stream.i > 0) Stream.imax = Stream.i;
      else Alert1("No events were captured…"_mr);
      Stream.pclock = static_cast<int32_t>(Pclock);
      Stream.qclock = static_cast<int32_t>(Qclock);
      // The capture is switched off before the controllers are reset, so that the reset isn't
      // taken for part of the item.
      ItemCapture = 0;
      if (ResetControllers) ResetMIDIControllers(0, 1, 1);
      return played;
    }();
    if (PlaySelectionOn > 0) --PlaySelectionOn;
  }
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  return r;
}

int UndoShowPeriods() {
  const int w = UndoWindow;
  if (LastAction != kExpansionReplaced || h_ExpansionUndo == nullptr || !IsTextWindow(w)) return 0;
  // Deletes the selection that ShowPeriods left over its expansions; the old text then goes in at
  // the recorded start.
  TextDelete(w);
  SetSelect(UndoPos, UndoPos, TEH[w]);
  TextInsert(*h_ExpansionUndo, static_cast<int32_t>(std::strlen(*h_ExpansionUndo)), TEH[w]);
  // Releasing the text and clearing LastAction make the undo work once only.
  MyDisposeHandle(&h_ExpansionUndo);
  LastAction = 0;
  UpdateDirty(1, w);
  ShowSelect(1, w);
  QMActivateWindow(-10, w);
  return 1;
}
