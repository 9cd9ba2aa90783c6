#pragma once
// Window indexes: the number of a window names at the same time a window and a
// kind of document. 0 to 13 are document and output windows, 14 to 38 dialogs.

enum WindowIndex : int {
  wGrammar = 0,
  wAlphabet = 1,
  wStartString = 2,
  wMessage = 3,
  wGraphic = 4,
  wTrace = 5,
  wInfo = 6,
  wData = 7,
  wScript = 8,
  wScrap = 9,
  wHelp = 10,
  wNotice = 11,
  wGlossary = 12,
  wInteraction = 13,
  wRandomSequence = 14,
  wTimeAccuracy = 15,
  wTimeBase = 16,
  wBuffer = 17,
  wFindReplace = 18,
  wGraphicSettings = 19,
  wControlPannel = 20,
  wKeyboard = 21,
  wScriptDialog = 22,
  wMetronom = 23,
  wComputationSettings = 24,
  wSettings = 25,
  wPrototypes = 26,
  wPrototypes2 = 27,
  wPrototypes3 = 28,
  wPrototypes4 = 29,
  wPrototypes5 = 30,
  wPrototypes6 = 31,
  wPrototypes7 = 32,
  wMIDIfilter = 33,
  wTickSettings = 34,
  wCsoundInstruments = 35,
  wPrototypes8 = 36,
  wCsoundTables = 37,
  wMIDIorchestra = 38,
};

inline constexpr int WMAX = 39;

inline constexpr bool IsWindowIndex(int w) { return w >= 0 && w < WMAX; }

void ShowWindowInFront(int w);   // shows window w and brings it to the front
int ShowSelect(int mode, int w); // makes w's selection visible (0 backwards, 2 forwards, 1 otherwise)
int MakeWindows();               // creates the 39 windows and their texts; OK or ABORT
