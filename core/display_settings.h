#pragma once
// Display switches stored in the settings document.

extern int UseTextColor;       // syntax colouring of text windows
extern int UseGraphicsColor;
extern int StartFromOne;
extern int SplitTimeObjects;   // blanks between consecutive symbols
extern int UseBullet;          // the period printed as a bullet
extern int ShowObjectGraph;
extern int SplitVariables;     // variables between bars
extern int ShowPianoRoll;
// The time scale of every drawing of items: a date of t ms lies
// GraphicScaleP * t / GraphicScaleQ / 10 pixels from the origin (1 and 1: 10 ms a pixel).
extern int GraphicScaleP, GraphicScaleQ;
extern int ForceTextColor;     // an override of UseTextColor: 0 none, -1 no colour (a screen without colour)
extern int ForceGraphicColor;  // the same for UseGraphicsColor
extern int SmartCursor;        // the compile check keeps the smart-cursor automata up to date

void InitDisplaySettings();
