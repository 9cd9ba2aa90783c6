#pragma once
// The key transforms that a performance applies to the notes of an object, and the
// Csound score writer to the pitches of a prototype's score lines. A key may carry
// the simple-note offset (16384 + key): the transforms keep it.

#include <cstdint>

// The key moved by Round(cents / 100) semitones, folded by octaves into 0..127; cents 0
// leaves it as it is. 1.
int TransposeKey(int* key, int32_t cents);

// The key spread around centre by the number constant factorindex (p_NumberConstant):
// centre + Round((key - centre) * factor), folded by octaves into 0..127. A centre above
// 127 is the value of K parameter centre - 128. The key is left as it is for centre -1,
// a negative centre, or a factor index outside the table.
int ExpandKey(int key, int centre, int factorindex);
