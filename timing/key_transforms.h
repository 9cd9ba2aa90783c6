#pragma once
// The key transforms of an instance, which the performance applies to every note it
// plays, the piano roll to the keys it shows and the Csound score writer to the
// pitches of score lines; and the memory of mapped keys, so that a note mapped at its
// NoteOn is released on the key that was sent.
//
// Keys are 0..127. A code of SIMPLENOTE (16384) or more is a simple note of key
// code - 16384; TransposeKey and ExpandKey keep that offset in their result.
// The engine applies TransposeKey then ExpandKey when the instance's transposefirst
// is 1, ExpandKey then TransposeKey otherwise, then MapThisKey.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "timing/phase_diagram.h"

// The key of a simple-note code, folded by octaves into 0..127 ("MIDI key out of
// range" in the Trace window when it had to be). Reads and sets no global.
int GoodKey(int32_t code);

// The key moved by Round(cents / 100) semitones, folded by octaves into 0..127;
// cents 0 leaves it as it is. 1.
int TransposeKey(int* key, int32_t cents);

// The key spread around centre by the number constant factorindex (p_NumberConstant):
// centre + Round((key - centre) * factor), folded by octaves into 0..127. Both
// arguments are taken as 16-bit values; a centre above 127 is the value of K
// parameter centre - 128. The key is left as it is for centre -1, a negative centre,
// or a factor index outside the table.
// Reads ParamValue, p_NumberConstant; sets no global.
int ExpandKey(int key, int centre, int factorindex);

// The key mapped by map: keys p1..p2 spread onto q1..q2, rounded and clipped to
// 0..127. Keys outside p1..p2, or a map with p1 = p2, are left as they are.
int KeyImage(int key, const KeyMap* map);

// The key mapped by an instance's maps at position x (0 to 1) of its duration:
// maptype 0 none, 1 and 3 map0, 2 the map interpolated from map0 to map1 at x.
int MapThisKey(int key, double x, int maptype, const KeyMap* map0, const KeyMap* map1);

// A key sent through a key map: which note it stands for. key -1: a free entry.
struct MappedKey {
  int32_t key;        // before mapping
  int32_t mapped;     // sent
  int32_t instance;
  int32_t channel;
};

// Records a mapped note in the first free entry of *p_table (*p_size entries); a
// full table grows by half, its new entries free. 1, or ABORT when it can't grow.
ReturnCode StoreMappedKey(int key, int mapped, int instance, int channel, Hdl<MappedKey>* p_table, int32_t* p_size);

// The key sent for the note (key, instance, channel), whose entry is freed; the key
// itself when no entry holds it.
int RetrieveMappedKey(int key, int instance, int channel, Hdl<MappedKey> table, int32_t size);
