#include "soundobjects/csound_instruments.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/characters.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "soundobjects/prototype_store.h"

int Jinstr;
int iCsoundInstrument;
int LoadedCsoundInstruments;
int WhichCsoundInstrument[17];
int ConvertMIDItoCsound;

void InitCsoundInstrumentGlobals() {
  Jinstr = 1;
  iCsoundInstrument = 0;
  CompiledRegressions = LoadedCsoundInstruments = 0;
  ConvertMIDItoCsound = 0;
  for (int& i : WhichCsoundInstrument) i = kNoInstrument;
}

int ChannelInstrumentFromStored(long stored) {
  return stored < 0 || stored == 255 || stored > Infpos ? kNoInstrument : static_cast<int>(stored);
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

void ClearCsoundInstruments() {
  ClearWindow(1, wCsoundTables);
  const bool had = LoadedCsoundInstruments || Dirty[wCsoundInstruments] || Created[wCsoundInstruments];
  ResizeCsoundInstrumentsSpace(1);
  if (had) ResetCsoundInstrument(iCsoundInstrument, 1, 0);
  for (int ch = 1; ch <= 16; ++ch) WhichCsoundInstrument[ch] = kNoInstrument;
  if (had) SetCsoundInstrument(iCsoundInstrument, -1);
  if (p_CompiledCsoundScore != nullptr)
    for (int j = 2; j < HandleCount(p_CompiledCsoundScore); ++j) (*p_CompiledCsoundScore)[j] = 0;
  LoadedCsoundInstruments = CompiledCsObjects = 0;
}

int FindCsoundInstrument(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && IsWhiteSpace(s.front())) s.erase(s.begin());
  while (!s.empty() && IsWhiteSpace(s.back())) s.pop_back();
  bool number = !s.empty() && s.size() <= 9;
  for (char c : s)
    if (c < '0' || c > '9') number = false;
  // The instrument table is filled by the instruments document; until it is part of
  // this build no instrument can be found.
  Print(wTrace, "\rYou probably forgot to create or load a ‘-cs’ instrument file\r"_mr);
  char line[300];
  if (number)
    std::snprintf(line, sizeof line, "Instrument %ld was not found in the ‘-cs’ instrument file\r"_mr,
                  std::strtol(s.c_str(), nullptr, 10));
  else
    std::snprintf(line, sizeof line, "Instrument “%s” was not found in the ‘-cs’ instrument file\r"_mr, s.c_str());
  Print(wTrace, line);
  return ABORT;
}
