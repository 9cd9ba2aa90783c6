#pragma once
// Homomorphisms: named maps of terminals (and simple notes) to terminals or simple
// notes, declared in the alphabet. Homomorphism h maps terminal i to
// (*p_Image[h])[i] and key k to (*p_NoteImage[h])[k]; an image is a terminal
// index or 16384 + key. Both start as the identity.

#include <cstdint>

#include "core/strings.h"

inline constexpr int kHomoNameSize = 20;   // a name of at most 19 characters and its terminator
using HomoName = char[kHomoNameSize];

extern Hdl<HomoName> p_Homo;                 // names, index 0..Jhomo-1
extern Hdl<Hdl<int32_t>> p_Image;            // per homomorphism: terminal -> image, Jvok entries
extern Hdl<Hdl<int32_t>> p_NoteImage;        // per homomorphism: key 0..127 -> image
extern int32_t Jhomo;                        // homomorphisms in use (a count during the count pass)

// Reads the label line of a homomorphism section: its first word is the name
// (copied in the fill pass). 0, or an error code (24 for an empty line or a name
// above 19 characters, after ShowError(26); 25 when the table is full).
int GetHomomorph(const char* line, int countonly);

void InitHomomorphismGlobals();
