#include "timing/selection_expansion.h"

int ExpandOn;

void InitSelectionExpansionGlobals() { ExpandOn = 0; }
