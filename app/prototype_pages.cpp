#include "app/prototype_pages.h"

#include <cstdio>

#include "app/dialog_controller.h"
#include "app/prototype_drawing.h"
#include "core/picture_slots.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "soundobjects/midi_file_import.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int kFrontImportItem = 47;   // "Import MIDI file..." of the front page
constexpr int kPage5ImportItem = 37;   // the same button on page 5

// The end of every action: the prototype shown again, its drawing too (which the
// pages' filling, below the application, does not reach yet), the Message window hidden.
int Shown(int result) {
  if (SetPrototype(iProto) == OK && IsTerminalPrototype(iProto)) app::DrawPrototype(iProto, wPrototypes, PictFrame);
  HideMessageWindow();
  return result;
}

// Imports a MIDI file into the prototype shown, after its guard and reading back;
// a prototype that has MIDI code asks first.
int ImportButton() {
  if (CheckiProto() != OK || GetPrototype(1) != OK) return kDialogUsed;
  const int32_t j = iProto;
  if (UsableMIDIsize(j) > 0) {
    char question[kMessageSize];
    const char* name = p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr ? *(*p_Vok)[j] : "";
    std::snprintf(question, sizeof question, "Discard MIDI stream of prototype ‘%s’"_mr, name);
    if (Answer(question, 'Y') != YES) return kDialogUsed;
  }
  const ReturnCode r = ImportMIDIfile(j);
  // A paste that ran out of memory is the command's failure; a file refused or a
  // dialog cancelled was told where it happened.
  return Shown(r == ABORT ? ABORT : kDialogUsed);
}

}  // namespace

int DoPrototypePage(int w, int item) {
  if (w == wPrototypes) Nw = wPrototypes;
  if ((w == wPrototypes && item == kFrontImportItem) || (w == wPrototypes5 && item == kPage5ImportItem))
    return ImportButton();
  return kDialogNotUsed;
}
