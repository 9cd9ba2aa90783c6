/*
 * Holds string tables that stay null, with both maxima 0, until something loads them.
 */
#include "app/string_lists.h"

CStringTable p_GramProcedure;
int MaxProc;
CStringTable p_PerformanceControl;
int MaxPerformanceControl;
CStringTable p_GeneralMIDIpatch;

void InitStringListGlobals() {
  p_GramProcedure = p_PerformanceControl = p_GeneralMIDIpatch = nullptr;
  MaxProc = MaxPerformanceControl = 0;
}
