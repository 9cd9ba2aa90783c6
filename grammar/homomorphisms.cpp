/*
 * Keeps the homomorphism tables and reads a name from a label line: a counting call just advances
 * Jhomo, while a filling call first copies the name to slot Jhomo, so Jhomo must be set back to 0
 * between the two passes.
 */
#include "grammar/homomorphisms.h"

#include <cstring>

#include "core/characters.h"
#include "core/return_code.h"
#include "grammar/compile_errors.h"

Hdl<HomoName> p_Homo;
Hdl<Hdl<int32_t>> p_Image;
Hdl<Hdl<int32_t>> p_NoteImage;
int32_t Jhomo;

namespace {
constexpr int kIncorrectHomomorphism = 24;
constexpr int kTooManyHomomorphisms = 25;
constexpr int kSymbolTooLong = 26;
}  // namespace

void InitHomomorphismGlobals() {
  p_Homo = nullptr;
  p_Image = p_NoteImage = nullptr;
  Jhomo = 0;
}

int GetHomomorph(const char* line, int countonly) {
  if (line == nullptr || line[0] == '\0') return kIncorrectHomomorphism;
  int32_t start = 0;
  while (MySpace(line[start])) ++start;
  int32_t end = start;
  while (line[end] != '\0' && !MySpace(line[end])) ++end;
  const int32_t length = end - start;
  if (length == 0) return kIncorrectHomomorphism;
  if (length >= kHomoNameSize) {
    ShowError(kSymbolTooLong, 0, 0);
    return kIncorrectHomomorphism;
  }
  if (!countonly) {
    // The table must be sized before the fill pass, as nothing here grows it; Jhomo stays
    // unchanged on this error.
    if (p_Homo == nullptr || Jhomo < 0 || Jhomo >= HandleCount(p_Homo)) return kTooManyHomomorphisms;
    char* name = (*p_Homo)[Jhomo];
    std::memcpy(name, line + start, static_cast<std::size_t>(length));
    name[length] = '\0';
  }
  ++Jhomo;
  return 0;
}
