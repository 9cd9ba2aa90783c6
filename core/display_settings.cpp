#include "core/display_settings.h"

int UseTextColor, UseGraphicsColor, StartFromOne, SplitTimeObjects, UseBullet, ShowObjectGraph;
int SplitVariables, ShowPianoRoll;
int ForceTextColor, ForceGraphicColor;

void InitDisplaySettings() {
  UseTextColor = UseGraphicsColor = StartFromOne = SplitTimeObjects = UseBullet = ShowObjectGraph = 1;
  SplitVariables = ShowPianoRoll = 0;
  ForceTextColor = ForceGraphicColor = 0;
}
