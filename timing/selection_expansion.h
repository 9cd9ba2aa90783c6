#pragma once
// The selection commands that show or expand the polymetric structure of items.

extern int ExpandOn;   // the expand-selection command runs

void InitSelectionExpansionGlobals();
