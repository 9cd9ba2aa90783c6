#pragma once
// Master and slave brackets: "(= ...)" writes a part that later "(: ...)" brackets
// repeat, possibly through homomorphisms. After encoding, Recode turns the markers
// into T2 tokens and binds every slave to its master: a slave keeps only its marker,
// whose value n names the n-th master marker counting back from it.

#include <cstdint>

#include "grammar/tokens.h"

// Recodes the markers of the array (its content is *p_length words) in place and
// squeezes out the slaves' contents, with the masters and slaves inside them (a slave
// repeats those of its master); *p_length is updated. 0, or an error code:
// 18 a bracket without "=" or ":", 17 a slave that no master fits, 40 too many
// masters, slaves or stacked homomorphisms.
int Recode(int32_t* p_length, TokenArray* p_array);

// The image of a terminal, or of a simple note held as 16384 + key, under
// homomorphism h; x itself when h or x lies outside the tables.
int32_t Image(int32_t h, int32_t x);

// ---------------------------------------------------------------------------
inline constexpr int kMaxMasters = 127;
inline constexpr int kMaxSlaves = 128;
inline constexpr int kMaxStackedHomomorphisms = 127;
