// The front page of the prototype editor and its page 5: the import of a standard MIDI
// file into the prototype shown, iProto, after its guard and reading back, and the
// recording of what the user plays into it (page 5's "Record"); a prototype that has
// MIDI code asks first. The action ends, as the editor's actions do, by
// showing the prototype again.

#include <cstdio>

#include "app/dialog_actions.h"
#include "app/prototype_drawing.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "soundobjects/midi_file_import.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_midi_edits.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int kFrontImportItem = 47;   // "Import MIDI file..." of the front page
constexpr int kPage5ImportItem = 37;   // the same button on page 5
constexpr int kPage5RecordItem = 3;    // "Record" on page 5

// The end of the action: the prototype shown again, its drawing too (which the pages'
// filling, below the application, does not reach yet), the Message window hidden.
int Shown(int result) {
  if (SetPrototype(iProto) == OK && IsTerminalPrototype(iProto)) app::DrawPrototype(iProto, wPrototypes, PictFrame);
  return DialogCommonEnd(result);
}

}  // namespace

int PrototypeImportAction(int w, int item) {
  if (w == wPrototypes) Nw = wPrototypes;
  const bool record = w == wPrototypes5 && item == kPage5RecordItem;
  if (!record && !(w == wPrototypes && item == kFrontImportItem) && !(w == wPrototypes5 && item == kPage5ImportItem))
    return kDialogNotUsed;
  if (CheckiProto() != OK || GetPrototype(1) != OK) return kDialogUsed;
  const int32_t j = iProto;
  if (UsableMIDIsize(j) > 0) {
    char question[kMessageSize];
    const char* name = p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr ? *(*p_Vok)[j] : "";
    std::snprintf(question, sizeof question, "Discard MIDI stream of prototype ‘%s’"_mr, name);
    if (Answer(question, 'Y') != YES) return kDialogUsed;
  }
  // A paste that ran out of memory fails the click; a file refused or a dialog
  // cancelled was told where it happened.
  if (record) {
    // What was recorded is a change of the document, which a save keeps.
    const ReturnCode r = RecordPrototype(j);
    if (r == OK) UpdateDirty(1, wPrototypes);
    return Shown(r == ABORT ? ABORT : kDialogUsed);
  }
  return Shown(ImportMIDIfile(j) == ABORT ? ABORT : kDialogUsed);
}
