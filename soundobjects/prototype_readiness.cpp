/*
 * Brings the store of sound-object prototypes into step with the current alphabet, for performance
 * output, for the editor's opening and for its actions. The alphabet comes first, because Jvok
 * sets the size of the store and the bound of iProto. ObjectTry and ObjectMode are shared by the
 * three entry points and keep a load from being tried again, while NeedAlphabet tells whether one
 * is wanted.
 */
#include "soundobjects/prototype_readiness.h"

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/glossary.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"

namespace {

// The prototypes document could not be had: the editor forgets it.
void ForgetPrototypesDocument() {
  FileName[wPrototypes][0] = '\0';
  SetName(wPrototypes, 1, 1);
  Created[wPrototypes] = Dirty[wPrototypes] = 0;
  // Slot 0 is no terminal's prototype, so GetPrototype then reads nothing back from the editor's
  // fields.
  iProto = 0;
}

}  // namespace

ReturnCode CheckLoadedPrototypes() {
  if (ObjectMode || ObjectTry || !(OutMIDI || OutCsound || WriteMIDIfile)) return CompileCsoundObjects();
  // Set before the question below, so that a user who declines is not asked again at the next
  // item.
  ObjectTry = 1;
  // Terminals come first and time patterns after them: with Jvok 10 and Jpatt 3 there are 13
  // slots, the patterns in 10 to 12.
  if (ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return ABORT;
  if (!NeedAlphabet) return CompileCsoundObjects();
  int r = YES;
  if (FileName[wPrototypes][0] == '\0')
    r = Answer("Since MIDI, MIDI file, or Csound output is active, you may need to load an object prototypes "
               "file. Would you like to do so",
               'Y');
  if (r == YES) {
    r = LoadObjectPrototypes(0, 1);
    if (r == OK) {
      if (iProto >= Jvok) iProto = 2;
      return CompileCsoundObjects();
    }
  } else if (r == NO) {
    // Declining counts as success, though the document is still forgotten below.
    r = OK;
  }
  ObjectMode = 0;
  ForgetPrototypesDocument();
  return r;
}

int CheckPrototypes() {
  if (!CompiledAl || (!CompiledGr && AddVoksInGrammar() > VoksInGrammar)) CompiledAl = 0;
  for (int w : {wAlphabet, wGrammar, wInteraction}) {
    if (SaveCheck(w) == ABORT) {
      HideMessageWindow();
      return 0;
    }
  }
  const int glossary = UpdateGlossary();
  if (glossary != OK) return glossary;
  if (SaveCheck(wGlossary) == ABORT) return OK;
  if (ResetControllers) ResetMIDIControllers(0, 0, 1);
  if (CompileCheck() != OK) return 0;
  if (Jvok <= 2) return OK;
  // CheckLoadedPrototypes marks a try even when no alphabet was needed. Such a try loaded nothing,
  // so the flags are cleared to let the load below go ahead.
  if (!NeedAlphabet) {
    NeedAlphabet = 1;
    ObjectTry = ObjectMode = 0;
  }
  if (ObjectMode || ObjectTry) return OK;
  if (LoadObjectPrototypes(1, 1) != OK) {
    ForgetPrototypesDocument();
    return 0;
  }
  if (iProto >= Jvok) iProto = 2;
  SetPrototype(iProto);
  SetCsoundScore(iProto);
  int lengthening = 0;
  const int r = CompileObjectScore(iProto, &lengthening);
  if (r == OK) StopWait();
  HideMessageWindow();
  return r;
}

int CheckiProto() {
  if (Jvok <= 2) {
    // Without a compiled alphabet there is no prototype to act on: the compile check
    // has told the user why.
    if (CompileCheck() != OK) {
      iProto = 0;
      return 0;
    }
    // Jvok is tested again because the compile check may just have raised it.
    if (!ObjectMode && !ObjectTry && Jvok > 2 && LoadObjectPrototypes(1, 0) != OK) {
      const int r = Answer("Load a ‘-mi’ sound-object prototype file"_mr, 'N');
      if (r == YES) {
        const int loaded = CheckPrototypes();
        if (loaded != OK) return loaded;
      } else if (r == ABORT) {
        return ABORT;
      } else {
        if (CheckTerminalSpace() != OK || ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return ABORT;
        // With fresh prototypes in place, these flags stop later calls from loading over them.
        NeedAlphabet = ObjectTry = ObjectMode = 1;
      }
    }
    if (Jvok <= 2) iProto = 0;
    else if (iProto >= Jvok) iProto = Jvok - 1;
  }
  if (iProto <= 1) iProto = 2;
  if (iProto < Jvok) {
    // The editor's actions write into the prototype's slot: a store released by the
    // last compilation of the alphabet gets its slots back first.
    if (PrototypeSlots() < Jvok && ResizeObjectSpace(0, Jvok + Jpatt, 0) != OK) return ABORT;
    return 1;
  }
  Alert1("Before designing prototypes you must load or create an alphabet");
  QMActivateWindow(-10, wAlphabet);
  NeedAlphabet = 1;
  iProto = 0;
  return 0;
}
