#include "timing/phase_diagram_filling.h"

#include "core/messages.h"

double CorrectionFactor;

void InitPhaseDiagramFillingGlobals() { CorrectionFactor = 1.; }

// The least version: this build can't read an item into the diagram yet, so that a
// time-setting of an item ends here; the diagrams set in time are made by their
// callers.
int FillPhaseDiagram(TokenArray /*item*/, int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax,
                     Hdl<int32_t> /*p_lastcolumn*/, double /*maxseqapprox*/, int* p_bigitem, Hdl<int16_t>* /*p_legato*/) {
  if (p_kmax != nullptr) *p_kmax = 1;
  if (p_maxseq != nullptr) *p_maxseq = 0;
  if (p_nmax != nullptr) *p_nmax = -1;
  if (p_bigitem != nullptr) *p_bigitem = 0;
  Alert1("This version can't fill the phase diagram of an item yet");
  return ABORT;
}
