#include "timing/item_timing.h"

#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/windows.h"

double Pduration, Qduration, Prod, Ratio, Kpress;
int32_t Maxevent;
int OkShowExpand;
int32_t Quantization;
int QuantizeOK;
int FixedMaxQuantization;
int32_t SetUpTime;

void InitItemTiming() {
  Pduration = 0.;
  Qduration = 1.;
  Prod = 1.;
  Ratio = 0.;
  Kpress = 1.;
  Maxevent = 0;
  OkShowExpand = 0;
  Quantization = 10;
  QuantizeOK = 1;
  FixedMaxQuantization = 0;
  SetUpTime = 100;
}

int ShowDuration(int store) {
  if (Pduration <= 0.) return 1;
  char line[kMessageSize];
  char piece[kMessageSize];
  if (Qduration > 1.)
    std::snprintf(line, sizeof line, "Dur = %.0f/%.0f = %.1f ticks", Pduration, Qduration, Pduration / Qduration);
  else
    std::snprintf(line, sizeof line, "Dur = %.0f ticks", Pduration);
  // A piece joins the line only when the line stays within 199 characters.
  auto append = [&](const char* p) {
    if (std::strlen(line) + std::strlen(p) <= 199) std::strcat(line, p);
  };
  if (Ratio != Prod) {
    if (Ratio < 4294967295.)
      std::snprintf(piece, sizeof piece, "  Ratio = %u", static_cast<unsigned>(Ratio));
    else
      std::snprintf(piece, sizeof piece, "   Ratio = %.0f", Ratio);
    append(piece);
  }
  std::snprintf(piece, sizeof piece, "  Prod = %.0f", Prod);
  append(piece);
  std::snprintf(piece, sizeof piece, "  [%ld objects]", static_cast<long>(Maxevent));
  append(piece);
  if (Kpress > 1.) std::snprintf(piece, sizeof piece, "  Comp = %.0f", Kpress);
  else std::snprintf(piece, sizeof piece, "  (no compression)");
  append(piece);
  ShowMessage(store, wMessage, line);
  return 1;
}
