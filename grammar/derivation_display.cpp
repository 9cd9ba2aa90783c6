#include "grammar/derivation_display.h"

int UndoFlag;

void InitDerivationDisplay() { UndoFlag = 0; }
