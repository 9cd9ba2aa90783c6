#include "core/display_settings.h"

int UseTextColor, UseGraphicsColor, StartFromOne, SplitTimeObjects, UseBullet, ShowObjectGraph;
int SplitVariables, ShowPianoRoll;

void InitDisplaySettings() {
  UseTextColor = UseGraphicsColor = StartFromOne = SplitTimeObjects = UseBullet = ShowObjectGraph = 1;
  SplitVariables = ShowPianoRoll = 0;
}
