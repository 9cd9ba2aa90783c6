#include "soundobjects/csound_instruments.h"

#include "core/file_access.h"
#include "core/return_code.h"

int Jinstr;
int iCsoundInstrument;
int CompiledRegressions;
int LoadedCsoundInstruments;
int WhichCsoundInstrument[17];

void InitCsoundInstrumentGlobals() {
  Jinstr = 1;
  iCsoundInstrument = 0;
  CompiledRegressions = LoadedCsoundInstruments = 0;
  for (int& i : WhichCsoundInstrument) i = kNoInstrument;
}

// The instrument records join with the Csound instruments editor; until then the
// table is its count of slots only.
int ResizeCsoundInstrumentsSpace(int n) {
  if (n < 0) return ABORT;
  Jinstr = n;
  if (iCsoundInstrument >= Jinstr) iCsoundInstrument = 0;
  return OK;
}

int ResetCsoundInstrument(int j, int, int) { return j >= 0 && j < Jinstr ? OK : NO; }

int SetCsoundInstrument(int j, int) { return j >= 0 && j < Jinstr ? OK : NO; }

int LoadCsoundInstruments(int16_t refnum, int) {
  // The instruments document's reader is not built yet: nothing is read.
  CloseMe(&refnum);
  return 0;
}
