#include "soundobjects/csound_instruments.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/characters.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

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
