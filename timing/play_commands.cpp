/*
 * Plays text item by item, either the lines of a string or the selection of a window. Both
 * commands first check tuning and outputs, offer to save documents and bring the alphabet up to
 * date, then encode each item into tokens. An item without variables goes straight to PlayBuffer;
 * one with variables goes through the grammar if the user agrees, and that answer holds for the
 * rest of the command. Guard objects raise or clear global switches while items are played and put
 * them back on every way out, early returns included.
 */
#include "timing/play_commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/encoder.h"
#include "grammar/glossary.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/continuous_control.h"
#include "timing/item_reader.h"
#include "timing/play_road.h"

namespace {

bool IsReturn(char c) { return c == '\r' || c == '\n'; }

}  // namespace

namespace {

// Both outputs off: the alert, the settings to the front. 0.
int OutputsOff(const char* what) {
  Alert1(what);
  QMActivateWindow(-10, wSettings);
  return 0;
}

// The output switches that let an item be heard or written.
bool AnyOutput() { return OutMIDI || OutCsound || WriteMIDIfile; }

// The alphabet recompiled when it is stale, or when the grammar names terminals of
// its own that it lacks. OK, or the compiler's failure.
ReturnCode AlphabetReady() {
  // The grammar is searched for new terminals only when the alphabet is compiled and the grammar
  // is not.
  if (CompiledAl && (CompiledGr || AddVoksInGrammar() <= VoksInGrammar)) return OK;
  const int r = CompileAlphabet();
  // A compiler result of 0 becomes ABORT, so a failure never comes back as 0.
  return r == OK ? OK : (r == 0 ? ABORT : r);
}

// Unsaved changes of these documents offered for saving, in this order. OK, or
// ABORT when the user cancelled.
ReturnCode OfferSaving(std::initializer_list<int> windows) {
  // The first cancel ends the questions: later documents in the list are not offered.
  for (const int w : windows)
    if (SaveCheck(w) == ABORT) return ABORT;
  return OK;
}

// Improvisation switched off for an object's life, then put back.
class NoImprovisation {
 public:
  // The old value is kept before it is cleared, and the buttons are refreshed after the change so
  // that they follow the new state.
  NoImprovisation() : improvize_(Improvize) {
    Improvize = 0;
    SetButtons(1);
  }
  ~NoImprovisation() {
    Improvize = improvize_;
    SetButtons(1);
  }
  NoImprovisation(const NoImprovisation&) = delete;
  NoImprovisation& operator=(const NoImprovisation&) = delete;

 private:
  int improvize_;
};

// PlaySelectionOn raised for an object's life.
class PlayingSelection {
 public:
  // A counter rather than a flag, so a play nested in another leaves the switch raised until the
  // outer one ends.
  PlayingSelection() { ++PlaySelectionOn; }
  ~PlayingSelection() {
    // The test keeps the counter from going below zero if it was reset to 0 in the meantime.
    if (PlaySelectionOn > 0) --PlaySelectionOn;
  }
  PlayingSelection(const PlayingSelection&) = delete;
  PlayingSelection& operator=(const PlayingSelection&) = delete;
};

// Before an item with variables is derived from a selection: the K parameters from
// their initial values and the random sequence as the settings want it, the
// question asked at most once per command (*p_asked).
void PrepareDerivation(bool* p_asked) {
  Ctrlinit();
  // Without randomizing, the sequence restarts before every derivation, so each one begins from
  // the same state and no question is asked.
  if (!AllowRandomize) {
    ResetRandom();
    return;
  }
  if (UsedRandom && !ScriptExecOn && !AllItems && !AEventOn && !*p_asked) {
    *p_asked = true;
    if (Answer("Reset random sequence", 'N') == YES) ResetRandom();
  }
  // Cleared whatever the answer, so that only random numbers drawn from here on can raise the
  // question in a later command.
  UsedRandom = 0;
}

constexpr const char* kUseGrammar = "Selection contains variables. Use grammar to derive them";

// The selection of text window w, from start to end.
struct Selection {
  int32_t start = 0, end = 0;
};

Selection SelectionOf(int w) {
  // A window without text leaves 0 to 0, an empty selection.
  Selection s;
  if (IsWindowIndex(w) && TEH[w] != nullptr) TextGetSelection(&s.start, &s.end, TEH[w]);
  return s;
}

void Restore(int w, const Selection& s) {
  if (IsWindowIndex(w) && TEH[w] != nullptr) SetSelect(s.start, s.end, TEH[w]);
}

}  // namespace

