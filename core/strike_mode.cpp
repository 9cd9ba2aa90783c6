#include "core/strike_mode.h"

int StrikeAgainDefault;

void InitStrikeMode() { StrikeAgainDefault = 1; }
