/*
 * Holds the display switches as process-wide globals, all set to their defaults by one call.
 */
#include "core/display_settings.h"

int UseTextColor, UseGraphicsColor, StartFromOne, SplitTimeObjects, UseBullet, ShowObjectGraph;
int SplitVariables, ShowPianoRoll;
int GraphicScaleP, GraphicScaleQ;
int ForceTextColor, ForceGraphicColor;
int SmartCursor;

void InitDisplaySettings() {
  UseTextColor = UseGraphicsColor = StartFromOne = SplitTimeObjects = UseBullet = ShowObjectGraph = 1;
  SplitVariables = ShowPianoRoll = 0;
  // Zero until this runs, and GraphicScaleQ divides in the time scale, so call it before drawing.
  GraphicScaleP = GraphicScaleQ = 1;
  ForceTextColor = ForceGraphicColor = 0;
  SmartCursor = 0;
}
