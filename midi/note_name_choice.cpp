/*
 * Fills the note-name choice dialog and sets its radios from NameChoice. ShowMIDIkeyboard writes
 * the titles for the current convention, has SetNameChoice set the radios, and only then brings
 * the dialog forward.
 */
#include "midi/note_name_choice.h"

#include "core/app_hooks.h"
#include "core/dialog_appearance.h"
#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "midi/note_names.h"
#include "platform/dialogs.h"

namespace {

constexpr int kFirstSpelling = 1;
constexpr int kSecondSpelling = 13;

bool HasOneSpelling(int pc) { return pc == 2 || pc == 7 || pc == 9; }

}  // namespace

// The titles are written again at each call, because NoteConvention may have changed since the
// last one.
ReturnCode ShowMIDIkeyboard() {
  if (MIDIkeyboardPtr != nullptr) {
    for (int pc = 0; pc < kPitchClasses; ++pc) {
      const char* first = Englishnote[pc];
      const char* second = AltEnglishnote[pc];
      if (NoteConvention == FRENCH) {
        first = Frenchnote[pc];
        second = AltFrenchnote[pc];
      } else if (NoteConvention == INDIAN) {
        first = Indiannote[pc];
        second = AltIndiannote[pc];
      }
      plat::SetDialogItemText(MIDIkeyboardPtr, kFirstSpelling + pc, first);
      plat::SetDialogItemText(MIDIkeyboardPtr, kSecondSpelling + pc, second);
      // The second radio of D, G or A would repeat the first one's title.
      if (HasOneSpelling(pc)) plat::HideDialogItem(MIDIkeyboardPtr, kSecondSpelling + pc);
      else plat::ShowDialogItem(MIDIkeyboardPtr, kSecondSpelling + pc);
    }
  }
  SetNameChoice();
  ShowFloatingDialog(FloatingDialog::MIDIkeyboard, true);
  QMUpdateDialog(MIDIkeyboardPtr);
  return DoSystem();
}

ReturnCode SetNameChoice() {
  for (int pc = 0; pc < kPitchClasses; ++pc) {
    // Any value but 1 counts as the first spelling, so exactly one radio of a pair is lit. With
    // NameChoice[1] at 1, item 2 goes off and item 14 on.
    const int second = NameChoice[pc] == 1 ? 1 : 0;
    SwitchOnOff(MIDIkeyboardPtr, -1, kFirstSpelling + pc, 1 - second);
    SwitchOnOff(MIDIkeyboardPtr, -1, kSecondSpelling + pc, second);
  }
  return DoSystem();
}
