#pragma once
// The note-name choice dialog (MIDIkeyboardPtr): for each pitch class pc (C = 0 ...
// B = 11) of the current convention, radio 1 + pc is its first spelling and radio
// 13 + pc its second; NameChoice[pc] says which one is printed. D, G and A have one
// spelling only: their radios 15, 20 and 22 are hidden.

#include "core/return_code.h"

// Titles the 24 radios with the spellings of the English, French or Indian names
// (English for the key numbers), shows the choice, and shows the dialog in front.
// The result of one turn of DoSystem.
ReturnCode ShowMIDIkeyboard();

// Shows NameChoice in the radios. The result of one turn of DoSystem.
ReturnCode SetNameChoice();