ReturnCode PlayHandle(CStringHandle* p_text, int displayonly) {
  if (p_text == nullptr || *p_text == nullptr) {
    if (Beta) Alert1("Err. PlayHandle(). No text");
    return OK;
  }
  if (**p_text == nullptr || (**p_text)[0] == '\0') return OK;
  if (GetTuning() != OK) return ABORT;
  if (!AnyOutput() && !displayonly) return OutputsOff("Both MIDI and Csound outputs are inactive. Item can't be played");
  if (OfferSaving({wAlphabet, wInteraction, wGlossary, wGrammar}) != OK) return 0;
  if (AlphabetReady() != OK) return 0;
  // Showing an item needs neither regressions nor a MIDI reset, so displayonly skips the whole
  // block.
  if (!displayonly) {
    if (CompileRegressions() != OK) return 0;
    ResetMIDI(1);
    ForgetOldValues();
    if (ResetControllers) ResetMIDIControllers(0, 0, 1);
  }
  // The text is read from a copy of its own: playing may move or change the handle's block.
  const std::string text(**p_text, strnlen(**p_text, static_cast<std::size_t>(MyGetHandleSize(*p_text))));
  int result = 0;
  // -1 means not asked yet, 0 play as it is, 1 derive. It lives outside the loop so that later
  // lines reuse the answer.
  int derive = -1;   // the answer to the variables question, once asked
  bool askedRandom = false;
  for (std::size_t pos = 0; pos < text.size();) {
    ShownBufferSize = 0;
    SaidTooComplex = 0;
    while (pos < text.size() && (MySpace(text[pos]) || IsReturn(text[pos]) || text[pos] == '\0')) ++pos;
    if (pos >= text.size()) break;
    std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(pos, eol - pos);
    // Left on the line end itself; the skipping loop above passes over it, so "\r\n" and blank
    // lines yield no empty item.
    pos = eol;
    if (line.rfind("//", 0) == 0) continue;
    const char* first = line.c_str();
    // The line holds at least the non-blank character found at pos, so size() - 1 can't wrap.
    const char* last = first + line.size() - 1;
    int status = 1;
    TokenArray item = Encode(1, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
    if (item == nullptr) {
      // No item with status still 1 means nothing to play on this line, and the next is tried;
      // another status ends the loop.
      if (status == 1) continue;
      break;
    }
    int r = OK;
    {
      // The guards live in this inner block, so the switches are back before the MIDI file is
      // reset and the next line is read.
      const PlayingSelection playing;
      if (!displayonly) ResetMIDI(1);
      const NoImprovisation still;
      if (NoVariable(&item)) {
        r = PlayBuffer(&item, displayonly);
      } else {
        if (derive < 0) {
          const int a = Answer(kUseGrammar, 'Y');
          if (a == ABORT) {
            MyDisposeHandle(&item);
            // Cancelling the question ends the whole text, not just this line, and counts as
            // success.
            return OK;
          }
          derive = a == YES;
        }
        if (!derive) {
          r = PlayBuffer(&item, displayonly);
        } else {
          if (!(CompiledGr && CompiledGl)) {
            r = CompileCheck();
            if (r != OK) {
              MyDisposeHandle(&item);
              return r;
            }
            // The tokens were made before CompileCheck ran, so they are dropped and the line is
            // encoded again against the fresh compilation. Both pointers are set anew because
            // Encode was given their addresses.
            MyDisposeHandle(&item);
            first = line.c_str();
            last = first + line.size() - 1;
            status = 1;
            item = Encode(1, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
            if (item == nullptr) return status == 1 ? 0 : status;
          }
          PrepareDerivation(&askedRandom);
          r = ProduceItems(wStartString, 0, 0, &item);   // the production owns the item now
        }
      }
    }
    if (!displayonly) ResetMIDIfile();
    MyDisposeHandle(&item);
    result = r;
    // Only these two codes stop the text; after any other result, 0 included, the next line is
    // still played.
    if (r == ABORT || r == QUIT) return r;
  }
  return result;
}

ReturnCode PlaySelection(int w) {
  if (CheckMemory() != OK || GetTuning() != OK) return ABORT;
  if (!AnyOutput()) return OutputsOff("Both MIDI and Csound outputs are inactive. Selection can't be played");
  // A window that can't be edited doesn't replace the last one used, so the command then falls
  // back on that one.
  if (IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr) LastComputeWindow = w;
  w = LastComputeWindow;
  // Tested again because the remembered window may itself have no text to play.
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  if (w == wScript) {
    EndWriteScript();
    return RunScript(wScript, 0);
  }
  ShowWindowInFront(w);
  // Kept now because the loop below moves the window's selection from item to item.
  const Selection selection = SelectionOf(w);
  // Compared at the end to find out whether memory was refused anywhere along the way.
  const int32_t refusals = MemoryRefusals;
  int result = OK;
  {
    const NoImprovisation still;
    const PlayingSelection playing;
    // The steps run in a lambda so that their many returns leave only the lambda: the MIDI file is
    // still reset and the memory check still made.
    result = [&]() -> int {
      ResetMIDI(1);
      if (OfferSaving({wAlphabet, wGrammar, wInteraction, wGlossary}) != OK) return ABORT;
      if (AlphabetReady() != OK) return ABORT;
      const int glossary = UpdateGlossary();
      if (glossary != OK) return glossary;
      if (CompileRegressions() != OK) return OK;   // nothing is played
      ForgetOldValues();
      if (ResetControllers) ResetMIDIControllers(0, 0, 1);
      // FirstTime makes PlayBuffer play the initial buffer before the first item.
      if (InitThere == 1) FirstTime = 1;
      if (InitThere == 2 && p_InitScriptLine != nullptr) {
        // Only when no script is running are the volume and folder taken from the Script window; a
        // running script keeps its own.
        if (ScriptExecOn == 0) {
          CurrentVref = TheVRefNum[wScript];
          CurrentDir = WindowParID[wScript];
        }
        ++ScriptExecOn;
        const int r = ExecScriptLine(nullptr, wScript, 0, 1, p_InitScriptLine, 0, nullptr, nullptr, nullptr);
        // Called before the result is tested, so a failing init line goes through it too.
        EndScript();
        if (r != OK) return r;
      }
      int r = OK;
      int derive = -1;
      bool askedRandom = false;
      for (int32_t pos = selection.start; pos < selection.end;) {
        // What follows the last item is no item.
        if (ItemStart(w, pos, selection.end) >= selection.end) break;
        // SelectionToBuffer reads the window's own selection, so it is first narrowed to what
        // remains to be played.
        SetSelect(pos, selection.end, TEH[w]);
        ShowSelect(1, w);
        ShowMessage(1, wMessage, "Playing selection…"_mr);
        Nplay = 1;
        ShownBufferSize = 0;
        SaidTooComplex = 0;
        TokenArray item = nullptr;
        int32_t next = selection.end;
        r = SelectionToBuffer(1, 0, w, &item, &next);
        if (r != OK) {
          MyDisposeHandle(&item);
          // Under a script a refused item ends the command with OK and the selection given back;
          // otherwise the code is returned and the selection stays at that item.
          if (ScriptExecOn && r != ABORT) {
            Restore(w, selection);
            return OK;
          }
          return r;
        }
        const int32_t itemStart = pos;
        // Moves on by at least one character, so the loop ends even if nothing was consumed: from
        // 40, a next of 55 gives 55 and a next of 40 gives 41.
        pos = std::max(next, pos + 1);
        if (!NoVariable(&item)) {
          if (derive < 0) {
            const int a = Answer(kUseGrammar, 'Y');
            if (a == ABORT) {
              MyDisposeHandle(&item);
              Restore(w, selection);
              return OK;
            }
            derive = a == YES;
          }
          if (derive) {
            // The tokens aren't needed here: ProduceItems is given the window and a null item,
            // with Sel1 and Sel2 marking the text from this item to the end of the selection.
            MyDisposeHandle(&item);
            Sel1 = itemStart;
            Sel2 = selection.end;
            SetSelect(Sel1, Sel2, TEH[w]);
            r = CompileCheck();
            if (r != OK) return r;
            // Selected a second time so that the production starts from these bounds whatever
            // CompileCheck did to the selection.
            SetSelect(Sel1, Sel2, TEH[w]);
            PrepareDerivation(&askedRandom);
            r = ProduceItems(w, 0, 0, nullptr);
            if (r != OK) return r;
            ResetMIDI(1);
            continue;
          }
        }
        r = PlayBuffer(&item, 0);
        MyDisposeHandle(&item);
        // A stop by the user counts as success with the selection given back, while QUIT is passed
        // up at once. Other codes let the next item play.
        if (r == ABORT || r == QUIT) {
          if (CyclicPlay) ResetMIDI(0);
          if (r == QUIT) return QUIT;
          Restore(w, selection);
          return OK;
        }
        ResetMIDI(1);
      }
      // r is the last item's result here, since each item overwrites it; if it isn't OK the
      // selection stays where that item began.
      if (r == OK) Restore(w, selection);
      return r;
    }();
    ResetMIDIfile();
  }
  // A shortage is no success, whatever the step that met it.
  if (MemoryRefusals != refusals && (result == OK || result == ABORT)) result = ABORT;
  // Reached with OK also after a stop, so the outputs are reset once more and the window comes
  // back to the front.
  if (result == OK) {
    ShowWindowInFront(LastComputeWindow);
    ResetMIDI(1);
    if (ResetControllers) ResetMIDIControllers(1, 0, 0);
  }
  return result;
}
